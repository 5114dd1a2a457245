// The game's script run (see script_app.h).
#include "game/story/script_app.h"

#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "game/media/compose.h"
#include "game/media/game_sound.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "game/story/go_back.h"
#include "game/story/story_scene.h"
#include "game/window/scene_window.h"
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

// Runs a compiled script inside a freshly built scene and turns the way it ended into a code for
// the caller. Each pass of Run builds a StoryScene, restores sound and picture from the scene
// blocks and hands over to the engine; a step back goes round again with another page. The engine
// calls back here for nodes, command dispatch and script text. The scene blocks must describe the
// starting page beforehand, and the scene must exist before the picture is restored.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// The tear-down of a scene stops all sound, so after a step back the blocks are the only source
// from which music and looping effects return.
void RestoreSound() {
    const SceneStateBlock* blocks = Game().SceneBlocks;
    if (blocks[SceneBgm].kind != BGM_NONE) PlayBgmOrVoice(kBgmChannel, SceneBlockName(blocks[SceneBgm]).c_str(), 1);
    // Effects played once are over; only looping ones come back.
    if (blocks[SceneSe1].kind == SE_LOOP) PlaySe(kSe1Channel, SceneBlockName(blocks[SceneSe1]).c_str(), 1);
    if (blocks[SceneSe2].kind == SE_LOOP) PlaySe(kSe2Channel, SceneBlockName(blocks[SceneSe2]).c_str(), 1);
}

// The picture waits in ScenePicture for the first MESSAGE or SEL to fade it in.
void RestorePicture() {
    GameState& game = Game();
    const SceneStateBlock& grp = game.SceneBlocks[SceneGrp];
    if (grp.kind == GRP_BLACK || grp.kind == GRP_WHITE) {
        // The colour goes into both surfaces, so no fade is due. PT_FROM_SOLID alone makes
        // ApplyPendingTransition return at once; it just selects the slow step for the next
        // picture.
        game.Modes.PendingTransition |= PT_FROM_SOLID;
        game.Scene.ScenePicture->Fill(nullptr, grp.kind == GRP_BLACK ? kBlack : kWhite, 255);
        game.Scene.BackgroundSprite->GetSurface()->Blt(0, 0, game.Scene.ScenePicture, nullptr, nullptr, nullptr);
        game.Scene.BackgroundSprite->SetDirty(DxDraw::DIRTY_WHOLE);
    } else if (grp.kind == GRP_PICTURE) {
        // Added to the PT_FROM_SOLID that StoryScene has set, so the restored picture fades in
        // from black in steps of 2, not 16.
        game.Modes.PendingTransition |= PT_NEW_PICTURE;
        ComposeGrpImage(SceneBlockName(grp).c_str());
    } else if (grp.kind == GRP_CHARACTER) {
        game.Modes.PendingTransition |= PT_NEW_PICTURE;
        ComposeCharacterImage(SceneBlockName(grp).c_str(), SN_CHR);
    }
    // Checked apart from the chain above, since this block can accompany any picture kind. After
    // GRP_WHITE both flags stand, and the result fades in slowly from white.
    if (game.SceneBlocks[SceneChl].kind != CHL_NONE) {
        game.Modes.PendingTransition |= PT_NEW_PICTURE;
        ComposeCharacterImage(SceneBlockName(game.SceneBlocks[SceneChl]).c_str(), SN_CHL);
    }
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
    case RUN_TITLE: return RS_TITLE;
    // PendingLoadSlot 3 gives 5; from slot 0 up the codes start at 2, clear of RS_QUIT (0) and
    // RS_TITLE (1).
    case RUN_LOAD: return LoadSlotCode(Game().Modes.PendingLoadSlot);
    // Also reached by a RUN_GOBACK that StepBack turned down.
    default: return RS_QUIT;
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
        // The error is caught by reference and rethrown as the same object, so the line written
        // here reaches the outer handler.
        error.line = m_nLine;
        throw;
    }
}

ScriptStateNode* ScriptStateGroup_App::CreateNode() {
    // A constructor that throws gives the block back through the class's operator delete.
    ScriptStateNode* node = new ScriptStateNode_App;
    // Taken at creation, while m_Reader is still at the text; Execute later copies it into script
    // errors.
    node->m_nLine = static_cast<uint16_t>(m_Reader.GetLine());
    return node;
}

int ScriptStateGroup_App::Run(int page) {
    GameState& game = Game();
    // Outside the loop, so the history survives the steps back that draw on it.
    StartGoBackHistory(page);
    int engineResult;
    // A step back builds the scene again from the state of an earlier page end, as a load
    // would, and plays on from there.
    for (;;) {
        // Reset on each pass: a skip left on would make InstantTransitions cut the fade of the
        // restored picture.
        game.Modes.SkipMode = SKIP_OFF;
        game.Modes.AutoMode = 0;
        game.Modes.MessageOnScreen = 0;
        DebugJumpPending = 0;
        {
            // The inner block destroys this scene before the next pass builds another. Both use
            // the one Game().Scene, and a late tear-down would empty the pointers of the new
            // scene.
            StoryScene scene;
            RestoreSound();
            RestorePicture();
            engineResult = ScriptStateGroup::Run(page);
        }
        // StepBack is asked only after RUN_GOBACK and puts the page for the next pass into page;
        // when it returns false the run ends.
        if (engineResult != RUN_GOBACK || !StepBack(&page)) break;
    }
    ShowEmptiedScreen();
    return ResultOfRun(engineResult);
}

intptr_t ScriptStateGroup_App::OnEvent(int event, const char16_t* text, int) {
    switch (event) {
    case kEventStopEverything:
        // The pointer is null while no scene is up or when the scene has no window.
        if (Game().Scene.GameMessageWindow) Game().Scene.GameMessageWindow->CloseAtOnce();
        StopAllSounds();
        ClearChannelTracks();
        return 1;
    case kEventLoadScriptFile: return reinterpret_cast<intptr_t>(LoadScriptFile(text));
    default: return 0;
    }
}

char* LoadScriptFile(const char16_t* name, uint64_t* length) {
    IArchive* archive = Game().Session.ScriptArchive;
    uint64_t bytes = 0;
    char* text = nullptr;
    if (archive && FindArchiveFile(archive, name, nullptr)) {
        // Checked before the read, so an oversized member is never loaded; a result of 0 means the
        // size is within the limit.
        if (const uint64_t size = ArchiveMemberSizeOver(archive, name, kMaxTextFileBytes)) {
            throw ExceptionHandle()
                .SetSource(u"script/scr_gui", 3032)
                .Format(kErrorTypeError, nullptr,
                        u"Script: file too large '%s' (%llu bytes; a script may have %llu MiB)", name,
                        static_cast<unsigned long long>(size),
                        static_cast<unsigned long long>(kMaxTextFileBytes >> 20));
        }
        text = ReadArchiveText(archive, name, nullptr, 0, &bytes);
    }
    // No archive, no such member and a failed read all end here with the same error.
    if (!text) {
        throw ExceptionHandle()
            .SetSource(u"script/scr_gui", 3032)
            .Format(kErrorTypeError, nullptr, u"Script: file not found '%s'", name ? name : u"");
    }
    if (length) *length = bytes;
    return text;
}

void ClearVariables() { LiveVariables().Clear(); }

void ClearVariableSnapshotApp() { ClearVariableSnapshot(); }

void FreeScriptNode(void* block) { NodePool().Free(block); }
