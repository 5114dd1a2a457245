// The game's shared state: the modes, scene blocks, page-read set and lists that the
// script runtime, the commands, the saves and the screens read and write. One record,
// reached through Game(), so that a test can put all of it back with ResetGameState().
#pragma once

struct GameState {
    // The save slot to load when the run ends with SX_LOAD (-1: none).
    int PendingLoadSlot = -1;
};

// The one record of the running game.
GameState& Game();
// Every member back to its start value (what a fresh process has).
void ResetGameState();
