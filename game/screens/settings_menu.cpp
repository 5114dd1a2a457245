// The title's settings sub-menu (see settings_menu.h).
#include "game/screens/settings_menu.h"

#include "app/frame.h"
#include "app/input.h"
#include "game/media/screen_parts.h"
#include "game/screens/settings_dialogs.h"
#include "game/state/game_state.h"
#include "platform/wait_state.h"

// Runs the title's settings menu frame by frame and returns only when back is chosen. Each pass
// waits a frame, takes the hovered item, and turns a left click on it or a right click anywhere
// into a choice; a dialog then runs before the loop goes on. A left click beside the items does
// nothing.
void ShowSettingsMenu(DxDraw::DxSurface* titlePicture) {
    const int x = Game().Config.TitleMenuPos[0], y = Game().Config.TitleMenuPos[1];
    const ButtonSpec items[kSettingsMenuItemCount] = {
        {x, y + kSettingsMenuItemY[SMI_SYSTEM], 256, 608, 256, 896},
        {x, y + kSettingsMenuItemY[SMI_SOUND], 256, 656, 256, 944},
        {x, y + kSettingsMenuItemY[SMI_NAME], 256, 704, 256, 992},
        {x, y + kSettingsMenuItemY[SMI_BACK], 256, 848, 256, 1136},
    };
    ButtonRow row(titlePicture, items, kSettingsMenuItemCount, 248, 40, 248, 40, 0);
    platform::WaitStateScope wait(row.MenuWaitState());
    for (;;) {
        WaitFrame();
        const int hover = row.Track();
        int chosen = -1;
        if ((InputState.m_uPressed & IN_MOUSE_L) && hover >= 0) chosen = hover;
        else if (InputState.m_uPressed & IN_MOUSE_R) chosen = SMI_BACK;
        if (chosen < 0) continue;
        if (chosen == SMI_BACK) return;
        // The extra frame shows the item unlit before the dialog opens, as no frames are stepped
        // while one is open.
        row.SetLit(chosen, false);
        WaitFrame();
        if (chosen == SMI_SYSTEM) ShowSystemSettings();
        else if (chosen == SMI_SOUND) ShowSoundSettings();
        else ShowNameDialog();
        row.Reset();
    }
}
