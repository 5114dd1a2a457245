// Stand-ins for the screens of screens.h that are not built yet: the question goes to a
// message box, the notice shows nothing.
#include "game/screens.h"

#include "platform/msgbox.h"

int ConfirmYesNo(const char16_t* question) {
    return platform::ShowMessageBox(nullptr, u"(game)", question, platform::MB_YESNO) == platform::IDYES ? 1 : 0;
}

void ShowNotice(const char16_t*, uint32_t) {}
