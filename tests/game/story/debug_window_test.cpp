// The debug tools: the page information in its display forms, the variable buttons with
// their boxes and the create question, the lists (names of any length, sorted), the jump
// to a missing, a present and a misplaced label, and the flag dialog's remembered number;
// the models directly, and the debug window and flag dialog through the dialog script as
// the debug menu opens them.
#include "game/story/debug_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/winapp.h"
#include "game/program/game_commands.h"
#include "game/state/game_state.h"
#include "game/story/script_app.h"
#include "platform/headless/window_headless.h"
#include "platform/msgbox.h"
#include "script/variables.h"
#include "tests/game/extras_fixture.h"

namespace {

// A first page, "GOOD" behind a page break, "BAD" right after a text line.
const char kScenario[] = "あ\n\n.LAB GOOD\nい\n.LAB BAD\nう\n";

// Each test gets a freshly compiled scenario as the running script and a message box host that
// records what was shown. The dialogs work on program-wide state (the running script, the live
// variables, the remembered flag number), so SetUp puts all of it into a known form and no test
// may rely on what another left.
class DebugWindowTest : public mess_fixture::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        boxes.SetAnswers("");
        platform::SetMessageBoxHost(&boxes);
        LiveVariables().Clear();
        const std::vector<uint8_t> script = extras_fixture::Sjis(kScenario);
        group.CompileScript(reinterpret_cast<const char*>(script.data()), script.size(), u"test.txt");
        // The group is compiled but never run, so the current node is set by hand; the page
        // information reads its line from there.
        group.m_pCurrentNode = group.GetHead();
        Game().Run.RunningScript = &group;
        DebugFlagNumber = 0;
    }
    void TearDown() override {
        // The running script and the box host are members of this fixture, so the global pointers
        // to them go before the members do.
        Game().Run.RunningScript = nullptr;
        LiveVariables().Clear();
        platform::SetMessageBoxHost(nullptr);
        HeadlessStage::TearDown();
    }
    // Joins caption and text with a bar, so that one vector comparison covers the wording, the
    // order and the number of the boxes.
    std::vector<std::u16string> BoxTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.caption + u"|" + box.text);
        return texts;
    }

    platform::HeadlessMessageBoxHost boxes;
    ScriptStateGroup_App group;
};

TEST_F(DebugWindowTest, PageInformationInItsDisplayForms) {
    struct Case {
        uint8_t grp;
        const char16_t* grpName;
        uint8_t se1, se2;
        const char16_t *grpText, *chrText, *s1, *s2;
    };
    // Kinds 0 and 1 read as Black and White without a name, kind 2 shows its name as GRP, kind 3
    // as CHR with GRP dashed. For the effects only kind 2 is listed, with the loop mark: a kind of
    // 1 reads as dashes just like 0.
    const Case cases[] = {
        {0, u"", 2, 1, u"Black", u"-----", u"S01 (Loop)", u"-----"},
        {1, u"", 0, 2, u"White", u"-----", u"-----", u"S02 (Loop)"},
        {2, u"BGA0000", 1, 0, u"BGA0000", u"-----", u"-----", u"-----"},
        {3, u"a010000", 0, 0, u"-----", u"a010000", u"-----", u"-----"},
    };
    for (const Case& c : cases) {
        SetSceneBlock(&Game().SceneBlocks[SceneGrp], c.grp, c.grpName);
        // The effects have a name in each row, so the dashes can only come from the kind.
        SetSceneBlock(&Game().SceneBlocks[SceneSe1], c.se1, u"S01");
        SetSceneBlock(&Game().SceneBlocks[SceneSe2], c.se2, u"S02");
        const DebugPageInfo info = ReadDebugPageInfo(group);
        EXPECT_EQ(info.grp, c.grpText) << int(c.grp);
        EXPECT_EQ(info.chr, c.chrText) << int(c.grp);
        EXPECT_EQ(info.s1, c.s1) << int(c.grp);
        EXPECT_EQ(info.s2, c.s2) << int(c.grp);
    }
    SetSceneBlock(&Game().SceneBlocks[SceneChl], 0, u"H010000");
    SetSceneBlock(&Game().SceneBlocks[SceneBgm], 1, u"BGM01");
    group.m_pCurrentNode->m_nLine = 57;
    DebugWindowProc dialog(&group);
    dialog.OnInit();
    EXPECT_EQ(dialog.State(IDC_PAGE_LINE).text, u"56") << "the node's line minus 1";
    EXPECT_EQ(dialog.State(IDC_PAGE_CHL).text, u"-----");
    EXPECT_EQ(dialog.State(IDC_PAGE_WAV).text, u"BGM01");
    // The GRP block still holds the table's last row, kind 3 with a010000.
    EXPECT_EQ(dialog.State(IDC_PAGE_CHR).text, u"a010000");
}

TEST_F(DebugWindowTest, VariableButtonsAndTheirBoxes) {
    LiveVariables().Set(u"FOO", 7);
    DebugWindowProc dialog(&group);
    dialog.OnInit();
    // A failed ASSERT_TRUE in here leaves only the lambda, not the test.
    auto press = [&](int id) { ASSERT_TRUE(dialog.PlayerPress(id)); };

    press(IDC_VAR_SHOW);  // no name
    dialog.PlayerSetText(IDC_VAR_VALUE, u"3");
    dialog.PlayerSetText(IDC_VAR_NAME, u"NONE");
    press(IDC_VAR_SHOW);  // a variable that does not exist: the edit is left
    EXPECT_EQ(dialog.State(IDC_VAR_VALUE).text, u"3");
    // The lookup ignores case: foo finds FOO.
    dialog.PlayerSetText(IDC_VAR_NAME, u"foo");
    press(IDC_VAR_SHOW);
    EXPECT_EQ(dialog.State(IDC_VAR_VALUE).text, u"7");

    dialog.PlayerSetText(IDC_VAR_VALUE, u"");
    press(IDC_VAR_SET);  // no value
    // Above even the unsigned 32-bit maximum of 4294967295, so FOO keeps its 7 instead of a
    // cut-off value.
    dialog.PlayerSetText(IDC_VAR_VALUE, u"99999999999");
    press(IDC_VAR_SET);  // past 32 bits: refused
    EXPECT_EQ(LiveVariables().Find(0, u"FOO")->m_nValue, 7);

    // Used up in order: no for the first question, yes for the second, ok for the box that
    // confirms the change.
    boxes.SetAnswers("no,yes,ok");
    dialog.PlayerSetText(IDC_VAR_NAME, u"NEW");
    dialog.PlayerSetText(IDC_VAR_VALUE, u"42");
    press(IDC_VAR_SET);  // asked, No: nothing made
    EXPECT_EQ(LiveVariables().Find(0, u"NEW"), nullptr);
    press(IDC_VAR_SET);  // asked, Yes: made with the value
    ASSERT_NE(LiveVariables().Find(0, u"NEW"), nullptr);
    EXPECT_EQ(LiveVariables().Find(0, u"NEW")->m_nValue, 42);
    EXPECT_FALSE(dialog.Ended());

    const std::u16string question = u"エラー|変数がありません。新たに現在の数値で追加しますか？";
    // Showing FOO succeeded without a box, so it has no entry between the missing variable and the
    // missing value.
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"エラー|変数名を入力してください", u"エラー|変数がありません",
                                                       u"エラー|数値を入力してください", u"エラー|数値が大きすぎます",
                                                       question, question, u"変数|変更しました"}));
}

TEST_F(DebugWindowTest, JumpToAMissingAMisplacedAndAPresentLabel) {
    struct Case {
        const char16_t* label;
        const char16_t* box;  // null: none
        bool ends;
    };
    // GOOD may be jumped to because an empty line, the page break, stands before it; BAD follows a
    // text line directly. The last row also shows that the label is matched without regard to
    // case.
    const Case cases[] = {
        {u"", u"ラベル名を入力してください", false},
        {u"NOWHERE", u"指定したラベルがありません", false},
        {u"BAD", u"ラベルの直前にページ区切りがありません", false},
        {u"good", nullptr, true},
    };
    for (const Case& c : cases) {
        boxes = platform::HeadlessMessageBoxHost();
        platform::SetMessageBoxHost(&boxes);
        group.DebugJumpPending = 0;
        DebugWindowProc dialog(&group);
        dialog.OnInit();
        dialog.PlayerSetText(IDC_LABEL, c.label);
        ASSERT_TRUE(dialog.PlayerPress(IDC_JUMP));
        EXPECT_EQ(dialog.Ended(), c.ends);
        // A jump that is accepted is left in the group as a flag and the label as typed, and the
        // dialog ends with 0; a refused one keeps the dialog open and the flag at 0.
        EXPECT_EQ(group.DebugJumpPending, c.ends ? 1 : 0);
        if (c.box) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_NE(boxes.Shown()[0].text.find(c.box), std::u16string::npos);
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_EQ(dialog.Result(), 0);
            EXPECT_EQ(std::u16string(group.DebugJumpLabel), u"good");
        }
    }
}

TEST_F(DebugWindowTest, ListsHoldWholeLinesInSortedOrder) {
    const std::u16string longName(1023, u'Z');
    LiveVariables().Set(u"B", 1);
    LiveVariables().Set(u"ALPHA", -5);
    LiveVariables().Set(longName.c_str(), 2);
    VariableListDialogProc variables(&group);
    variables.OnInit();
    EXPECT_EQ(variables.Caption(), u"変数一覧");
    // Names are padded on the left to eight columns, B with seven spaces and ALPHA with three, and
    // the order is that of the whole lines. A space sorts before a letter, so B comes ahead of
    // ALPHA. The 1023-character name is wider than the column and stays uncut.
    EXPECT_EQ(variables.State(IDC_DEBUG_LINES).items,
              (std::vector<std::u16string>{u"       B : 1", u"   ALPHA : -5", longName + u" : 2"}));

    Game().SystemData.SceneFlagNames = {u"SCENE2", u"SCENE1"};
    SceneFlagListDialogProc flags(&group);
    flags.OnInit();
    EXPECT_EQ(flags.Caption(), u"シーン再生フラグ一覧");
    EXPECT_EQ(flags.State(IDC_DEBUG_LINES).items, (std::vector<std::u16string>{u"SCENE1", u"SCENE2"}));
    ASSERT_TRUE(flags.PlayerPress(platform::IDOK));
    EXPECT_EQ(flags.Result(), 0);
}

// As the debug menu opens them: the dialog script drives the window, its nested lists and
// the flag dialog twice.
TEST_F(DebugWindowTest, DebugMenuDialogsThroughTheDialogScript) {
    const std::string log = ::testing::TempDir() + "debug_window_" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    boxes.SetLogPath(log);
    boxes.SetAnswers("yes,ok");
    LiveVariables().Set(u"FOO", 7);
    std::string error;
    ASSERT_TRUE(
        window->DialogScript().Load("117: set 1063=\"BAR\"; set 1064=\"12\"; press 1066; press 1074; press 1076; "
                                    "set 1067=\"GOOD\"; press 1068\n"
                                    "118: press 1\n118: press 1\n"
                                    "112: set 1027=\"15\"; focus 1027; press 1; press 1\n"
                                    "112: set 1027=\"\"; press 2\n",
                                    &error))
        << error;
    ShowDebugWindow();
    EXPECT_EQ(LiveVariables().Find(0, u"BAR")->m_nValue, 12);
    EXPECT_EQ(group.DebugJumpPending, 1);
    EXPECT_EQ(ShowFlagDialog(), 1);
    EXPECT_EQ(DebugFlagNumber, 15) << "the first Enter leaves the edit, the second closes";
    FlagDialogProc again(&DebugFlagNumber);
    again.OnInit();
    EXPECT_EQ(again.State(IDC_FLAG_NUMBER).text, u"15");
    EXPECT_EQ(ShowFlagDialog(), -1);
    EXPECT_EQ(DebugFlagNumber, 15) << "an empty edit leaves the number";

    std::ifstream in(log);
    std::vector<std::string> lines;
    // Drops the first column, up to the first tab. A line without a tab stays whole, since npos +
    // 1 wraps to 0.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find('\t') + 1));
    // An entry is written when its dialog closes, so the lists stand before the debug window that
    // opened them.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"エラー\t変数がありません。新たに現在の数値で追加しますか？\tyes",
                                        "変数\t変更しました\tok", "118\t変数一覧\t0", "118\tシーン再生フラグ一覧\t0",
                                        "117\tデバッグウィンドウ\t0", "112\tﾀﾞｲｱﾛｸﾞ\t1", "112\tﾀﾞｲｱﾛｸﾞ\t-1"}));
    // The file must be gone here: its absence after the next call is the proof that no dialog was
    // opened.
    std::remove(log.c_str());

    Game().Run.RunningScript = nullptr;
    ShowDebugWindow();  // no run: nothing opens
    std::ifstream after(log);
    EXPECT_FALSE(after.good());
}

// The menu's commands reach the dialogs through the game's commands: 40013 the debug
// window, 40014 (no menu item) the flag dialog.
TEST_F(DebugWindowTest, TheDebugCommandsOpenTheirDialogs) {
    const std::string log = ::testing::TempDir() + "debug_commands_" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    boxes.SetLogPath(log);
    std::string error;
    ASSERT_TRUE(window->DialogScript().Load("117: press 2\n112: set 1027=\"9\"; press 1\n", &error)) << error;
    GameCommandsInstalled commands;
    WinApp app;
    // The call comes back only after the scripted press has closed the dialog, so both entries are
    // in the log when it is read.
    app.WindowProc(platform::WM_COMMAND, ID_DEBUG_VARIABLES, 0);
    app.WindowProc(platform::WM_COMMAND, ID_FLAGS, 0);
    EXPECT_EQ(DebugFlagNumber, 9);
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find('\t') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"117\tデバッグウィンドウ\t-1", "112\tﾀﾞｲｱﾛｸﾞ\t1"}));
    std::remove(log.c_str());
}

}  // namespace
