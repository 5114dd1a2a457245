// The demo scenario played headless by clicks: each plan of choices and route cards
// reaches its ending (END with the roll, END2 with the roll, END1 without) and the run
// goes back to the title. The player clicks through the page ends in the message window
// and clicks the planned option whenever a choice or the route screen is up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

#include "game/program/run_script.h"
#include "game/story/commands_story.h"
#include "game/story/script_app.h"
#include "game/window/mess_window.h"
#include "game/window/scene_window.h"
#include "lib/archive.h"
#include "platform/text.h"
#include "script/variables.h"
#include "tests/demo/demo_player.h"
#include "tests/game/mess_fixture.h"

namespace {

using namespace demo_player;

class DemoRoutes : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        archive = ComPtr<IArchive>(OpenArchiveFile(platform::Utf8ToUtf16(VELM_DEMO_DATA "/script.dpk").c_str()));
        ASSERT_TRUE(archive);
        GameState& game = Game();
        game.Session.ScriptArchive = archive.Get();
        game.Session.ScreenView = screen;
        game.Session.PartsPicture = parts.Get();
        game.Config.EndingPictureCount = 3;
        oldFactory = SetSceneWindowFactory(CreateGameMessageWindow);
        LiveVariables().Clear();
    }
    void TearDown() override {
        SetSceneWindowFactory(oldFactory);
        LiveVariables().Clear();
        archive = ComPtr<IArchive>();
        HeadlessStage::TearDown();
    }

    // Plays the scenario with the planned clicks; the run's result and the ending taken.
    int Play(std::deque<Click> plan, int* ending) {
        DemoPlayer player([this] { return input; });
        player.plan = std::move(plan);
        ScriptStateGroup_App group;
        uint64_t size = 0;
        char* iv = LoadScriptFile(u"iv.txt", &size);
        group.LoadIvTables(iv, size, u"iv.txt");
        std::free(iv);
        char* text = LoadScriptFile(u"_start.txt", &size);
        group.CompileScript(text, size, u"_start.txt");
        std::free(text);
        setenv("VELM_MAX_FRAMES", "30000", 1);  // a lost click ends the run instead of hanging
        ResetFrameCount();
        int result = -1;
        try {
            result = group.Run(-1);
        } catch (const ExceptionHandle& e) {
            ADD_FAILURE() << "the run ended at frame " << FrameCount() << ": " << platform::Utf16ToUtf8(e.Message);
        }
        unsetenv("VELM_MAX_FRAMES");
        std::printf("[ frames ] %llu frames, %d page ends waited\n", static_cast<unsigned long long>(FrameCount()),
                    player.waits);
        EXPECT_EQ(player.unplanned, 0);
        EXPECT_TRUE(player.plan.empty()) << player.plan.size() << " clicks left at frame " << FrameCount();
        EXPECT_GT(player.waits, 10);
        *ending = player.ending;
        return result;
    }

    ComPtr<IArchive> archive;
    SceneWindowFactory oldFactory = nullptr;
};

TEST_F(DemoRoutes, AkariRouteEndsWithTheRoll) {
    int ending = -1;
    EXPECT_EQ(Play({{Click::Choice, 0}, {Click::Route, kCardA}, {Click::Route, kCardAB}}, &ending), RS_TITLE);
    EXPECT_EQ(ending, SN_END);
}

TEST_F(DemoRoutes, ShioriRouteEndsWithTheRoll) {
    int ending = -1;
    EXPECT_EQ(Play({{Click::Choice, 1}, {Click::Route, kCardB}, {Click::Route, kCardAB}, {Click::Choice, 0}}, &ending),
              RS_TITLE);
    EXPECT_EQ(ending, SN_END2);
}

TEST_F(DemoRoutes, TheQuietEndingHasNoRoll) {
    int ending = -1;
    EXPECT_EQ(Play({{Click::Choice, 2}, {Click::Choice, 0}, {Click::Route, kCardC}, {Click::Route, kCardCD}}, &ending),
              RS_TITLE);
    EXPECT_EQ(ending, SN_END1);
}

}  // namespace
