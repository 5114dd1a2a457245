// The frame step, the waits and the application window, run headless: the window's
// queue, the scripted input and the virtual clock drive every frame.
#include "app/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_commands.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/speed.h"
#include "app/winapp.h"
#include "dxdraw/display.h"
#include "dxdraw/view.h"
#include "lib/act.h"
#include "platform/clock.h"
#include "platform/headless/input_headless.h"
#include "platform/headless/window_headless.h"
#include "platform/msgbox.h"
#include "platform/wait_state.h"

namespace {

// Fixture for the frame tests: a window made with the debug option on, scripted input taken from
// that window, and a frame count at 0. Frames are numbered from 0, so a test that ends on input
// scripted for frame 10 sees FrameCount() at 11.
class FrameTest : public ::testing::Test {
protected:
    // The environment's frame limit is cleared first, so a value inherited from the shell cannot
    // end a test early. The window must exist before the input is set up, because the script
    // source belongs to it. The ASSERTs stop the set-up as soon as either cast gives null, before
    // the pointer is used.
    void SetUp() override {
        unsetenv("VELM_MAX_FRAMES");
        ResetShellState();
        InitACT();
        std::string error;
        ASSERT_TRUE(app.CreateMainWindow(true, &error)) << error;
        window = dynamic_cast<platform::HeadlessWindow*>(app.m_hWnd);
        ASSERT_NE(window, nullptr);
        script = dynamic_cast<platform::HeadlessInputSource*>(window->Input());
        ASSERT_NE(script, nullptr);
        InputConfig config;
        config.Init();
        config.m_pSource = window->Input();
        ASSERT_EQ(InputInit(&config), 1);
        host.SetAnswers("");
        // The box host is shared by the whole process and its list still holds the boxes of
        // earlier tests. The size taken here is where this test's own boxes begin, and NewBoxes
        // relies on it.
        shownBefore = host.Shown().size();
    }
    // The skip pointers and the root group may point at locals of the test body that has just
    // returned. They are cleared so that the next test's first frame does not write or draw
    // through them.
    void TearDown() override {
        InputShutdown();
        ReleaseAllACT();
        ScreenSkipReload = ScreenSkipCounter = nullptr;
        FrameRootGroup = nullptr;
    }
    // Line numbers in the text are absolute frame numbers, not offsets from the moment of loading.
    // A test that loads a second script in frame 11 therefore writes "14:" for input three frames
    // later. A key or button list stays in force until a later line names it again.
    void Script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(script->LoadScript(text, &error)) << error;
    }
    // Steps frames until the quit error; returns its line (0 when n frames passed).
    int StepUntilQuit(int n) {
        // The line in the quit error tells which route ended the game: kQuitLineKey for the quit
        // key or the frame limit, kQuitLinePump for a confirmed close. An exception that is not an
        // ExceptionHandle passes through and fails the test.
        try {
            for (int i = 0; i < n; ++i) WaitFrame();
        } catch (const ExceptionHandle& e) {
            EXPECT_TRUE(IsQuietError(e));
            EXPECT_EQ(std::u16string(e.Message), u"Quit");
            EXPECT_EQ(std::u16string(e.Source), u"main");
            return e.Line;
        }
        return 0;
    }
    // The code of the ScriptException the next frame throws, or -1.
    int NextFrameException() {
        // Steps exactly one frame, so a test can count frames by counting calls. The quit error is
        // not expected here and is not turned into a code.
        try {
            WaitFrame();
        } catch (const ScriptException& e) {
            return e.code;
        }
        return -1;
    }
    std::vector<platform::HeadlessMessageBoxHost::Entry> NewBoxes() {
        auto& all = host.Shown();
        return {all.begin() + static_cast<ptrdiff_t>(shownBefore), all.end()};
    }

    WinApp app;
    platform::HeadlessWindow* window = nullptr;
    platform::HeadlessInputSource* script = nullptr;
    platform::HeadlessMessageBoxHost& host = platform::GetHeadlessMessageBoxHost();
    size_t shownBefore = 0;
};

// F12 is down in frame 5, the sixth step, and that step throws before it is counted. Frames 0 to 4
// are complete, which gives a count of 5 and 5 x 16 = 80 ms on the virtual clock. The 100 is only
// a bound that keeps a failing test from looping.
TEST_F(FrameTest, StepsFramesUntilScriptedQuitKey) {
    Script("5: key=F12\n");
    uint32_t start = platform::TimeGetTime();
    EXPECT_EQ(StepUntilQuit(100), kQuitLineKey);
    EXPECT_EQ(FrameCount(), 5u);
    EXPECT_EQ(window->FramesEnded(), 5u);
    EXPECT_EQ(platform::TimeGetTime() - start, 5u * 16u);
}

TEST_F(FrameTest, MaxFramesActsAsTheQuitKey) {
    setenv("VELM_MAX_FRAMES", "7", 1);
    // The variable is set after SetUp has cleared it and before this reset, so the count to 7
    // starts with the limit in place.
    ResetFrameCount();
    EXPECT_EQ(StepUntilQuit(100), kQuitLineKey);
    EXPECT_EQ(FrameCount(), 7u);
    unsetenv("VELM_MAX_FRAMES");
}

// The answers are used up one per box, in order. After "no" three more frames pass and no quit is
// requested. After "yes" the quit leaves from the message pump, so the title command queued behind
// the close is not handled and no menu request stays pending.
TEST_F(FrameTest, CloseAnsweredNoThenYes) {
    host.SetAnswers("no,yes");
    window->PostMessage(platform::WM_CLOSE, 0, 0);
    EXPECT_EQ(StepUntilQuit(3), 0);
    EXPECT_EQ(QuitRequested, 0);
    window->PostMessage(platform::WM_CLOSE, 0, 0);
    window->PostMessage(platform::WM_COMMAND, ID_TITLE, 0);  // never reached
    EXPECT_EQ(StepUntilQuit(3), kQuitLinePump);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(PendingMenuRequest, MR_NONE);
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"終了");
    EXPECT_EQ(boxes[0].text, u"終了してもよろしいですか？");
    EXPECT_EQ(boxes[0].answer, platform::IDNO);
    EXPECT_EQ(boxes[1].answer, platform::IDYES);
}

TEST_F(FrameTest, MenuRequestsBecomeOneScriptException) {
    struct Case {
        std::vector<int> commands;
        const char* answers;
        int expected;
    } cases[] = {
        {{ID_TITLE}, "", SX_TITLE},
        {{ID_GOBACK}, "yes", SX_GOBACK},
        {{ID_GOBACK}, "no", -1},
        {{ID_LOAD}, "", -1},                        // the load dialog was cancelled
        {{ID_TITLE, ID_GOBACK}, "yes", SX_GOBACK},  // the later request wins
        {{ID_F10, 40015, 40016, 40026}, "", -1},
    };
    for (const Case& c : cases) {
        host.SetAnswers(c.answers);
        // All the commands of a case are posted before the one step that handles them, which is
        // how two requests meet in the same frame. The second step then shows that the request was
        // cleared when it was thrown.
        for (int id : c.commands) window->PostMessage(platform::WM_COMMAND, static_cast<uintptr_t>(id), 0);
        EXPECT_EQ(NextFrameException(), c.expected) << c.commands[0];
        EXPECT_EQ(PendingMenuRequest, MR_NONE);
        EXPECT_EQ(NextFrameException(), -1) << "thrown once";
    }
    // A request left by a command is consumed by the next step, not the current one.
    PendingMenuRequest = MR_LOAD;
    EXPECT_EQ(NextFrameException(), SX_LOAD);
}

// The frame step runs the task levels in a fixed order around the view tree's update and
// draw: swapping two stages or dropping one changes what every task sees.
TEST_F(FrameTest, TaskLevelsRunInOrderAroundUpdateAndDraw) {
    // Static because the task callback is a lambda without captures and LogRoot is a local class,
    // and neither can use an automatic variable of the test. A static outlives the test body, so
    // it is cleared before use in case the test is repeated in one process.
    static std::vector<std::string> steps;
    steps.clear();
    struct LogRoot : ssView {
        int Update() override {
            steps.push_back("update");
            return 0;
        }
        void Draw(DrawContext*) override { steps.push_back("draw"); }
    } root;
    // Needs one name per level: with fewer names the remaining pointers would be null, and the
    // callback builds a string from them.
    static const char* const kLevels[ACT_LEVEL_COUNT] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                         "8", "9", "10", "11", "12", "13", "14", "15"};
    for (int level = 0; level < ACT_LEVEL_COUNT; ++level) {
        ACT* task = MakeACT(
            [](ACT* node, unsigned message, ACT*, void*) {
                // A task receives other messages in a frame too, such as ACTM_RUN_END. Logging
                // only the beginning gives one entry per level.
                if (message == ACTM_RUN_BEGIN)
                    steps.push_back(std::string("level ") + static_cast<const char*>(node->m_pData));
                return 0;
            },
            const_cast<char*>(kLevels[level]));
        AttachACT(level, task);
    }
    FrameRootGroup = &root;
    WaitFrame();
    FrameRootGroup = nullptr;
    // Levels 0 and 1 run before the update, level 2 between update and draw, and levels 3 to 15
    // after the draw: 16 levels and 2 view steps make 18 entries.
    const std::vector<std::string> expected = {"level 0",  "level 1",  "update",   "level 2",  "draw",     "level 3",
                                               "level 4",  "level 5",  "level 6",  "level 7",  "level 8",  "level 9",
                                               "level 10", "level 11", "level 12", "level 13", "level 14", "level 15"};
    EXPECT_EQ(steps, expected);
}

// The menu reaches the game through the commands it installed; without any, every
// dialog is cancelled and nothing is pending.
TEST_F(FrameTest, MenuCommandsReachTheInstalledGame) {
    // Stands in for the game and logs each call. The answer field is what the save and load dialog
    // returns: -1 for cancelled, otherwise the chosen slot.
    struct Recorder final : IGameCommands {
        int answer = -1;
        int pending = -1;
        std::vector<std::string> calls;
        int ShowSaveLoadDialog(int mode) override {
            calls.push_back(mode == 0 ? "save" : "load");
            return answer;
        }
        void ShowNotice(const char16_t*, uint32_t ms) override { calls.push_back("notice " + std::to_string(ms)); }
        void SetPendingLoadSlot(int slot) override { pending = slot; }
        int GetPendingLoadSlot() override { return pending; }
        void ShowDebugWindow() override { calls.push_back("debug"); }
        void ShowFlagDialog() override { calls.push_back("flags"); }
        void ShowSoundSettings() override { calls.push_back("sound"); }
        void ShowSystemSettings() override { calls.push_back("system"); }
        void ShowNameDialog() override { calls.push_back("name"); }
        void ShowManual() override { calls.push_back("manual"); }
    };
    EXPECT_EQ(GameCommands().ShowSaveLoadDialog(1), -1);
    EXPECT_EQ(GameCommands().GetPendingLoadSlot(), -1);

    Recorder game;
    // Installing returns the commands that were installed before, and null here shows that no
    // earlier test left its own behind.
    ASSERT_EQ(InstallGameCommands(&game), nullptr);
    // Posts the command and steps one frame. The pump handles it in that same frame, so a load
    // that is accepted already throws from this step.
    auto command = [&](int id) {
        window->PostMessage(platform::WM_COMMAND, static_cast<uintptr_t>(id), 0);
        return NextFrameException();
    };
    EXPECT_EQ(command(ID_SAVE), -1) << "cancelled: no notice";
    EXPECT_EQ(command(ID_LOAD), -1) << "cancelled: nothing pending";
    EXPECT_EQ(game.pending, -1);
    // With slot 7 chosen, saving shows a notice for 2000 ms and throws nothing, while loading
    // stores 7 as the pending slot and throws SX_LOAD. The two cancelled calls before this did
    // neither, so the log holds a single notice.
    game.answer = 7;
    EXPECT_EQ(command(ID_SAVE), -1);
    EXPECT_EQ(command(ID_LOAD), SX_LOAD);
    EXPECT_EQ(game.pending, 7);
    for (int id : {ID_DEBUG_VARIABLES, ID_FLAGS, ID_SOUND_SETTINGS, ID_SYSTEM_SETTINGS, ID_NAME, ID_MANUAL})
        EXPECT_EQ(command(id), -1) << id;
    EXPECT_EQ(game.calls, (std::vector<std::string>{"save", "load", "save", "notice 2000", "load", "debug", "flags",
                                                    "sound", "system", "name", "manual"}));
    // The recorder is a local, so it must be uninstalled before the test returns. The last check
    // shows that the default answers are back.
    EXPECT_EQ(InstallGameCommands(nullptr), &game);
    EXPECT_EQ(GameCommands().GetPendingLoadSlot(), -1);
}

TEST_F(FrameTest, Accelerators) {
    Display display;
    ASSERT_EQ(display.Init(window, 800, 600, 24, 0, nullptr, 0), 0);
    app.m_pDisplay = &display;
    host.SetAnswers("yes");
    Script("1: key=F10\n2: key=\n3: key=\"Left Alt\",Return\n4: key=\n6: key=\"Left Ctrl\",Z\n");
    // Runs frames 0 to 4. A key read in one frame reaches the accelerators in the pump of the
    // next, so Alt+Enter from frame 3 switches the screen in frame 4, the last step of this loop.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(NextFrameException(), -1) << i;
    // Alt+Enter: full screen without the menu bar.
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_EQ(display.m_bWindowed, 0);
    EXPECT_EQ(window->GetMenu(), nullptr);
    EXPECT_TRUE(NewBoxes().empty()) << "F10 does nothing";
    EXPECT_EQ(NextFrameException(), -1);  // frame 5
    EXPECT_EQ(NextFrameException(), -1);  // frame 6 reads Ctrl+Z; the pump of frame 7 sees it
    EXPECT_EQ(NextFrameException(), SX_GOBACK);
    auto boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"確認");
    EXPECT_EQ(boxes[0].text, u"シナリオを少し戻ります。よろしいですか？");
    // Held keys do not repeat the accelerator.
    EXPECT_EQ(NextFrameException(), -1);
    // Alt+Enter again: back to a window with the menu bar.
    window->PostMessage(platform::WM_COMMAND, ID_TOGGLE_SCREEN, 0);
    WaitFrame();
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(window->GetMenu(), &app.m_menu);
    app.m_pDisplay = nullptr;
}

TEST_F(FrameTest, StandsStillWhileInactive) {
    int tasksRun = 0;
    ACT* task = MakeACT(
        [](ACT* act, unsigned msg, ACT*, void*) -> int {
            if (msg == ACTM_RUN_END) ++*static_cast<int*>(act->m_pData);
            return 0;
        },
        &tasksRun);
    AttachACT(3, task);
    WaitFrame();
    ASSERT_EQ(tasksRun, 1);
    int waits = 0;
    uint32_t before = platform::TimeGetTime();
    // The hook runs while the window is inactive, and it is also what ends the wait: its third
    // call makes the window active again. Without that, WaitFrame would not return. The frame then
    // runs normally, which takes tasksRun from 1 to 2.
    window->SetIdleHook([&] {
        // While inactive nothing of the game advances.
        EXPECT_EQ(AppActive, 0);
        EXPECT_EQ(tasksRun, 1);
        EXPECT_EQ(platform::TimeGetTime(), before);
        if (++waits == 3) window->SetActive(true);
    });
    window->SetActive(false);
    WaitFrame();
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(AppActive, 1);
    EXPECT_EQ(tasksRun, 2);
    // The hook refers to locals of this test, while the window belongs to the fixture and outlives
    // them.
    window->SetIdleHook(nullptr);
}

TEST_F(FrameTest, WaitTimeOrInputEndsOnTimeAndOnInput) {
    uint32_t start = platform::TimeGetTime();
    EXPECT_EQ(WaitTimeOrInput(100, 1), 0u);
    EXPECT_EQ(FrameCount(), 7u);  // 7 x 16 ms reach 100 ms
    EXPECT_GE(platform::TimeGetTime() - start, 100u);

    Script("9: key=Z\n10: buttons=L\n");
    // The Z in frame 9 neither ends the wait nor enters the pressed word. The left button in frame
    // 10 does both, hence a count of 11.
    EXPECT_EQ(WaitTimeOrInput(1000, 1) & IN_MOUSE_L, IN_MOUSE_L);
    EXPECT_EQ(FrameCount(), 11u);
    EXPECT_EQ(InputState.m_uPressed, IN_MOUSE_L);
    // Holding the skip keys ends mode 2.
    Script("14: key=\"Left Shift\"\n");
    EXPECT_EQ(WaitTimeOrInput(1000, 2) & IN_SHIFT_L, IN_SHIFT_L);
    EXPECT_EQ(FrameCount(), 15u);
}

TEST_F(FrameTest, WaitFramesOrInputModes) {
    EXPECT_EQ(WaitFramesOrInput(30, 1), 0u);
    EXPECT_EQ(FrameCount(), 30u);
    // Mode 1 until input: returns on the click only after its release, with every flag
    // pressed during the wait in the pressed word.
    Script("32: key=Up\n33: key=\n34: buttons=L\n37: buttons=\n");
    // A frame count of 0 means no limit. Up in frame 32 is collected but does not end the wait.
    // The button goes down in frame 34 and the wait returns once frame 37 releases it, so the
    // count is 38.
    EXPECT_EQ(WaitFramesOrInput(0, 1) & IN_MOUSE_L, IN_MOUSE_L);
    EXPECT_EQ(FrameCount(), 38u);
    EXPECT_EQ(InputState.m_uPressed, IN_UP | IN_MOUSE_L);
    // Mode 2 ignores Enter, Esc and the left button and ends on the right one.
    Script("40: key=Return\n41: key=Escape buttons=L\n42: key= buttons=\n44: buttons=R\n");
    // Unlike mode 1, this returns in the frame of the press: the right button goes down in frame
    // 44 and is not released in the script, yet the count is 45.
    EXPECT_EQ(WaitFramesOrInput(0, 2) & IN_MOUSE_R, IN_MOUSE_R);
    EXPECT_EQ(FrameCount(), 45u);
    EXPECT_EQ(InputState.m_uPressed, IN_OK | IN_CANCEL | IN_MOUSE_L | IN_MOUSE_R);
}

TEST_F(FrameTest, WaitClickAndReleaseWaitsUntilNothingIsHeld) {
    // The button is released in frame 4, but Up stays down until frame 6, so the wait lasts
    // through frame 6. The result still names only the click that started it.
    Script("2: buttons=L\n3: buttons=L key=Up\n4: buttons=\n6: key=\n");
    EXPECT_EQ(WaitClickAndRelease(), IN_MOUSE_L);
    EXPECT_EQ(FrameCount(), 7u);
}

// A wait publishes its state between two frames: the log names the frame just drawn, and a
// "when" line's input arrives from the next frame on (plus its offset), in time for the wait.
TEST_F(FrameTest, AWhenLineAnswersTheWaitFromTheFrameAfterItsLogLine) {
    std::string log = ::testing::TempDir() + "frame_test_state_log.txt";
    std::remove(log.c_str());
    platform::SetWaitStateLog(log);
    Script("when page 3 +2: key=Return\n+1: key=\n");
    EXPECT_EQ(WaitFramesOrInput(5, 1), 0u);
    {
        // The scope publishes the wait when it is made and "none" when it ends. The inner braces
        // end it before the log is closed below, otherwise the second line would be missing.
        // Frames 0 to 4 are drawn by then, so Return comes in frame 5 + 2 = 7.
        platform::WaitStateScope wait(platform::WaitState::Page(3));
        EXPECT_EQ(WaitFramesOrInput(0, 1) & IN_OK, IN_OK);
    }
    platform::SetWaitStateLog("");
    EXPECT_EQ(FrameCount(), 9u);  // Return in frame 7, released in frame 8
    std::ifstream in(log);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "4\tpage 3");
    EXPECT_EQ(second, "8\tnone");
}

TEST_F(FrameTest, MenuChecksAndSettingsAfterCommands) {
    // 5 is none of the values expected below, so an untouched word cannot pass for a written one.
    int reload = 5, counter = 5;
    // Before the screen exists only the radio check moves.
    window->PostMessage(platform::WM_COMMAND, ID_SKIP_8, 0);
    WaitFrame();
    EXPECT_TRUE(app.m_menu.IsChecked(ID_SKIP_8));
    EXPECT_EQ(SkipFrame, 1);
    ScreenSkipReload = &reload;
    ScreenSkipCounter = &counter;
    struct Case {
        int id;
        // The words hold the number of frames skipped between draws, one less than SkipFrame:
        // 40006 draws every fourth frame and writes 3. The last item, 40009, sets SkipFrame to 0,
        // the automatic mode, and both words to 0.
        int words, skipFrame;
    } skips[] = {{40004, 0, 1}, {40005, 1, 2}, {40006, 3, 4}, {40007, 7, 8}, {40008, 15, 16}, {40009, 0, 0}};
    for (const Case& c : skips) {
        window->PostMessage(platform::WM_COMMAND, static_cast<uintptr_t>(c.id), 0);
        WaitFrame();
        for (int id = 40004; id <= 40009; ++id) EXPECT_EQ(app.m_menu.IsChecked(id), id == c.id) << c.id;
        EXPECT_EQ(reload, c.words);
        EXPECT_EQ(counter, c.words);
        EXPECT_EQ(SkipFrame, c.skipFrame);
    }
    struct Speed {
        int id;
        // The indexes run against the identifiers: 40020 - id for the message speeds and 40026 -
        // id for 40022 to 40025. 40021 breaks the pattern with 0 and stands last, so that the
        // check left by 40025 can be tested after the loop.
        int index;
    } messages[] = {{40017, 3}, {40018, 2}, {40019, 1}, {40020, 0}},
      autos[] = {{40022, 4}, {40023, 3}, {40024, 2}, {40025, 1}, {40021, 0}};
    for (const Speed& s : messages) {
        window->PostMessage(platform::WM_COMMAND, static_cast<uintptr_t>(s.id), 0);
        WaitFrame();
        EXPECT_TRUE(app.m_menu.IsChecked(s.id));
        EXPECT_EQ(GetMessageSpeedIndex(), s.index);
    }
    for (const Speed& s : autos) {
        window->PostMessage(platform::WM_COMMAND, static_cast<uintptr_t>(s.id), 0);
        WaitFrame();
        EXPECT_EQ(GetAutoWaitIndex(), s.index) << s.id;
    }
    // 40021 has no item: the check stays where it was.
    EXPECT_TRUE(app.m_menu.IsChecked(40022 + 3));
    // Every item of the menu, and the gray state.
    for (int id : {40000, 40003, 40010, 40011, 40013, 40027, 40028, 40029, 40030})
        EXPECT_NE(app.m_menu.Find(id), nullptr) << id;
    for (int id : {40001, 40002, 40012, 40014, 40015, 40016, 40021, 40026})
        EXPECT_EQ(app.m_menu.Find(id), nullptr) << id;
    EXPECT_TRUE(app.m_menu.Gray(ID_GOBACK, true) == false);
    app.m_menu.Gray(ID_SAVE, true);
    EXPECT_TRUE(app.m_menu.IsGrayed(ID_SAVE));
}

TEST_F(FrameTest, AutomaticFrameSkipMeasuresTheDraw) {
    struct SlowView : ssView {
        // Only the draw costs extra time here. 40 ms covers two whole frames of 16 ms, which
        // matches the expected reload of 2.
        void Draw(DrawContext*) override { platform::AdvanceVirtualClock(40); }
    } view;
    int reload = 0, counter = 0;
    ScreenSkipReload = &reload;
    ScreenSkipCounter = &counter;
    FrameRootGroup = &view;
    SkipFrame = 0;
    WaitFrame();
    EXPECT_EQ(reload, 2);
    EXPECT_EQ(counter, 2);
    // A frame that did not draw (counter not at its reload) measures nothing.
    counter = 1;
    WaitFrame();
    EXPECT_EQ(reload, 2);
    SkipFrame = 1;
}

// Runs without the fixture because it only looks at the menu and the window class. The false
// leaves the debug option off, whereas the fixture passes true and finds the debug items.
TEST(WinAppTest, DebugPopupOnlyWithTheDebugOption) {
    WinApp app;
    std::string error;
    ASSERT_TRUE(app.CreateMainWindow(false, &error)) << error;
    EXPECT_EQ(app.m_menu.popups.size(), 2u);
    EXPECT_EQ(app.m_menu.Find(ID_DEBUG_VARIABLES), nullptr);
    EXPECT_EQ(FindWindowClass(u"VELM")->style, static_cast<uint32_t>(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
}

}  // namespace
