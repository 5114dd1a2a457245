// The game's shared state (see game_state.h).
#include "game/game_state.h"

namespace {
GameState g_game;
}

GameState& Game() { return g_game; }

void ResetGameState() { g_game = GameState(); }

void SetHeroName(char16_t (&field)[kHeroNameUnits], const char16_t* name) {
    size_t n = 0;
    while (name && n < kHeroNameUnits - 1 && name[n]) ++n;
    // A high surrogate whose low half was cut off would stand alone.
    if (n == kHeroNameUnits - 1 && name[n] && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
    for (size_t i = 0; i < n; ++i) field[i] = name[i];
    for (size_t i = n; i < kHeroNameUnits; ++i) field[i] = 0;
}
