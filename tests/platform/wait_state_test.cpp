// What the game waits for: the state log's lines (one per change, in the form input
// scripts match), the holders that give the state before them back, and the boxes and
// dialogs the headless layer publishes itself.
#include "platform/wait_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/frames.h"
#include "platform/headless/input_headless.h"
#include "platform/headless/window_headless.h"
#include "platform/msgbox.h"

namespace {

using namespace platform;

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A state log of its own for each test; the process's publisher is left as it was found.
class WaitStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(log.c_str());
        SetWaitStateLog(log);
        PublishWaitState(WaitState{});
        std::remove(log.c_str());
    }
    void TearDown() override {
        PublishWaitState(WaitState{});
        SetWaitStateLog("");
        BeginFrame(0);
    }
    // CTest runs the tests of this fixture at the same time: a file each.
    std::string log =
        ::testing::TempDir() + "wait_state_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
};

TEST_F(WaitStateTest, LogsEachChangeOnceWithItsFrame) {
    BeginFrame(3);
    PublishWaitState(WaitState::Title({{520, 292, 768, 332}, {520, 336, 768, 376}}));
    PublishWaitState(WaitState::Title({{520, 292, 768, 332}, {520, 336, 768, 376}}));  // no change
    BeginFrame(40);
    PublishWaitState(WaitState::Title({{520, 292, 768, 332}}));  // other items: a change
    PublishWaitState(WaitState::Page(12));
    BeginFrame(41);
    PublishWaitState(WaitState::Page(12));
    PublishWaitState(WaitState::Page(13));
    PublishWaitState(WaitState::Choice({{108, 152, 692, 192}, {108, 194, 692, 234}}));
    PublishWaitState(WaitState::Dialog(110));
    PublishWaitState(WaitState{WaitKind::Box, 7, {}});  // a box has no number to print
    PublishWaitState(WaitState::Of(WaitKind::Box));
    for (WaitKind kind : {WaitKind::Backlog, WaitKind::Album, WaitKind::Replay, WaitKind::Ending, WaitKind::None})
        PublishWaitState(WaitState::Of(kind));
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{
                                  "3\ttitle 520,292,768,332 520,336,768,376",
                                  "40\ttitle 520,292,768,332",
                                  "40\tpage 12",
                                  "41\tpage 13",
                                  "41\tchoice 2 108,152,692,192 108,194,692,234",
                                  "41\tdialog 110",
                                  "41\tbox",
                                  "41\tbacklog",
                                  "41\talbum",
                                  "41\treplay",
                                  "41\tending",
                                  "41\tnone",
                              }));
}

// A wait inside a wait gives the outer one back on every way out, the outermost leaves none.
TEST_F(WaitStateTest, HoldersGiveTheStateBeforeThemBack) {
    BeginFrame(5);
    {
        WaitStateScope page(WaitState::Page(4));
        {
            WaitStateScope backlog(WaitState::Of(WaitKind::Backlog));
            EXPECT_EQ(CurrentWaitState().kind, WaitKind::Backlog);
        }
        try {
            WaitStateScope box(WaitState::Of(WaitKind::Box));
            throw std::runtime_error("the screen leaves by an exception");
        } catch (const std::runtime_error&) {}
        EXPECT_EQ(CurrentWaitState().kind, WaitKind::Page);
        EXPECT_EQ(CurrentWaitState().number, 4);
    }
    EXPECT_EQ(ReadLines(log),
              (std::vector<std::string>{"5\tpage 4", "5\tbacklog", "5\tpage 4", "5\tbox", "5\tpage 4", "5\tnone"}));
}

const DialogTemplate& OkTemplate() {
    static const DialogTemplate t{110,
                                  u"保存",
                                  100,
                                  40,
                                  u"ＭＳ Ｐゴシック",
                                  9,
                                  {{DialogControlKind::PushButton, IDOK, u"OK", 60, 20, 30, 14, DS_DEFAULT}}};
    return t;
}

// OK asks a question first, as the save dialog asks before it overwrites.
class AskingDialog : public DialogModel {
public:
    AskingDialog() : DialogModel(OkTemplate()) {}
    void OnCommand(int id, int) override {
        if (id == IDOK) ShowMessageBox(nullptr, u"確認", u"上書きしますか？", MB_YESNO);
        EndDialog(id);
    }
};

TEST_F(WaitStateTest, BoxesAndDialogsOfTheHeadlessLayerArePublished) {
    HeadlessMessageBoxHost host;
    SetMessageBoxHost(&host);
    HeadlessWindow window(800, 600, std::make_unique<HeadlessInputSource>());
    std::string error;
    ASSERT_TRUE(window.DialogScript().Load("110: press 1\n", &error)) << error;
    BeginFrame(9);
    {
        WaitStateScope page(WaitState::Page(2));
        AskingDialog dialog;
        EXPECT_EQ(window.RunDialog(dialog), IDOK);
        ShowMessageBox(nullptr, u"c", u"t", MB_OK);
    }
    SetMessageBoxHost(nullptr);
    UseVirtualClock(false);
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"9\tpage 2", "9\tdialog 110", "9\tbox", "9\tdialog 110",
                                                        "9\tpage 2", "9\tbox", "9\tpage 2", "9\tnone"}));
}

// With no log and no script that waits, nothing is kept, written or heard.
TEST_F(WaitStateTest, NothingIsWantedWithoutALogOrAScriptThatWaits) {
    SetWaitStateLog("");
    EXPECT_FALSE(WaitStateWanted());
    {
        HeadlessInputSource frames;
        ASSERT_TRUE(frames.LoadScript("0: key=Return\n+5: key=\n", nullptr));
        EXPECT_FALSE(WaitStateWanted());
        WaitStateScope page(WaitState::Page(1));
        EXPECT_EQ(CurrentWaitState().kind, WaitKind::None);
        {
            HeadlessInputSource waits;
            ASSERT_TRUE(waits.LoadScript("when page 1: key=Return\n", nullptr));
            EXPECT_TRUE(WaitStateWanted());
            ASSERT_TRUE(waits.LoadScript("0: key=Return\n", nullptr));  // no longer waits
            EXPECT_FALSE(WaitStateWanted());
            ASSERT_TRUE(waits.LoadScript("when page 1: key=Return\n", nullptr));
        }
        EXPECT_FALSE(WaitStateWanted());  // the source went, and its listening with it
    }
    EXPECT_FALSE(std::ifstream(log).good());
}

}  // namespace
