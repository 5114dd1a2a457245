// Stand-ins for the screens of screens.h that are not built yet: the notice, the backlog,
// the manual, the settings sub-menu, the CG album and the scene replay show nothing.
#include "game/screens.h"

void ShowNotice(const char16_t*, uint32_t) {}

void ShowBacklog() {}

void ShowManual() {}

void ShowSettingsMenu(DxDraw::DxSurface*) {}

void ShowCgAlbum() {}

void ShowScenePlay() {}
