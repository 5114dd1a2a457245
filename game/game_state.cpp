// The game's shared state (see game_state.h).
#include "game/game_state.h"

namespace {
// Holds the single game record and the helpers that keep its packed fields in form. Page marks are
// bits in a byte array, and both accessors share one range check. Scene names are converted to
// Shift-JIS on storing and back to UTF-16 on reading.
GameState g_game;

bool PageInSet(int page) { return page >= 0 && page < kPageReadBytes * 8; }
}  // namespace

GameState& Game() { return g_game; }

void ResetGameState() { g_game = GameState(); }

void SetPageRead(int page) {
    // The highest bit comes first: page 10 is byte 1, bit 0x80 >> 2 = 0x20.
    if (PageInSet(page)) g_game.PageReadSet[page / 8] |= static_cast<uint8_t>(0x80 >> (page % 8));
}

int IsPageRead(int page) {
    if (!PageInSet(page)) return 0;
    return (g_game.PageReadSet[page / 8] & (0x80 >> (page % 8))) != 0 ? 1 : 0;
}

void SetHeroName(char16_t (&field)[kHeroNameUnits], const char16_t* name) {
    size_t n = 0;
    while (name && n < kHeroNameUnits - 1 && name[n]) ++n;
    // A high surrogate whose low half was cut off would stand alone.
    if (n == kHeroNameUnits - 1 && name[n] && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;
    for (size_t i = 0; i < n; ++i) field[i] = name[i];
    for (size_t i = n; i < kHeroNameUnits; ++i) field[i] = 0;
}
