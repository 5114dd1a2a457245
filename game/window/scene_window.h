// The seam between the scene of a run and the game's message window: the scene set-up
// makes the window through the one factory installed here, hangs its view in the top
// layer, closes it at once on the stop-everything event and closes it at the end.
// The message window (or an adapter over it) implements ISceneWindow and installs its
// factory; without one a run has no message window.
#pragma once

#include "dxdraw/view.h"

namespace DxDraw {
class DxSprite;
}

class ISceneWindow {
public:
    // The window's view: added to layer 23.
    virtual ssView* View() = 0;
    // Closes the window's view, which destroys the window (what its holder does).
    virtual int Close() = 0;
    // Runs the close animation in the instant mode and puts the window's mode back.
    virtual void CloseAtOnce() = 0;
    // The translucent frame sprite that ApplyTextBackground (text_background.h) paints, or
    // null.
    virtual DxDraw::DxSprite* FrameSprite() = 0;

protected:
    ~ISceneWindow() = default;
};

// Makes the run's window ready for the scene: MessageWindow(800, 200, 8, 24, 44, 16) at
// (0, 400), the settings' font at 32 with TS_PROPORTIONAL, hidden, character delay base
// 10. Empty when it cannot be made.
using SceneWindowFactory = ViewHolder<ISceneWindow> (*)();
// Installs the factory (null: none) and returns the one it replaces.
SceneWindowFactory SetSceneWindowFactory(SceneWindowFactory factory);
// The factory's window, or an empty holder without a factory.
ViewHolder<ISceneWindow> CreateSceneWindow();
