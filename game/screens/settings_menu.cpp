// The title's settings sub-menu (see settings_menu.h).
#include "game/screens/settings_menu.h"

#include "app/frame.h"
#include "app/input.h"
#include "game/media/screen_parts.h"
#include "game/screens/settings_dialogs.h"
#include "game/state/game_state.h"

namespace {

enum { kMenuSystem = 0, kMenuSound = 1, kMenuName = 2, kMenuBack = 3 };

}  // namespace

void ShowSettingsMenu(DxDraw::DxSurface* titlePicture) {
    const int x = Game().Config.TitleMenuPos[0], y = Game().Config.TitleMenuPos[1];
    const ButtonSpec items[] = {
        {x, y, 256, 608, 256, 896},
        {x, y + 48, 256, 656, 256, 944},
        {x, y + 96, 256, 704, 256, 992},
        {x, y + 240, 256, 848, 256, 1136},
    };
    ButtonRow row(titlePicture, items, 4, 248, 40, 248, 40, 0);
    for (;;) {
        WaitFrame();
        const int hover = row.Track();
        int chosen = -1;
        if ((InputState.m_uPressed & IN_MOUSE_L) && hover >= 0) chosen = hover;
        else if (InputState.m_uPressed & IN_MOUSE_R) chosen = kMenuBack;
        if (chosen < 0) continue;
        if (chosen == kMenuBack) return;
        row.SetLit(chosen, false);
        WaitFrame();
        if (chosen == kMenuSystem) ShowSystemSettings();
        else if (chosen == kMenuSound) ShowSoundSettings();
        else ShowNameDialog();
        row.Reset();
    }
}
