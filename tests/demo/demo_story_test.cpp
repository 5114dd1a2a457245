// The demo played through in this process as the program plays it (the start-up, the run
// loop, the real message window, headless input and sound): the first route read to its
// ending by clicks at every page end, its choice and its route cards, with a quick save on
// the way, the ending's roll and the title after it; then a new start that quick-loads the
// save and finds the same page, picture, music and variables; "save00.dat" holds the read
// pages. The same route played with Ctrl held reaches its ending in far fewer frames, and
// with Shift held the read pages go by themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/speed.h"
#include "app/winapp.h"
#include "dxdraw/screen.h"
#include "dxdraw/surface.h"
#include "game/data/save_slots.h"
#include "game/data/system_data.h"
#include "game/program/game_main.h"
#include "game/program/game_reset.h"
#include "game/state/game_state.h"
#include "game/story/commands_story.h"
#include "lib/misc.h"
#include "platform/headless/input_headless.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/script_node.h"
#include "script/script_run.h"
#include "script/variables.h"
#include "tests/demo/demo_player.h"

namespace {

using TextScript::ScriptStateNode;

std::string ReadAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// What a page end shows and what a save keeps of it.
struct PageState {
    int page = -1;
    std::u16string picture, music;
    uint8_t pictureKind = 0;
    std::vector<std::pair<std::u16string, int32_t>> variables;
    uint64_t pictureSum = 0;  // of the screen above the message window
    bool operator==(const PageState& o) const {
        return page == o.page && picture == o.picture && music == o.music && pictureKind == o.pictureKind &&
               variables == o.variables && pictureSum == o.pictureSum;
    }
};

std::vector<std::pair<std::u16string, int32_t>> Variables(const VariableTable& table) {
    std::vector<std::pair<std::u16string, int32_t>> out;
    for (const auto& entry : table) out.emplace_back(entry.second->m_pName, entry.second->m_nValue);
    return out;
}

uint64_t ScreenSum() {
    auto* screen = dynamic_cast<DxDraw::DxScreenSurface32*>(Game().Session.ScreenView);
    if (!screen) return 0;
    DxDraw::DxSurface* back = screen->GetBackSurface();
    uint64_t sum = 0;
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 800; x += 3) {
            const uint8_t* p = static_cast<const uint8_t*>(back->PixelAddress(x, y));
            sum = sum * 1000003u + (p[0] | p[1] << 8 | p[2] << 16);
        }
    return sum;
}

using namespace demo_player;

// The first route: the lantern shop, then A and AB, to Akari's ending.
const std::deque<Click> kFirstRoute = {{Click::Choice, 0}, {Click::Route, kCardA}, {Click::Route, kCardAB}};

platform::HeadlessInputSource* GameInput() {
    return MainApp && MainApp->m_hWnd ? dynamic_cast<platform::HeadlessInputSource*>(MainApp->m_hWnd->Input())
                                      : nullptr;
}

class DemoStoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        ASSERT_TRUE(fs::exists(std::string(VELM_DEMO_DATA) + "/script.dpk"))
            << "no demo data (velm_demo_build makes it)";
        home = ::testing::TempDir() + "demo_story_" + std::to_string(getpid());
        fs::remove_all(home);
        fs::create_directories(home + "/settings");
        ResetGameAndShell();
        // The data is found in "../data/" of the program's folder.
        ProgramFolder = platform::Utf8ToUtf16(std::string(VELM_DEMO_DATA) + "/../game/");
        SettingsFolder = platform::Utf8ToUtf16(home + "/settings");
        IniPath = SettingsFolder + u"/velm.ini";
        platform::GetHeadlessMessageBoxHost().SetAnswers("");
    }
    void TearDown() override {
        unsetenv("VELM_INPUT");
        unsetenv("VELM_MAX_FRAMES");
        platform::GetHeadlessMessageBoxHost().SetAnswers("");
        ResetGameAndShell();
        std::filesystem::remove_all(home);
    }

    static PageState Look(int page) {
        PageState s;
        s.page = page;
        s.picture = SceneBlockName(Game().SceneBlocks[SceneGrp]);
        s.pictureKind = Game().SceneBlocks[SceneGrp].kind;
        s.music = Game().SceneBlocks[SceneBgm].kind ? SceneBlockName(Game().SceneBlocks[SceneBgm]) : u"";
        s.variables = Variables(VariableSnapshot());
        s.pictureSum = ScreenSum();
        return s;
    }
    // Whether an earlier start read the prologue to its end (its mark in "save00.dat").
    bool PrologueSeen() const {
        const std::string system = ReadAll(home + "/settings/save00.dat");
        SystemDataContents contents;
        return ParseSystemData(reinterpret_cast<const uint8_t*>(system.data()), system.size(), &contents, nullptr) &&
               (contents.pageReadSet[2047] & 1) != 0;
    }
    // Plays the game once; returns the frames it took.
    uint64_t Play(const char* initialInput) {
        std::string path = home + "/input.txt";
        std::string input = initialInput;
        if (input.compare(0, 3, "0: ") == 0) input = ToTheStory(PrologueSeen(), input.substr(3));
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(input.c_str(), f);
        std::fclose(f);
        setenv("VELM_INPUT", path.c_str(), 1);
        setenv("VELM_MAX_FRAMES", "200000", 1);
        ResetFrameCount();  // the new window's frames count from 0 too
        SeedSyncRand(1);    // and the random jumps go as in a new process
        EXPECT_EQ(InitAndRunGame(), 0);
        uint64_t frames = FrameCount();
        EXPECT_LT(frames, 200000u) << "the game did not end by itself";
        return frames;
    }

    // Plays the first route to its ending with the keys held all the way (as the input
    // script names them), the ending's roll and the title, where F12 quits; returns the
    // frames the story took up to its ending.
    uint64_t PlayFirstRoute(DemoPlayer& player, const std::string& held, const char* what) {
        player.plan = kFirstRoute;
        player.quitAfterEnding = true;
        player.heldKeys = held;
        const uint64_t frames = Play(("0: mouse=100,100 key=" + held + "\n").c_str());
        EXPECT_EQ(player.ending, SN_END);
        EXPECT_TRUE(player.plan.empty()) << player.plan.size() << " clicks left";
        EXPECT_EQ(player.unplanned, 0);
        std::printf("[ frames ] the route %s: %llu frames to the ending, %llu with the roll, %d page ends waited\n",
                    what, static_cast<unsigned long long>(player.endingFrame), static_cast<unsigned long long>(frames),
                    player.waits);
        return player.endingFrame;
    }

    std::string home;
};

TEST_F(DemoStoryTest, TheFirstRouteWithClicksAQuickSaveAndItsLoadAndWithSkipping) {
    // First start: a click at every page end that waits, the planned option at every choice
    // and route screen; the quick save button at the tenth wait (the wait goes on), then
    // the click that goes on. The ending's roll leads back to the title, where F12 quits.
    std::vector<int> allPages, waitedPages;
    uint64_t clickFrames = 0;
    PageState atSave;
    int waits = 0;
    {
        DemoPlayer player(GameInput);
        player.plan = kFirstRoute;
        player.quitAfterEnding = true;
        player.atPage = [&](ScriptStateNode* node) {
            if (player.ending != -1) return;  // the next start, which F12 ends
            allPages.push_back(node->m_nPage);
            if (!Game().Modes.MessageOnScreen || ++waits != 10) return;
            atSave = Look(node->m_nPage);
            atSave.page = CurrentPage;  // the save resumes after the page before this one
        };
        player.pagePress = [](int wait, int press) { return wait == 9 && press == 0 ? ButtonPoint(3) : kAwayPoint; };
        clickFrames = PlayFirstRoute(player, "", "with clicks");
        ASSERT_GT(waits, 10);
        EXPECT_EQ(player.waits, waits) << "every page end with text waited";
        waitedPages = player.waitedPages;
    }

    // The quick save: slot 91 with the page, picture and music of that page end.
    SlotFileContents slot;
    ASSERT_TRUE(ReadSlotFile(GetSaveSlotPath(kQuickSaveFirstSlot), &slot, nullptr));
    EXPECT_EQ(slot.resumePage, atSave.page);
    EXPECT_EQ(slot.blocks[0].kind, atSave.pictureKind);
    EXPECT_EQ(SceneBlockName(slot.blocks[0]), atSave.picture);
    // "save00.dat" holds every page that ended, and the prologue's mark.
    std::string system = ReadAll(home + "/settings/save00.dat");
    SystemDataContents contents;
    ASSERT_TRUE(ParseSystemData(reinterpret_cast<const uint8_t*>(system.data()), system.size(), &contents, nullptr));
    std::set<int> read;
    for (int page = 0; page < 16383; ++page)
        if (contents.pageReadSet[page / 8] & (0x80 >> (page % 8))) read.insert(page);
    std::set<int> ended = {0};
    for (size_t i = 0; i + 1 < allPages.size(); ++i) ended.insert(allPages[i]);
    for (int page : ended) EXPECT_TRUE(read.count(page)) << "page " << page << " ended but is not marked read";
    EXPECT_EQ(contents.pageReadSet[2047] & 1, 1);

    // Second start: the quick load button at the first page end, answered Yes; the loaded
    // run's first wait shows the saved page end again; then F12.
    ResetGameState();
    ResetSettings();
    platform::GetHeadlessMessageBoxHost().SetAnswers("yes");
    PageState afterLoad;
    int calls = 0;
    {
        DemoPlayer player(GameInput);
        player.plan = kFirstRoute;
        // The quick load button; the player answers "はい" to the drawn question.
        player.pagePress = [](int wait, int press) { return wait == 0 && press == 0 ? ButtonPoint(4) : kAwayPoint; };
        player.atPage = [&](ScriptStateNode* node) {
            if (!Game().Modes.MessageOnScreen || ++calls != 2) return;
            afterLoad = Look(node->m_nPage);
            afterLoad.page = CurrentPage;
            player.Hold("F12");
        };
        Play("0: mouse=100,100\n");
    }
    ASSERT_EQ(calls, 2);
    EXPECT_EQ(afterLoad.page, atSave.page);
    EXPECT_EQ(afterLoad.picture, atSave.picture);
    EXPECT_EQ(afterLoad.music, atSave.music);
    EXPECT_EQ(afterLoad.variables, atSave.variables);
    EXPECT_EQ(afterLoad.pictureSum, atSave.pictureSum) << "the screen differs from the one saved";

    // Third start, Ctrl held all the way: the waits of typing and of the tasks drop, the
    // pages still wait for their clicks.
    ResetGameState();
    ResetSettings();
    {
        DemoPlayer player(GameInput);
        const uint64_t ctrlFrames = PlayFirstRoute(player, "\"Left Ctrl\"", "with Ctrl held");
        EXPECT_EQ(player.waitedPages, waitedPages) << "every page shown";
        EXPECT_LT(ctrlFrames * 2, clickFrames);
    }

    // Fourth start, Shift held: the read pages go by themselves; the choices still wait
    // for their clicks, and the route screens' fades and the picture after each (skipping
    // stopped at the choice until the next page end) take their time.
    ResetGameState();
    ResetSettings();
    GameSettings.m_bStopSkipAtUnread = 1;
    {
        DemoPlayer player(GameInput);
        EXPECT_LT(PlayFirstRoute(player, "\"Left Shift\"", "skipped with Shift held") * 3, clickFrames);
    }
}

}  // namespace
