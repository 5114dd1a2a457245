// The demo scenario played headless by clicks: each plan of choices and route cards
// reaches its ending (END with the roll, END2 with the roll, END1 without) and the run
// goes back to the title. A probe in the frame step clicks whatever choice or route
// screen is up, as a player would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "dxdraw/sprite.h"
#include "game/commands_story.h"
#include "game/mess_view.h"
#include "game/script_app.h"
#include "lib/archive.h"
#include "platform/text.h"
#include "script/variables.h"
#include "tests/game/frame_probe.h"
#include "tests/game/mess_fixture.h"

namespace {

using TextScript::ScriptStateNode;

// One click: an option of a SEL choice (its index), or a route card (its x on the screen).
struct Click {
    enum Kind { Choice, Route } kind;
    int value;
};

// The ending command that ran last.
int g_ending = -1;
StoryCommand g_endings[3];
ScriptStateNode* RecordEnd(ScriptStateNode* node) {
    g_ending = node->m_nType;
    return g_endings[node->m_nType - SN_END](node);
}

class DemoRoutes : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        archive = ComPtr<IArchive>(OpenArchiveFile(platform::Utf8ToUtf16(VELM_DEMO_DATA "/script.dpk").c_str()));
        ASSERT_TRUE(archive);
        GameState& game = Game();
        game.ScriptArchive = archive.Get();
        game.ScreenView = screen;
        game.PartsPicture = parts.Get();
        game.EndingPictureCount = 3;
        LiveVariables().Clear();
        for (int type : {SN_END, SN_END1, SN_END2}) g_endings[type - SN_END] = SetStoryCommand(type, RecordEnd);
        g_ending = -1;
    }
    void TearDown() override {
        for (int type : {SN_END, SN_END1, SN_END2}) SetStoryCommand(type, g_endings[type - SN_END]);
        LiveVariables().Clear();
        archive = ComPtr<IArchive>();
        HeadlessStage::TearDown();
    }

    // The option lines of a choice, when one is up (null otherwise).
    DrawView* ChoiceUp() {
        ssGroup* top = Game().SceneLayers[kSceneLayerCount - 1];
        return top ? dynamic_cast<TextScript::DxMessView2*>(top->GetLastChild()) : nullptr;
    }
    // The last route card, when the cards are up: a sprite at y 197 on top of the screen.
    DrawView* RouteUp() {
        auto* s = dynamic_cast<DxDraw::DxSprite*>(screen->GetLastChild());
        return s && s->m_fPos[1] == 197 ? s : nullptr;
    }

    // Plays the scenario with the clicks; the run's result.
    int Play(std::deque<Click> plan) {
        // A screen once clicked is marked in its user word: the next one may follow at once,
        // in the same place in memory.
        constexpr uint32_t kClicked = 0xC11C;
        int unplanned = 0;
        game_test::ProbeInstalled probe(&root, [&](uint64_t frame) {
            DrawView* choice = ChoiceUp();
            DrawView* route = RouteUp();
            DrawView* up = choice ? choice : route;
            if (!up || up->m_nUser == kClicked) return;
            up->m_nUser = kClicked;
            if (plan.empty() || (plan.front().kind == Click::Choice) != (choice != nullptr)) {
                ++unplanned;
                return;
            }
            Click c = plan.front();
            plan.pop_front();
            const int x = c.kind == Click::Choice ? 400 : c.value + 60;
            const int y = c.kind == Click::Choice ? 168 + 42 * c.value : 300;
            Script(std::to_string(frame + 1) + ": mouse=" + std::to_string(x) + "," + std::to_string(y) + "\n" +
                   std::to_string(frame + 3) + ": buttons=L\n" + std::to_string(frame + 5) + ": buttons=\n");
        });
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
            ADD_FAILURE() << "the run ended at frame " << FrameCount() << ": " << platform::Utf16ToUtf8(e.Message)
                         ;
        }
        unsetenv("VELM_MAX_FRAMES");
        EXPECT_EQ(unplanned, 0);
        EXPECT_TRUE(plan.empty()) << plan.size() << " clicks left at frame " << FrameCount();
        return result;
    }

    ComPtr<IArchive> archive;
};

constexpr int kCardA = 36, kCardB = 222, kCardC = 408, kCardAB = 36, kCardCD = 408;

TEST_F(DemoRoutes, AkariRouteEndsWithTheRoll) {
    EXPECT_EQ(Play({{Click::Choice, 0}, {Click::Route, kCardA}, {Click::Route, kCardAB}}), 1);
    EXPECT_EQ(g_ending, SN_END);
}

TEST_F(DemoRoutes, ShioriRouteEndsWithTheRoll) {
    EXPECT_EQ(Play({{Click::Choice, 1}, {Click::Route, kCardB}, {Click::Route, kCardAB}, {Click::Choice, 0}}), 1);
    EXPECT_EQ(g_ending, SN_END2);
}

TEST_F(DemoRoutes, TheQuietEndingHasNoRoll) {
    EXPECT_EQ(Play({{Click::Choice, 2}, {Click::Choice, 0}, {Click::Route, kCardC}, {Click::Route, kCardCD}}), 1);
    EXPECT_EQ(g_ending, SN_END1);
}

}  // namespace
