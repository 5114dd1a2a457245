// The game's script run (see script_app.h).
#include "game/story/script_app.h"

#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "app/settings.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/data/save_capture.h"
#include "game/media/compose.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/story/go_back.h"
#include "game/window/scene_window.h"
#include "game/window/text_background.h"
#include "lib/archive.h"
#include "lib/blockpool.h"
#include "lib/error.h"
#include "lib/limits.h"
#include "script/script_error.h"
#include "script/script_run.h"
#include "script/variables.h"

using TextScript::ScriptError2;
using TextScript::ScriptStateNode;

namespace {

constexpr int kMessageLayer = kSceneLayerCount - 1;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// A new 800 x 600 32-bit surface, black and opaque.
DxDraw::DxSurface* MakeScreenSurface() {
    DxDraw::DxSurface* surface = DxDraw::CreateSurface(32);
    surface->Create(kScreenWidth, kScreenHeight);
    surface->Fill(nullptr, kBlack, 255);
    return surface;
}

void BuildScene() {
    GameState& game = Game();
    game.SceneRoot = new DxDraw::DxDrawGroup();
    if (game.ScreenView) game.ScreenView->AddChild(game.SceneRoot);
    for (DxDraw::DxDrawGroup*& layer : game.SceneLayers) {
        layer = new DxDraw::DxDrawGroup();
        game.SceneRoot->AddChild(layer);
    }
    game.BackgroundSprite = new DxDraw::DxSprite(MakeScreenSurface(), nullptr, 0);
    game.SceneLayers[0]->AddChild(game.BackgroundSprite);
    game.ScenePicture = MakeScreenSurface();
    game.PendingTransition = PT_FROM_SOLID;
    // What a save made during the run takes its thumbnail from.
    SaveSlotSources& sources = SaveSources();
    sources.scriptArchive = game.ScriptArchive;
    sources.background = game.BackgroundSprite->GetSurface();
    sources.loadImage = LoadScriptImage;
    game.GameMessageWindow = CreateSceneWindow();
    if (game.GameMessageWindow) {
        game.SceneLayers[kMessageLayer]->AddChild(game.GameMessageWindow->View());
        ApplyTextBackground(GameSettings);
    }
}

void RestoreSound() {
    GameState& game = Game();
    if (game.SceneBgm.kind != 0) PlayBgmOrVoice(kBgmChannel, SceneBlockName(game.SceneBgm).c_str(), 1);
    // Effects played once are over; only looping ones come back.
    if (game.SceneSe1.kind == 2) PlaySe(kSe1Channel, SceneBlockName(game.SceneSe1).c_str(), 1);
    if (game.SceneSe2.kind == 2) PlaySe(kSe2Channel, SceneBlockName(game.SceneSe2).c_str(), 1);
}

// The picture waits in ScenePicture for the first MESSAGE or SEL to fade it in.
void RestorePicture() {
    GameState& game = Game();
    const SceneStateBlock& grp = game.SceneGrp;
    if (grp.kind == 0 || grp.kind == 1) {
        game.PendingTransition |= PT_FROM_SOLID;
        game.ScenePicture->Fill(nullptr, grp.kind == 0 ? kBlack : kWhite, 255);
        game.BackgroundSprite->GetSurface()->Blt(0, 0, game.ScenePicture, nullptr, nullptr, nullptr);
        game.BackgroundSprite->SetDirty(DxDraw::DIRTY_WHOLE);
    } else if (grp.kind == 2) {
        game.PendingTransition |= PT_NEW_PICTURE;
        ComposeGrpImage(SceneBlockName(grp).c_str());
    } else if (grp.kind == 3) {
        game.PendingTransition |= PT_NEW_PICTURE;
        ComposeCharacterImage(SceneBlockName(grp).c_str(), SN_CHR);
    }
    if (game.SceneChl.kind != 0) {
        game.PendingTransition |= PT_NEW_PICTURE;
        ComposeCharacterImage(SceneBlockName(game.SceneChl).c_str(), SN_CHL);
    }
}

void CloseView(ssView* view) {
    if (view) view->Close();
}

// Everything the set-up made, in the order that nothing is used after it is gone.
void TearDownScene() {
    GameState& game = Game();
    if (game.GameMessageWindow) CloseView(game.GameMessageWindow->View());
    game.GameMessageWindow = nullptr;
    SaveSources() = SaveSlotSources();
    if (game.ScenePicture) game.ScenePicture->Release();
    game.ScenePicture = nullptr;
    if (DxDraw::DxSprite* background = game.BackgroundSprite) {
        if (DxDraw::DxSurface* surface = background->GetSurface()) surface->Release();
        background->SetSurface(nullptr);
        background->Close();
    }
    game.BackgroundSprite = nullptr;
    CloseView(game.SceneRoot);
    game.SceneRoot = nullptr;
    for (DxDraw::DxDrawGroup*& layer : game.SceneLayers) layer = nullptr;
    StopAllSounds();
    ClearPictureCache();
}

// One frame shows the emptied screen. A menu request at that moment has no run to end;
// a quit request is raised again by the next frame, so the run's result stands.
void ShowEmptiedScreen() {
    try {
        WaitFrame();
    } catch (const ScriptException&) {
    } catch (const ExceptionHandle& e) {
        if (!IsQuietError(e)) throw;
    }
}

int ResultOfRun(int engineResult) {
    switch (engineResult) {
    case RUN_TITLE: return 1;
    case RUN_LOAD: return Game().PendingLoadSlot + 2;
    default: return 0;
    }
}

}  // namespace

void* ScriptStateNode_App::operator new(size_t size) { return NodePool().Alloc(size); }

void ScriptStateNode_App::operator delete(void* block) { FreeScriptNode(block); }

ScriptStateNode* ScriptStateNode_App::Execute() {
    StoryCommand command = FindStoryCommand(m_nType);
    if (!command) return ScriptStateNode::Execute();
    try {
        return command(this);
    } catch (ScriptError2& error) {
        error.line = m_nLine;
        throw;
    }
}

ScriptStateNode* ScriptStateGroup_App::CreateNode() {
    // A constructor that throws gives the block back through the class's operator delete.
    ScriptStateNode* node = new ScriptStateNode_App;
    node->m_nLine = static_cast<uint16_t>(m_Reader.GetLine());
    return node;
}

int ScriptStateGroup_App::Run(int page) {
    GameState& game = Game();
    StartGoBackHistory(page);
    int engineResult;
    // A step back builds the scene again from the state of an earlier page end, as a load
    // would, and plays on from there.
    for (;;) {
        game.SkipMode = SKIP_OFF;
        game.AutoMode = 0;
        game.MessageOnScreen = 0;
        DebugJumpPending = 0;
        try {
            BuildScene();
            RestoreSound();
            RestorePicture();
            engineResult = ScriptStateGroup::Run(page);
        } catch (...) {
            TearDownScene();
            throw;
        }
        TearDownScene();
        if (engineResult != RUN_GOBACK || !StepBack(&page)) break;
    }
    ShowEmptiedScreen();
    return ResultOfRun(engineResult);
}

intptr_t ScriptStateGroup_App::OnEvent(int event, const char16_t* text, int) {
    switch (event) {
    case kEventStopEverything:
        if (Game().GameMessageWindow) Game().GameMessageWindow->CloseAtOnce();
        StopAllSounds();
        ClearChannelTracks();
        return 1;
    case kEventLoadScriptFile: return reinterpret_cast<intptr_t>(LoadScriptFile(text));
    default: return 0;
    }
}

char* LoadScriptFile(const char16_t* name, uint64_t* length) {
    IArchive* archive = Game().ScriptArchive;
    uint64_t bytes = 0;
    char* text = nullptr;
    if (archive && FindArchiveFile(archive, name, nullptr)) {
        if (const uint64_t size = ArchiveMemberSizeOver(archive, name, kMaxTextFileBytes)) {
            throw ExceptionHandle().SetSource(u"script/scr_gui", 3032).Format(
                kErrorTypeError, nullptr, u"Script: file too large '%s' (%llu bytes; a script may have %llu MiB)", name,
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMaxTextFileBytes >> 20));
        }
        text = ReadArchiveText(archive, name, nullptr, 0, &bytes);
    }
    if (!text) {
        throw ExceptionHandle().SetSource(u"script/scr_gui", 3032).Format(
            kErrorTypeError, nullptr, u"Script: file not found '%s'", name ? name : u"");
    }
    if (length) *length = bytes;
    return text;
}

void ClearVariables() { LiveVariables().Clear(); }

void ClearVariableSnapshotApp() { ClearVariableSnapshot(); }

void FreeScriptNode(void* block) { NodePool().Free(block); }
