// The shell headless: window, display, input and screen come up, frames run until the
// frame limit, and the screen mode is kept for the ini file.
#include "app/shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/frame.h"
#include "app/settings.h"
#include "platform/msgbox.h"
#include "sound/sound.h"

namespace {

TEST(GameShellTest, StartsStepsUntilTheFrameLimitAndShutsDown) {
    setenv("VELM_MAX_FRAMES", "4", 1);  // read when the frame count starts again
    ResetShellState();
    SkipFrame = 0;
    EndedWindowed = 0;
    {
        GameShell shell;
        ASSERT_EQ(shell.Start(), 0);
        platform::Menu& menu = shell.m_app.m_menu;
        EXPECT_TRUE(menu.IsChecked(40018));  // MessageWait 2
        EXPECT_TRUE(menu.IsChecked(40023));  // MessageSkip 3
        EXPECT_TRUE(menu.IsChecked(40009));  // SkipFrame 0: automatic
        EXPECT_EQ(shell.m_pScreen->m_nSkipReload, 1);
        for (int id : {40003, 40010, 40011}) EXPECT_TRUE(menu.IsGrayed(id)) << id;
        EXPECT_EQ(shell.m_app.m_hWnd->GetMenu(), &menu);
        EXPECT_THROW(for (;;) WaitFrame(), ExceptionHandle);  // the frame limit's quit
        EXPECT_EQ(FrameCount(), 4u);
        shell.Shutdown();
        EXPECT_EQ(EndedWindowed, 1);
        EXPECT_EQ(FrameRootGroup, nullptr);
    }
    unsetenv("VELM_MAX_FRAMES");
    ResetFrameCount();
    SkipFrame = 1;
}

// The sound comes up between the display and the input as the settings ask ("-S" keeps
// it off) and goes with the shell; "SoundFreq" picks the output rate.
TEST(GameShellTest, TheSoundStageFollowsTheSettings) {
    for (int on : {1, 0}) {
        ResetSettings();
        SoundSwitch = on;
        GameShell shell;
        ASSERT_EQ(shell.Start(), 0);
        EXPECT_EQ(IsSoundEnabled(), on);
        shell.Shutdown();
        EXPECT_EQ(IsSoundEnabled(), 0);
    }
    ResetSettings();
    const int rates[][2] = {{0, 44100}, {1, 22050}, {2, 11025}, {3, 44100}, {-1, 44100}};
    for (const auto& r : rates) EXPECT_EQ(SampleRateFor(r[0]), r[1]) << r[0];
}

// A stage that fails ends the start-up at once with one box (the window's own error),
// and the tear-down after it is safe.
TEST(GameShellTest, AFailedStageShowsOneBoxAndStopsTheStartUp) {
    ResetSettings();
    std::string bad = ::testing::TempDir() + "shell_bad_input.txt";
    {
        std::ofstream out(bad);
        out << "not an input line\n";
    }
    setenv("VELM_INPUT", bad.c_str(), 1);
    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    size_t before = host.Shown().size();
    {
        GameShell shell;
        EXPECT_EQ(shell.Start(), 1);
        EXPECT_EQ(shell.m_pDisplay, nullptr) << "no later stage ran";
        EXPECT_FALSE(shell.m_pScreen);
        shell.Shutdown();
        EXPECT_EQ(FrameRootGroup, nullptr);
    }
    unsetenv("VELM_INPUT");
    ASSERT_EQ(host.Shown().size(), before + 1);
    EXPECT_EQ(host.Shown().back().caption, u"エラー");
    EXPECT_FALSE(host.Shown().back().text.empty());
    std::remove(bad.c_str());
}

}  // namespace
