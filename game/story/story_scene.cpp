// The scene of a story run (see story_scene.h).
#include "game/story/story_scene.h"

#include "app/settings.h"
#include "game/data/save_capture.h"
#include "game/media/game_sound.h"
#include "game/media/picture.h"
#include "game/media/screen_parts.h"
#include "game/state/game_state.h"
#include "game/window/text_background.h"

namespace {

// Builds the view tree and the two surfaces a story run draws with, lends plain pointers to them
// through Game().Scene and SaveSources(), and takes them back at the end. The destructor body
// releases the parts in order; m_lent, declared first and so destroyed last, then empties what was
// lent and stops the sound.
constexpr int kMessageLayer = kSceneLayerCount - 1;

// A new 800 x 600 32-bit surface, black and opaque.
RefPtr<DxDraw::DxSurface> MakeScreenSurface() {
    RefPtr<DxDraw::DxSurface> surface(DxDraw::CreateSurface(32));
    surface->Create(kScreenWidth, kScreenHeight);
    surface->Fill(nullptr, 0x000000, 255);
    return surface;
}

}  // namespace

// When the constructor throws, ~StoryScene does not run but this member's destructor does, so the
// lent pointers are cleared here as well.
StoryScene::Lent::~Lent() {
    Game().Scene = SceneViews();
    SaveSources() = SaveSlotSources();
    StopAllSounds();
    ClearPictureCache();
}

StoryScene::StoryScene() {
    GameState& game = Game();
    SceneViews& views = game.Scene;
    m_pRoot.Reset(new DxDraw::DxDrawGroup());
    views.SceneRoot = m_pRoot.Get();
    if (ssGroup* screen = game.Session.ScreenView) screen->AddChild(m_pRoot.Get());
    for (DxDraw::DxDrawGroup*& layer : views.SceneLayers) {
        layer = new DxDraw::DxDrawGroup();
        m_pRoot->AddChild(layer);
    }
    m_pBackgroundSurface = MakeScreenSurface();
    m_pBackground.Reset(new DxDraw::DxSprite(m_pBackgroundSurface.Get(), nullptr, 0));
    views.SceneLayers[0]->AddChild(m_pBackground.Get());
    views.BackgroundSprite = m_pBackground.Get();
    m_pPicture = MakeScreenSurface();
    views.ScenePicture = m_pPicture.Get();
    // Assigned, not added, so flags left from an earlier run are dropped before RestorePicture
    // adds its own.
    game.Modes.PendingTransition = PT_FROM_SOLID;
    // What a save made during the run takes its thumbnail from.
    SaveSlotSources& sources = SaveSources();
    sources.scriptArchive = game.Session.ScriptArchive;
    sources.background = m_pBackgroundSurface.Get();
    sources.loadImage = LoadScriptImage;
    m_pWindow = CreateSceneWindow();
    if (m_pWindow) {
        views.GameMessageWindow = m_pWindow.Get();
        // The highest layer index, 24 - 1 = 23, while the background sits in layer 0.
        views.SceneLayers[kMessageLayer]->AddChild(m_pWindow->View());
        ApplyTextBackground(GameSettings);
    }
}

// Nothing is used after it is gone; m_lent ends the tear-down.
StoryScene::~StoryScene() {
    SceneViews& views = Game().Scene;
    m_pWindow.Reset();
    views.GameMessageWindow = nullptr;
    SaveSources() = SaveSlotSources();
    m_pPicture.Reset();
    views.ScenePicture = nullptr;
    // The sprite does not own its surface, so it must let go of it before the last reference is
    // released.
    m_pBackground->SetSurface(nullptr);
    m_pBackgroundSurface.Reset();
    m_pBackground.Reset();
    views.BackgroundSprite = nullptr;
    m_pRoot.Reset();
}
