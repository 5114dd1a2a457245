// The settings dialogs (see settings_dialogs.h).
#include "game/settings_dialogs.h"

void ShowSystemSettings() {}
void ShowSoundSettings() {}
void ShowNameDialog() {}
