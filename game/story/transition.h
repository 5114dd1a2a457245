// The transitions of the scene: the staging picture faded in over what is shown (from a
// solid screen slowly, else quickly; at once with fast graphics or while skipping), and
// the fades to black and to white. Each step is one frame; there is no clock.
#pragma once

#include <cstdint>

// Fade-in lengths: from a solid screen levels 0, 2, ..., 254, 255 (129 frames); otherwise
// 0, 16, ..., 240, 255 (17 frames).
constexpr int kFadeStepFromSolid = 2;
constexpr int kFadeStepPicture = 16;

// Shows a waiting picture (PT_NEW_PICTURE) and clears PendingTransition; nothing without
// one. A ScriptException during the fade leaves the picture fully shown and the flags as
// they were, and is thrown on.
void ApplyPendingTransition();
// Fades the shown picture out to black over 129 frames; the staging picture becomes black.
void FadeToBlack();
// Fades white in over 129 frames; a ScriptException leaves the shown picture as it was
// and is thrown on.
void FadeToWhite();
// True when transitions are cut short: fast graphics on, or the player skips.
bool InstantTransitions();
// The screen cut to one colour (0xRRGGBB) at once: the staging picture filled with it and
// shown, one frame, PT_FROM_SOLID added.
void CutToSolid(uint32_t colour);
