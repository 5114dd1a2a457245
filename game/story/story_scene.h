// The scene a story run plays in: a root group under the screen view with the 24 layer
// groups in index order, the background sprite in layer 0 over an 800 x 600 surface of its
// own, the staging picture, and the message window in layer 23. ScriptStateGroup_App::Run
// holds one by value for each start of the script, so that every way out of the run (its
// end, a script error, the quit, a menu request) tears it down. While it lives the game
// reaches it through Game().Scene, and the save writer takes its thumbnail from it.
#pragma once

#include "dxdraw/dxdrawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "dxdraw/view.h"
#include "game/window/scene_window.h"
#include "lib/refptr.h"

class StoryScene {
public:
    // Builds the scene, both surfaces black and opaque, the message window from the
    // installed factory (none without one) with its frame painted from the settings, lends
    // it all to Game().Scene and the save sources, and sets PendingTransition to
    // PT_FROM_SOLID. A step that throws leaves nothing of the scene behind.
    StoryScene();
    // In this order: the message window closed, the save sources emptied, the staging
    // picture released, the background's surface taken from it and released, the
    // background closed, the root closed with the layers and whatever they still hold,
    // Game().Scene emptied, the four stream channels stopped, the layer cache emptied.
    ~StoryScene();
    StoryScene(const StoryScene&) = delete;
    StoryScene& operator=(const StoryScene&) = delete;

private:
    // The end of the tear-down, after the views (the first member goes last, also when the
    // constructor throws): the scene forgotten by the game and the save sources, the sound
    // of the scene stopped and its layers' cache emptied.
    struct Lent {
        ~Lent();
    };

    Lent m_lent;
    // The layers are the root's children, closed with it.
    ViewHolder<DxDraw::DxDrawGroup> m_pRoot;
    RefPtr<DxDraw::DxSurface> m_pBackgroundSurface;  // the background sprite does not own it
    ViewHolder<DxDraw::DxSprite> m_pBackground;
    RefPtr<DxDraw::DxSurface> m_pPicture;
    ViewHolder<ISceneWindow> m_pWindow;
};
