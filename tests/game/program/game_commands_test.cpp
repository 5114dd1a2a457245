// The game's menu commands: installed for the program's run, the pending load slot kept in
// the game's record, the commands before them back afterwards.
#include "game/program/game_commands.h"

#include <gtest/gtest.h>

#include "game/state/game_state.h"

namespace {

TEST(GameCommandsTest, InstalledWhileTheHolderLivesWithTheSlotInTheRecord) {
    ResetGameState();
    {
        GameCommandsInstalled installed;
        GameCommands().SetPendingLoadSlot(12);
        EXPECT_EQ(Game().Modes.PendingLoadSlot, 12);
        EXPECT_EQ(GameCommands().GetPendingLoadSlot(), 12);
        EXPECT_EQ(GameCommands().ShowSaveLoadDialog(0), -1) << "no dialog yet: cancelled";
    }
    EXPECT_EQ(GameCommands().GetPendingLoadSlot(), -1) << "the default again";
    ResetGameState();
    EXPECT_EQ(Game().Modes.PendingLoadSlot, -1);
}

}  // namespace
