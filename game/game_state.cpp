// The game's shared state (see game_state.h).
#include "game/game_state.h"

namespace {
GameState g_game;

bool PageInSet(int page) { return page >= 0 && page < kPageReadBytes * 8; }
}  // namespace

GameState& Game() { return g_game; }

void ResetGameState() { g_game = GameState(); }

void SetPageRead(int page) {
    if (PageInSet(page)) g_game.PageReadSet[page / 8] |= static_cast<uint8_t>(0x80 >> (page % 8));
}

int IsPageRead(int page) {
    if (!PageInSet(page)) return 0;
    return (g_game.PageReadSet[page / 8] & (0x80 >> (page % 8))) != 0 ? 1 : 0;
}
