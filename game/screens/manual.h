// The manual: four pages with previous, next and close buttons over the screen, opened from
// the title and from the menu. Its sprites are added as the last children of the screen
// view and closed on every way out.
#pragma once

// The four pages of the manual with previous, next and close, until it is closed (the
// close button or a right click).
void ShowManual();
