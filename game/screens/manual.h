// The manual: four pages with previous, next and close buttons over the screen, opened from
// the title and from the menu. Its sprites are added as the last children of the screen
// view and closed on every way out.
#pragma once

#include "game/media/screen_parts.h"

// The manual's buttons, each hit in kManualButtonHit pixels square from its corner.
enum ManualButton : int { kManualPrevious, kManualNext, kManualClose, kManualButtonCount };
inline constexpr ButtonSpec kManualButtons[kManualButtonCount] = {
    {561, 533, 0, 56, 56, 56},
    {635, 533, 0, 0, 56, 0},
    {709, 533, 0, 112, 56, 112},
};
constexpr int kManualButtonHit = 48;

// The four pages of the manual with previous, next and close, until it is closed (the
// close button or a right click).
void ShowManual();
