// The entry points of app/commands.h whose screens and dialogs come later: each does
// nothing yet (the dialogs answer as cancelled).
#include "app/commands.h"

namespace {
int g_pendingLoadSlot = -1;
}

int ShowSaveLoadDialog(int) { return -1; }
void ShowNotice(const char16_t*, uint32_t) {}
void SetPendingLoadSlot(int slot) { g_pendingLoadSlot = slot; }
int GetPendingLoadSlot() { return g_pendingLoadSlot; }
void ShowDebugWindow() {}
void ShowFlagDialog() {}
void ShowSoundSettings() {}
void ShowSystemSettings() {}
void ShowNameDialog() {}
void ShowManual() {}
