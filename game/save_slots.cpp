// The save slots (see save_slots.h): no slot is written yet, so a load starts the story
// from its beginning.
#include "game/save_slots.h"

#include "script/script_run.h"

void LoadSaveSlot(int) { CurrentPage = -1; }
