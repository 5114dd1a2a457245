// Going back a little: Ctrl+Z confirmed with "はい" plays the page before the current one
// again with the state it had (picture, music, variables, backlog); "いいえ" changes
// nothing; on the run's first page the page starts again. All in one run, no file written.
#include <gtest/gtest.h>

#include "game/story/go_back.h"
#include "tests/game/story_fixture.h"

namespace {

using namespace story_test;

// Three pages, each with its own picture, music and variable value.
const char kThreePages[] =
    ".GRP BGA0000\n.WAV b01\n.PST a = 1\nいち\n\n"
    ".GRP BGB0000\n.WAV b02\n.PST a = 2\nに\n\n"
    ".GRP BGA0000\n.WAV b01\n.PST a = 3\nさん\n\n";

class StoryGoBackTest : public StoryStage {
protected:
    void SetUp() override {
        StoryStage::SetUp();
        UseArchive({});
    }
    // What the player sees and what a save would keep, at a page end's wait.
    struct Seen {
        std::u16string text;
        size_t backlog = 0;
        std::u16string picture, music;
        uint32_t pixel = 0;
        int32_t a = -1;
        bool operator==(const Seen& o) const {
            return text == o.text && backlog == o.backlog && picture == o.picture && music == o.music &&
                   pixel == o.pixel && a == o.a;
        }
    };
    Seen Look() const {
        Seen s;
        s.text = Game().Run.BacklogList.empty() ? u"" : Game().Run.BacklogList.back().text;
        s.backlog = Game().Run.BacklogList.size();
        s.picture = SceneBlockName(Game().SceneBlocks[SceneGrp]);
        s.music = Game().Run.ChannelTrack[kBgmChannel];
        s.pixel = ScreenPixel(400, 100);
        s.a = ValueIn(LiveVariables(), u"a");
        return s;
    }
    // Clicks through the pages; at the wait of page `at` the go-back command is chosen
    // (answered with answer); the waits seen are kept.
    void PlayAndGoBackAt(int at, const char* answer) {
        host.SetAnswers(answer);
        const size_t boxes = host.Shown().size();
        bool asked = false;
        player.policy = [this, at, &asked](uint64_t, Player& p) {
            const bool newWait = WaitingAtPageEnd() && !clicker.waiting;
            if (newWait) seen.push_back(Look());
            if (newWait && !asked && clicker.waits + 1 == at) {
                asked = true;
                ++clicker.waits;
                clicker.waiting = true;
                window->PostMessage(platform::WM_COMMAND, ID_GOBACK, 0);
                return;
            }
            clicker.Step(p);
        };
        RunText(kThreePages);
        ASSERT_EQ(host.Shown().size(), boxes + 1);
        EXPECT_EQ(host.Shown().back().text, u"シナリオを少し戻ります。よろしいですか？");
    }
    PageClicker clicker;
    std::vector<Seen> seen;
};

TEST_F(StoryGoBackTest, YesPlaysThePreviousPageAgainWithItsState) {
    PlayAndGoBackAt(3, "yes");
    // Pages 1, 2, 3, then 2 again and 3 again.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1].text, u"に");
    EXPECT_EQ(seen[3], seen[1]) << "page 2 as it was";
    EXPECT_EQ(seen[3].backlog, 2u);
    EXPECT_EQ(seen[3].music, u"B02");
    EXPECT_EQ(seen[3].pixel, 0x0000C8u);
    EXPECT_EQ(seen[3].a, 2);
    EXPECT_EQ(seen[4], seen[2]);
    EXPECT_EQ(Game().Run.BacklogList.size(), 3u);
    EXPECT_EQ(ValueIn(LiveVariables(), u"a"), 3);
}

TEST_F(StoryGoBackTest, NoChangesNothing) {
    PlayAndGoBackAt(3, "no");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].text, u"さん");
    EXPECT_EQ(Game().Run.BacklogList.size(), 3u);
}

TEST_F(StoryGoBackTest, OnTheFirstPageThePageStartsAgain) {
    PlayAndGoBackAt(1, "yes");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[1].backlog, 1u);
    EXPECT_EQ(seen[2].text, u"に");
}

}  // namespace
