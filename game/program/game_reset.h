// The one reset of everything the game and its shell change while they run, for a fresh
// start inside one process: the tests call it before and after each test.
#pragma once

// Every piece of mutable game and shell state back as a fresh process has it: the shell's
// (ResetShellState, app/shell.h), the script engine's variables, snapshot, current page
// and replay flag, the game's record (ResetGameState), the save writer's sources, the
// kept page ends, the pictures decoded ahead or kept and the layer cache (its limit
// included), and the flag dialog's number. What is installed (the window, the view tree,
// the scene's message window factory, the story commands) stays with whoever installed it.
void ResetGameAndShell();
