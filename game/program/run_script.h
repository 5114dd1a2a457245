// One run of the scenario, as the run loop of GameMain starts it again and again: the
// script compiled, the title screen or a save slot, the story, the system data written;
// its result chooses the next run.
#pragma once

#include "game/state/game_state.h"  // the run codes RS_*

// One run of the scenario: the judge tables and the script compiled, the title screen
// (mode 0 or 1) or the save slot numbered mode - 1 (mode RS_LOAD_SLOT or more), the run,
// the system data written. Returns RS_QUIT, RS_TITLE or LoadSlotCode of a slot index (its
// number + 1). Error records of reading and compiling leave at once; others leave after
// the system data is written.
int RunScript(const char16_t* scriptName, int mode);

// The part of a run the title screen decides: its answer gives the run's mode (true), or
// ends the run with *result (false): -1 (and any other negative) gives RS_TITLE, 0 RS_QUIT,
// 1 a new game (mode 0), n >= RS_LOAD_SLOT the slot numbered n - 1.
bool TakeTitleAnswer(int answer, int* mode, int* result);
