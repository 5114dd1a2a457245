// The demo played through in this process as the program plays it (the start-up, the run
// loop, the real message window, headless input and sound): every page read to the end
// with clicks and a quick save on the way, then a new start that quick-loads it and finds
// the same page, picture, music and variables; "save00.dat" holds the read pages. The same
// route played with Ctrl held takes far fewer frames, and with Shift held the read pages
// go by themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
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
#include "game/commands_story.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "game/save_slots.h"
#include "game/system_data.h"
#include "tests/title_clicks.h"
#include "platform/headless/input_headless.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/script_node.h"
#include "script/script_run.h"
#include "script/variables.h"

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
    auto* screen = dynamic_cast<DxDraw::DxScreenSurface32*>(Game().ScreenView);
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

// The probe in place of the page node: it notes the page end, then gives the player's
// input for its wait, then runs the real page end.
StoryCommand g_realPage = nullptr;
std::function<void(ScriptStateNode*)> g_atPage;
std::string s_heldKeys;  // held all through a play, as the input script names them
ScriptStateNode* ProbePage(ScriptStateNode* node) {
    if (g_atPage) g_atPage(node);
    return g_realPage(node);
}

class DemoStoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(std::string(VELM_DEMO_DATA) + "/script.dpk")) GTEST_SKIP() << "no demo data";
        home = ::testing::TempDir() + "demo_story_" + std::to_string(getpid());
        fs::remove_all(home);
        fs::create_directories(home + "/settings");
        ResetGameState();
        ResetSettings();
        QuitRequested = PendingMenuRequest = 0;
        AppActive = 1;
        // The data is found in "../data/" of the program's folder.
        ProgramFolder = platform::Utf8ToUtf16(std::string(VELM_DEMO_DATA) + "/../game/");
        SettingsFolder = platform::Utf8ToUtf16(home + "/settings");
        IniPath = SettingsFolder + u"/velm.ini";
        platform::GetHeadlessMessageBoxHost().SetAnswers("");
        g_realPage = SetStoryCommand(SN_PAGE, ProbePage);
    }
    void TearDown() override {
        if (g_realPage) SetStoryCommand(SN_PAGE, g_realPage);
        g_realPage = nullptr;
        g_atPage = nullptr;
        s_heldKeys.clear();
        unsetenv("VELM_INPUT");
        unsetenv("VELM_MAX_FRAMES");
        platform::GetHeadlessMessageBoxHost().SetAnswers("");
        ResetSettings();
        ResetGameState();
        std::filesystem::remove_all(home);
    }

    // Input from the next frame on; the keys held stay held (a new script starts with
    // nothing held, and its frame numbers are those of the frame step).
    static void Input(const std::string& script) {
        auto* source = dynamic_cast<platform::HeadlessInputSource*>(MainApp->m_hWnd->Input());
        ASSERT_NE(source, nullptr);
        std::string error;
        ASSERT_TRUE(source->LoadScript(std::to_string(FrameCount()) + ": mouse=100,100 key=" + s_heldKeys + "\n" + script,
                                       &error))
            << error;
    }
    // A click at (x, y) after the given number of frames, the pointer then put back away.
    static std::string ClickAt(int x, int y, int after = 1) {
        const uint64_t f = FrameCount() + static_cast<uint64_t>(after);
        return std::to_string(f) + ": mouse=" + std::to_string(x) + "," + std::to_string(y) + " buttons=L\n" +
               std::to_string(f + 1) + ": buttons=\n" + std::to_string(f + 2) + ": mouse=100,100\n";
    }
    static PageState Look(int page) {
        PageState s;
        s.page = page;
        s.picture = SceneBlockName(Game().SceneGrp);
        s.pictureKind = Game().SceneGrp.kind;
        s.music = Game().SceneBgm.kind ? SceneBlockName(Game().SceneBgm) : u"";
        s.variables = Variables(VariableSnapshot());
        s.pictureSum = ScreenSum();
        return s;
    }
    // Plays the game once; returns the frames it took.
    uint64_t Play(const char* initialInput) {
        std::string path = home + "/input.txt";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // Through the brand logo and the title (a new game, the prologue not skipped) first.
        std::string input = initialInput;
        if (input.compare(0, 3, "0: ") == 0) input = velm_test::TitleClicks(60) + "61: " + input.substr(3);
        std::fputs(input.c_str(), f);
        std::fclose(f);
        setenv("VELM_INPUT", path.c_str(), 1);
        setenv("VELM_MAX_FRAMES", "200000", 1);
        ResetFrameCount();  // the new window's frames count from 0 too
        EXPECT_EQ(InitAndRunGame(), 0);
        uint64_t frames = FrameCount();
        EXPECT_LT(frames, 200000u) << "the game did not end by itself";
        return frames;
    }

    std::string home;
};

TEST_F(DemoStoryTest, TheFirstRouteWithClicksAQuickSaveAndItsLoadAndWithSkipping) {
    // First start: a click at every page end that waits; the quick save button at the
    // tenth of them (the wait goes on), then the click that goes on.
    std::vector<int> waitedPages, allPages;
    PageState atSave;
    int waits = 0;
    g_atPage = [&](ScriptStateNode* node) {
        allPages.push_back(node->m_nPage);
        if (!Game().MessageOnScreen) return;
        waitedPages.push_back(node->m_nPage);
        if (++waits == 10) {
            atSave = Look(node->m_nPage);
            atSave.page = CurrentPage;  // the save resumes after the page before this one
            Input(ClickAt(770, 452 + 24 * 3) + ClickAt(100, 100, 5));
        } else {
            Input(ClickAt(100, 100));
        }
    };
    const uint64_t clickFrames = Play("0: mouse=100,100\n");
    ASSERT_GT(waits, 10);
    std::printf("[ frames ] the route with clicks: %llu frames, %zu page ends, %d waited\n",
                static_cast<unsigned long long>(clickFrames), allPages.size(), waits);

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
    s_heldKeys.clear();
    platform::GetHeadlessMessageBoxHost().SetAnswers("yes");
    PageState afterLoad;
    int calls = 0;
    g_atPage = [&](ScriptStateNode* node) {
        if (!Game().MessageOnScreen) return;
        if (++calls == 1) {
            // The quick load button, then "はい" of the drawn question.
            Input(ClickAt(770, 452 + 24 * 4) + ClickAt(310, 200, 10));
            return;
        }
        afterLoad = Look(node->m_nPage);
        afterLoad.page = CurrentPage;
        s_heldKeys = "F12";
        Input("");
    };
    Play("0: mouse=100,100\n");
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
    std::vector<int> ctrlWaits;
    g_atPage = [&](ScriptStateNode* node) {
        if (!Game().MessageOnScreen) return;
        ctrlWaits.push_back(node->m_nPage);
        Input(ClickAt(100, 100));
    };
    s_heldKeys = "\"Left Ctrl\"";
    const uint64_t ctrlFrames = Play("0: mouse=100,100 key=\"Left Ctrl\"\n");
    std::printf("[ frames ] the route with Ctrl held: %llu frames\n", static_cast<unsigned long long>(ctrlFrames));
    EXPECT_EQ(ctrlWaits, waitedPages) << "every page shown";
    EXPECT_LT(ctrlFrames * 2, clickFrames);

    // Fourth start, Shift held from the first page end: the read pages go by themselves.
    ResetGameState();
    ResetSettings();
    GameSettings.m_bStopSkipAtUnread = 1;
    int shiftWaits = 0;
    g_atPage = [&](ScriptStateNode*) {
        if (Game().MessageOnScreen && Game().SkipMode == SKIP_OFF) ++shiftWaits;
    };
    s_heldKeys = "\"Left Shift\"";
    const uint64_t shiftFrames = Play("0: mouse=100,100 key=\"Left Shift\"\n");
    std::printf("[ frames ] the route skipped with Shift held: %llu frames\n",
                static_cast<unsigned long long>(shiftFrames));
    EXPECT_LT(shiftFrames * 4, clickFrames);
}

}  // namespace
