// The save and load dialog (see save_dialog.h).
#include "game/save_dialog.h"

int ShowSaveLoadDialog(int) { return -1; }
