// Dialog 102, the display driver chooser: its model under the headless dialog script, and
// the shell that runs it when "--SELDRIVER" is given (VELM_DIALOGS); the menu bar chosen
// from the input script (menu=ID) as a player's click.
#include "app/display_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "app/frame.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "platform/headless/dialog_script.h"
#include "platform/msgbox.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file name of this process and test: tests run side by side.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

// A headless box host logging to a fresh file while the fixture lives.
class LoggedBoxes {
public:
    explicit LoggedBoxes(const std::string& answers) : m_path(TempPath("box_log.txt")) {
        std::remove(m_path.c_str());
        m_host.SetLogPath(m_path);
        m_host.SetAnswers(answers);
        platform::SetMessageBoxHost(&m_host);
        platform::HeadlessMessageBoxHost::SetFrame(0);
    }
    ~LoggedBoxes() { platform::SetMessageBoxHost(nullptr); }
    std::vector<std::string> Lines() const { return ReadLines(m_path); }

private:
    std::string m_path;
    platform::HeadlessMessageBoxHost m_host;
};

TEST(DriverSelectDialog, ListsTheDevicesAndAnswersTheChosenIndex) {
    DisplayDevice devices[3] = {};
    const char16_t* names[] = {u"Primary", u"Second", u"Third"};
    for (int i = 0; i < 3; ++i)
        std::char_traits<char16_t>::copy(devices[i].szDescription, names[i],
                                         std::char_traits<char16_t>::length(names[i]));
    DisplayDeviceList list{3, devices};
    struct Case {
        const char* script;
        const char* answers;
        int result;
        const char* refused;  // the refused action logged, or null
    } cases[] = {
        {"102: set 1000=2; press 1", "", 2, nullptr},
        {"102: set 1000=\"Second\"; press 1", "", 1, nullptr},
        {"102: press 1", "", 0, nullptr},  // entry 0 is selected when it opens
        {"102: set 1000=1; press 2", "", -1, nullptr},
        {"102: set 1000=1", "", -1, nullptr},  // the actions run out: cancelled
        {"102: set 1000=3; press 1", "", 0, "0\t102\trefused\tset 1000=3"},
        {"", "cancel", -1, nullptr},
        {"110: press 1", "ok", 0, nullptr},  // a line for another dialog waits
    };
    for (const Case& c : cases) {
        LoggedBoxes boxes(c.answers);
        platform::HeadlessDialogScript script;
        ASSERT_TRUE(script.Load(c.script, nullptr));
        DriverSelectDialogProc dialog(&list);
        EXPECT_EQ(script.Run(dialog), c.result) << c.script;
        EXPECT_EQ(dialog.State(IDC_DRIVER_LIST).items, (std::vector<std::u16string>{u"Primary", u"Second", u"Third"}));
        std::vector<std::string> expected;
        if (c.refused) expected.push_back(c.refused);
        expected.push_back("0\t102\tドライバの選択\t" + std::to_string(c.result));
        EXPECT_EQ(boxes.Lines(), expected) << c.script;
    }
}

// Runs the shell's start-up and frames with the environment given, and shuts it down.
class ShellRun : public ::testing::Test {
protected:
    void SetUp() override { ResetShellState(); }
    void TearDown() override {
        for (const char* name : {"VELM_DIALOGS", "VELM_INPUT", "VELM_MAX_FRAMES"}) unsetenv(name);
        ResetShellState();
    }
};

TEST_F(ShellRun, SelDriverRunsDialog102ThroughTheDialogScript) {
    struct Case {
        const char* script;
        int chosen;
    } cases[] = {{"102: set 1000=0; press 1\n", 0}, {"102: press 2\n", -1}};
    for (const Case& c : cases) {
        LoggedBoxes boxes("");
        setenv("VELM_DIALOGS", WriteFile("dialogs102.txt", c.script).c_str(), 1);
        OptionChooseDriver = 1;
        GameShell shell;
        ASSERT_EQ(shell.Start(), 0);
        EXPECT_EQ(shell.m_pDisplay->m_nChosenDevice, c.chosen);
        shell.Shutdown();
        EXPECT_EQ(boxes.Lines(), std::vector<std::string>{"0\t102\tドライバの選択\t" + std::to_string(c.chosen)});
    }
}

TEST_F(ShellRun, WithoutSelDriverNoDialogOpens) {
    LoggedBoxes boxes("");
    setenv("VELM_DIALOGS", WriteFile("dialogs102.txt", "102: press 1\n").c_str(), 1);
    GameShell shell;
    ASSERT_EQ(shell.Start(), 0);
    shell.Shutdown();
    EXPECT_TRUE(boxes.Lines().empty());
}

TEST_F(ShellRun, MenuItemsChosenFromTheInputScriptActAsClicks) {
    // 40006 (four times) is chosen; 40005 is grayed and 40013 absent without the debug
    // menu, so choosing them does nothing.
    setenv("VELM_INPUT", WriteFile("menu_input.txt", "1: menu=40006\n3: menu=40005\n4: menu=40013\n").c_str(), 1);
    setenv("VELM_MAX_FRAMES", "8", 1);
    ResetFrameCount();
    GameShell shell;
    ASSERT_EQ(shell.Start(), 0);
    shell.m_app.m_menu.Gray(40005, true);
    EXPECT_THROW(for (;;) WaitFrame(), ExceptionHandle);  // the frame limit's quit
    EXPECT_TRUE(shell.m_app.m_menu.IsChecked(40006));
    EXPECT_FALSE(shell.m_app.m_menu.IsChecked(40005));
    EXPECT_EQ(SkipFrame, 4);
    EXPECT_EQ(shell.m_pScreen->m_nSkipReload, 3);
    shell.Shutdown();
}

}  // namespace
