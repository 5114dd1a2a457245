// The game's spine in this process, headless: the devices brought up, the data opened from
// the program's folder, the run loop with the title screen's and the runs' results driving
// the next run, the ways a game ends (F12, a close answered Yes, a termination signal),
// and the small helpers.
#include "game/program/game_main.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/winapp.h"
#include "game/data/save_slots.h"
#include "game/data/system_data.h"
#include "game/program/game_reset.h"
#include "game/program/run_script.h"
#include "game/story/commands_story.h"
#include "platform/msgbox.h"
#include "platform/terminate.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/script_node.h"
#include "script/script_run.h"
#include "tests/game/data_fixture.h"

namespace {

using TextScript::ScriptStateNode;

TEST(GameMainHelpers, TheTitleScreensAnswerGivesTheModeOrEndsTheRun) {
    struct Case {
        int answer;
        bool plays;
        int mode, result;  // mode when it plays, result when it does not
    } cases[] = {{-1, false, 0, RS_TITLE}, {-9, false, 0, RS_TITLE}, {0, false, 0, RS_QUIT},
                 {1, true, 0, 0},          {2, true, 2, 0},          {6, true, 6, 0}};
    for (const Case& c : cases) {
        int mode = 1, result = -7;
        EXPECT_EQ(TakeTitleAnswer(c.answer, &mode, &result), c.plays) << c.answer;
        if (c.plays) {
            EXPECT_EQ(mode, c.mode) << c.answer;
        } else EXPECT_EQ(result, c.result) << c.answer;
    }
}

TEST(GameMainHelpers, FileExistsAndMoveRect) {
    TempFolder dir("game_main_files");
    WriteText(dir / "a.txt", "x");
    EXPECT_EQ(FileExists(platform::Utf8ToUtf16(dir / "a.txt").c_str()), 1);
    EXPECT_EQ(FileExists(platform::Utf8ToUtf16(dir / "b.txt").c_str()), 0);
    EXPECT_EQ(FileExists(platform::Utf8ToUtf16(dir.Path()).c_str()), 0) << "a folder is not a file";
    RECT r{10, 20, 110, 70};
    EXPECT_EQ(MoveRect(&r, -5, 300), &r);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right, 95);
    EXPECT_EQ(r.bottom, 350);
}

// The entry's box shows the record's fields, the pointer as a number; the quiet quit shows
// nothing.
TEST(GameMainHelpers, TheExceptionBoxShowsTheRecord) {
    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    platform::SetMessageBoxHost(&host);
    size_t before = host.Shown().size();
    ExceptionHandle e =
        ExceptionHandle().SetSource(u"main", 7).Format(kErrorTypeError, reinterpret_cast<void*>(0x1234), u"boom %d", 3);
    ShowExceptionBox(e);
    ShowExceptionBox(MakeQuitError(kQuitLineKey));
    platform::SetMessageBoxHost(nullptr);
    ASSERT_EQ(host.Shown().size(), before + 1);
    EXPECT_EQ(host.Shown().back().caption, u"Lumivale　体験版 Exception Error");
    EXPECT_EQ(host.Shown().back().text,
              u"Type: 0\r\nSource: main\r\nLine: 7\r\nPtr: 0000000000001234\r\nMessage: boom 3");
}

// What the stand-in MESSAGE does at each of its calls, in order.
enum class Act { Title, Load, Quit, Wait, Close, Signal };
std::vector<Act> g_acts;
std::vector<std::u16string> g_texts;  // the text of every MESSAGE reached

// MESSAGE as the run loop sees it: it notes its text, then does what the test asks.
ScriptStateNode* ActingMessage(ScriptStateNode* node) {
    size_t call = g_texts.size();
    g_texts.push_back(node->GetArgument(0));
    Act act = call < g_acts.size() ? g_acts[call] : Act::Quit;
    switch (act) {
    case Act::Title: PendingMenuRequest = MR_TITLE; break;
    case Act::Load:
        Game().Modes.PendingLoadSlot = 4;  // slot 5
        PendingMenuRequest = MR_LOAD;
        break;
    case Act::Quit: throw MakeQuitError(kQuitLineKey);
    case Act::Signal: raise(SIGTERM); break;
    case Act::Close: MainApp->m_hWnd->PostMessage(platform::WM_CLOSE, 0, 0); break;
    case Act::Wait: break;
    }
    for (int i = 0; i < 200; ++i) WaitFrame();  // the request reaches the run here
    ADD_FAILURE() << "the run did not end";
    throw MakeQuitError(kQuitLineKey);
}

// "あ", a page break, "い"; REPR set before the first page.
const char kTwoPages[] = ".PST REPR = 1\n\x82\xa0\n\n\x82\xa2\n";

class GameMainTest : public ::testing::Test {
protected:
    GameMainTest() : m_dir("game_main") {}
    void SetUp() override {
        ResetGameAndShell();
        platform::ClearTerminationRequest();
        platform::InstallTerminationHandlers();
        game_test::WriteDataArchives(m_dir / "game", kTwoPages);
        ProgramFolder = platform::Utf8ToUtf16(m_dir / "game/");
        SettingsFolder = platform::Utf8ToUtf16(m_dir / "settings");
        IniPath = SettingsFolder + u"/velm.ini";
        std::filesystem::create_directories(m_dir / "settings");
        UseInput(game_test::TitleClicks(300));
        g_acts.clear();
        g_texts.clear();
        m_boxes = Host().Shown().size();
    }
    void TearDown() override {
        unsetenv("VELM_INPUT");
        Host().SetAnswers("");
        platform::ClearTerminationRequest();
        ResetGameAndShell();
    }

    // Slot 5, saved at the end of page 1.
    void WriteSlotFiveAfterPageOne() {
        SlotFileContents slot;
        slot.time = LocalSlotTime();
        slot.resumePage = 1;
        std::filesystem::create_directories(m_dir / "settings/save");
        std::vector<uint8_t> file = BuildSlotFile(slot);
        WriteText(platform::Utf16ToUtf8(GetSaveSlotPath(5)), std::string(file.begin(), file.end()));
    }
    // The input script of the next start: clicks through the brand logo and the title.
    void UseInput(const std::string& script) {
        const std::string input = m_dir / "input.txt";
        WriteText(input, script);
        setenv("VELM_INPUT", input.c_str(), 1);
    }
    static platform::HeadlessMessageBoxHost& Host() { return platform::GetHeadlessMessageBoxHost(); }
    std::vector<platform::HeadlessMessageBoxHost::Entry> NewBoxes() const {
        const auto& shown = Host().Shown();
        return {shown.begin() + static_cast<std::ptrdiff_t>(m_boxes), shown.end()};
    }
    int PrologueSeen() const {
        std::string bytes = ReadText(m_dir / "settings/save00.dat");
        SystemDataContents contents;
        if (!ParseSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &contents, nullptr))
            return -1;
        return contents.pageReadSet[2047] & 1;
    }

    TempFolder m_dir;
    game_test::StoryCommandSwap m_message{SN_MESSAGE, ActingMessage};
    size_t m_boxes = 0;
};

// Each run's result is the next run's mode: the title request runs the title screen (which
// starts a new game), the load request loads slot 5 and plays on after its page, the quit
// ends the loop. "REPR" marks the prologue seen although the last run quit.
TEST_F(GameMainTest, EachRunsResultDrivesTheNextRun) {
    WriteSlotFiveAfterPageOne();

    g_acts = {Act::Title, Act::Load, Act::Quit};
    EXPECT_EQ(InitAndRunGame(), 0);
    EXPECT_EQ(g_texts, (std::vector<std::u16string>{u"あ", u"あ", u"い"}));
    EXPECT_TRUE(NewBoxes().empty());
    EXPECT_EQ(PrologueSeen(), 1);
    EXPECT_EQ(Game().Session.ScriptArchive, nullptr) << "the session's data is released";
    EXPECT_EQ(Game().Session.PartsPicture, nullptr);
}

// The title's load item and the dialog choosing slot 5: the run plays on after its page.
TEST_F(GameMainTest, ASlotChosenInTheTitlesLoadDialogIsPlayed) {
    WriteSlotFiveAfterPageOne();
    // Three clicks cut the brand logo short; the fourth, on the load item (TitleMenuPos
    // 520, 300), opens the dialog.
    UseInput(
        "2: mouse=620,416 buttons=L\n3: buttons=\n7: buttons=L\n8: buttons=\n12: buttons=L\n13: buttons=\n"
        "40: buttons=L\n41: buttons=\n");
    const std::string dialogs = m_dir / "dialogs.txt";
    WriteText(dialogs, "110: set 1021=4; press 1\n");
    setenv("VELM_DIALOGS", dialogs.c_str(), 1);
    g_acts = {Act::Quit};
    EXPECT_EQ(InitAndRunGame(), 0);
    unsetenv("VELM_DIALOGS");
    EXPECT_EQ(g_texts, std::vector<std::u16string>{u"い"});
}

// A slot that is gone when the run comes to load it: the player is told, and the title
// screen comes again (here: a new game from the first page).
TEST_F(GameMainTest, ASlotGoneBeforeItsLoadIsReportedAndTheTitleComesBack) {
    g_acts = {Act::Load, Act::Quit};
    EXPECT_EQ(InitAndRunGame(), 0);
    EXPECT_EQ(g_texts, (std::vector<std::u16string>{u"あ", u"あ"}));
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"5番のデータがありません。");
}

// F12, a close (or the menu's Exit) answered Yes, and a termination signal all end the game
// through its normal tear-down; only the close asks. The system data and then the settings
// are written.
TEST_F(GameMainTest, TheWaysAGameEndsDuringPlay) {
    struct Case {
        const char* what;
        const char* input;  // the input script, or null
        Act act;
        std::u16string question;  // the one box expected, or empty for none
    } cases[] = {
        {"F12", "100: key=F12\n", Act::Wait, u""},
        {"close answered yes", nullptr, Act::Close, u"終了してもよろしいですか？"},
        {"menu Exit answered yes", "100: menu=40000\n", Act::Wait, u"終了してもよろしいですか？"},
        {"SIGTERM", nullptr, Act::Signal, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_dir / "settings/save00.dat");
        std::filesystem::remove(m_dir / "settings/velm.ini");
        QuitRequested = 0;
        platform::ClearTerminationRequest();
        platform::InstallTerminationHandlers();
        g_acts = {c.act};
        g_texts.clear();
        m_boxes = Host().Shown().size();
        // Through the title into the story by frame 60, then the test's own input.
        UseInput(game_test::TitleClicks(60) + (c.input ? c.input : ""));
        Host().SetAnswers("yes");

        EXPECT_EQ(InitAndRunGame(), 0);
        EXPECT_TRUE(WriteSettingsBack());
        EXPECT_EQ(g_texts.size(), 1u) << "one run, ended in its first wait";
        auto boxes = NewBoxes();
        if (c.question.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.question);
            EXPECT_EQ(boxes[0].answer, platform::IDYES);
        }
        EXPECT_EQ(PrologueSeen(), 1) << "the system data was written";
        EXPECT_TRUE(std::filesystem::exists(m_dir / "settings/velm.ini"));
    }
}

}  // namespace
