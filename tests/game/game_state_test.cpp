// The game's shared record: one instance, put back whole by the reset.
#include "game/game_state.h"

#include <gtest/gtest.h>

namespace {

TEST(GameStateTest, OneRecordForTheWholeGame) {
    ResetGameState();
    EXPECT_EQ(&Game(), &Game());
}

}  // namespace
