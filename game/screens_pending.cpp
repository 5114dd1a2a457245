// Stand-ins for the screens of screens.h that are not built yet: the notice, the manual
// and the title's settings sub-menu show nothing.
#include "game/screens.h"

void ShowNotice(const char16_t*, uint32_t) {}

void ShowManual() {}

void ShowSettingsMenu(DxDraw::DxSurface*) {}
