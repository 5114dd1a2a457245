// The seam between the scene of a run and the game's message window: the scene set-up
// makes the window through the one factory installed here, hangs its view in the top
// layer, closes it at once on the stop-everything event and closes its view at the end.
// The message window (or an adapter over it) implements ISceneWindow and installs its
// factory; without one a run has no message window.
#pragma once

class ssView;
struct GameSettingsRecord;
namespace DxDraw {
class DxSprite;
class DxSurface;
}

class ISceneWindow {
public:
    // The window's view: added to layer 23; its Close destroys the window.
    virtual ssView* View() = 0;
    // Runs the close animation in the instant mode and puts the window's mode back.
    virtual void CloseAtOnce() = 0;
    // The translucent frame sprite that ApplyTextBackground paints, or null.
    virtual DxDraw::DxSprite* FrameSprite() = 0;

protected:
    ~ISceneWindow() = default;
};

// Makes the run's window ready for the scene: MessageWindow(800, 200, 8, 24, 44, 16) at
// (0, 400), the settings' font at 32 with TS_PROPORTIONAL, hidden, character delay base
// 10. Null when it cannot be made.
using SceneWindowFactory = ISceneWindow* (*)();
// Installs the factory (null: none) and returns the one it replaces.
SceneWindowFactory SetSceneWindowFactory(SceneWindowFactory factory);
// The factory's window, or null without a factory.
ISceneWindow* CreateSceneWindow();

// Paints GameMessageWindow's frame from the settings' text-window colour and opacity:
// black, then the band (0, 40)-(800, 240) of the parts picture with its colour bytes ANDed
// with the colour, drawn translucent at the opacity. Nothing without a window.
void ApplyTextBackground(const GameSettingsRecord& settings);
// The painting itself, for any frame sprite and parts picture (null parts: plain black).
void PaintFrameBackground(DxDraw::DxSprite* frame, DxDraw::DxSurface* parts, const GameSettingsRecord& settings);
