// The game's shared record: one instance, put back whole by the reset, and the page-read
// bits where the system data file expects them.
#include "game/state/game_state.h"

#include <gtest/gtest.h>

namespace {

TEST(GameStateTest, ResetPutsEveryMemberBack) {
    Game().Modes.SkipMode = SKIP_HELD;
    Game().SceneBlocks[SceneGrp].kind = 2;
    Game().Run.BacklogList.push_back({u"text", u""});
    SetPageRead(5);
    ResetGameState();
    EXPECT_EQ(Game().Modes.SkipMode, SKIP_OFF);
    EXPECT_EQ(Game().SceneBlocks[SceneGrp].kind, 0);
    EXPECT_TRUE(Game().Run.BacklogList.empty());
    EXPECT_EQ(IsPageRead(5), 0);
    // Nothing above touched these two slots; they show that the reset gives them -1, not zero.
    EXPECT_EQ(Game().Modes.PendingLoadSlot, -1);
    EXPECT_EQ(Game().SystemData.LastSaveSlot, -1);
}

TEST(GameStateTest, PageReadBitsAndPagesOutsideTheSet) {
    ResetGameState();
    struct Case {
        int page, byte;
        uint8_t bits;
    } cases[] = {{0, 0, 0x80}, {9, 1, 0x40}, {7, 0, 0x01}, {kPrologueSeenPage, 2047, 0x01}};
    // Pages fill each byte from its top bit: page 9 is byte 9 / 8 = 1, bit 0x80 >> 1 = 0x40. The
    // last row is bit 7 of byte 2047, page 16383, so its neighbour 16384 lies outside the set and
    // must read as unread.
    for (const Case& c : cases) {
        ResetGameState();
        SetPageRead(c.page);
        EXPECT_EQ(Game().SystemData.PageReadSet[c.byte], c.bits) << c.page;
        EXPECT_EQ(IsPageRead(c.page), 1) << c.page;
        EXPECT_EQ(IsPageRead(c.page + 1), 0) << c.page;
    }
    ResetGameState();
    for (int page : {-1, 16384, 1 << 30}) {
        SetPageRead(page);
        EXPECT_EQ(IsPageRead(page), 0) << page;
    }
    // Pages outside the set must be ignored, not wrapped onto some other page's bit.
    for (uint8_t b : Game().SystemData.PageReadSet) EXPECT_EQ(b, 0);
}

}  // namespace
