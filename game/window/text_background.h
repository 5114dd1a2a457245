// The message window's translucent frame painted from the settings' text-window colour
// and opacity ("BaseColor"): the run's window through the scene's seam (the scene set-up
// and the system settings call it), any frame sprite, or a MessageWindow from its own parts.
#pragma once

class MessageWindow;
struct GameSettingsRecord;
namespace DxDraw {
class DxSprite;
class DxSurface;
}  // namespace DxDraw

// Paints GameMessageWindow's frame from the settings' text-window colour and opacity:
// black, then the band (0, 40)-(800, 240) of the parts picture with its colour bytes ANDed
// with the colour, drawn translucent at the opacity. Nothing without a window.
void ApplyTextBackground(const GameSettingsRecord& settings);
// The painting itself, for any frame sprite and parts picture (null parts: plain black).
void PaintFrameBackground(DxDraw::DxSprite* frame, DxDraw::DxSurface* parts, const GameSettingsRecord& settings);
// Paints a window's frame as ApplyTextBackground does, from the window's own parts picture.
void PaintTextBackground(MessageWindow* window, const GameSettingsRecord& settings);
