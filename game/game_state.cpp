// The game's shared state (see game_state.h).
#include "game/game_state.h"

namespace {
GameState g_game;
}

GameState& Game() { return g_game; }

void ResetGameState() { g_game = GameState(); }
