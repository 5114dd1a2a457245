// The stand-in for the screen of screens.h that is not built yet: the question goes to a
// message box.
#include "game/screens.h"

#include "platform/msgbox.h"

int ConfirmYesNo(const char16_t* question) {
    return platform::ShowMessageBox(nullptr, u"(game)", question, platform::MB_YESNO) == platform::IDYES ? 1 : 0;
}
