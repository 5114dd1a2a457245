// The title's settings sub-menu: items cut from the title picture that open the system,
// sound and name dialogs (settings_dialogs.h), until back is chosen. Its sprites are added
// as the last children of the screen view and closed on every way out.
#pragma once

namespace DxDraw {
class DxSurface;
}

// The menu's items and how far below TitleMenuPos each stands: back where the title's quit is.
enum SettingsMenuItem : int { SMI_SYSTEM, SMI_SOUND, SMI_NAME, SMI_BACK, kSettingsMenuItemCount };
inline constexpr int kSettingsMenuItemY[kSettingsMenuItemCount] = {0, 48, 96, 240};

// The title's settings menu over items cut from the title picture: the system, sound and
// name dialogs, until back is chosen (or a right click).
void ShowSettingsMenu(DxDraw::DxSurface* titlePicture);
