// The title's settings sub-menu: items cut from the title picture that open the system,
// sound and name dialogs (settings_dialogs.h), until back is chosen. Its sprites are added
// as the last children of the screen view and closed on every way out.
#pragma once

namespace DxDraw {
class DxSurface;
}

// The title's settings menu over items cut from the title picture: the system, sound and
// name dialogs, until back is chosen (or a right click).
void ShowSettingsMenu(DxDraw::DxSurface* titlePicture);
