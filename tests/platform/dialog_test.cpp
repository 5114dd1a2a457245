// Dialog models driven as a player would: the control state each action leaves and the
// notifications it sends, and the headless dialog script with its log.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/headless/dialog_script.h"
#include "platform/msgbox.h"

namespace {

using namespace platform;

enum : int {
    kEdit = 10,
    kNumber = 11,
    kCheck = 20,
    kRadioA = 21,
    kRadioB = 22,
    kRadioC = 23,
    kList = 30,
    kCombo = 31,
    kTrack = 40,
    kUpDown = 41,
    kButton = 50,
    kOff = 51,
    kHidden = 52
};

const DialogTemplate& TestTemplate() {
    static const DialogTemplate t{
        900,
        u"試験",
        200,
        100,
        u"ＭＳ Ｐゴシック",
        9,
        {
            {DialogControlKind::Static, -1, u"label", 0, 0, 50, 8},
            {DialogControlKind::Edit, VELM_CONTROL(kEdit), u"first", 0, 10, 50, 12, DS_GROUP},
            {DialogControlKind::Edit, kNumber, u"", 0, 24, 50, 12, DS_NUMBER},
            {DialogControlKind::UpDown, kUpDown, u"", 50, 24, 10, 12, 0, kNumber},
            {DialogControlKind::CheckBox, kCheck, u"check", 0, 40, 50, 10},
            {DialogControlKind::RadioButton, kRadioA, u"A", 0, 50, 20, 10, DS_GROUP},
            {DialogControlKind::RadioButton, kRadioB, u"B", 20, 50, 20, 10},
            {DialogControlKind::RadioButton, kRadioC, u"C", 40, 50, 20, 10, DS_GROUP},
            {DialogControlKind::ListBox, VELM_CONTROL(kList), u"", 60, 0, 60, 40, DS_GROUP | DS_SORTED},
            {DialogControlKind::ComboBox, kCombo, u"", 60, 40, 60, 40},
            {DialogControlKind::Trackbar, VELM_CONTROL(kTrack), u"", 120, 0, 10, 60, DS_VERTICAL},
            {DialogControlKind::PushButton, kButton, u"push", 140, 80, 30, 14},
            {DialogControlKind::PushButton, VELM_CONTROL(kOff), u"off", 140, 60, 30, 14},
            {DialogControlKind::PushButton, kHidden, u"hidden", 140, 40, 30, 14},
            {DialogControlKind::PushButton, IDOK, u"OK", 170, 80, 30, 14, DS_DEFAULT},
        }};
    return t;
}

// Records every notification; OK ends with the list's selection, Cancel with -1, the
// push button opens a nested dialog when a window is given.
class RecordingDialog : public DialogModel {
public:
    RecordingDialog() : DialogModel(TestTemplate()) {}
    void OnInit() override {
        AddItem(kList, u"pear");
        AddItem(kList, u"apple");
        AddItem(kList, u"Fig");
        AddItem(kCombo, u"one");
        AddItem(kCombo, u"two");
        SetRange(kTrack, 0, 255, 16);
        SetPosition(kTrack, 100);
        SetRange(kUpDown, 0, 20, 5);
        SetLimit(kEdit, 4);
        Enable(kOff, false);
        Show(kHidden, false);
        log << "init;";
    }
    void OnCommand(int id, int code) override {
        log << "cmd " << id << " " << code << ";";
        if (id == IDOK && code == BN_CLICKED) EndDialog(GetSelection(kList));
        if (id == IDCANCEL) EndDialog(-1);
        if (id == kButton && nested) {
            RecordingDialog inner;
            nestedResult = nested->Run(inner);
        }
    }
    void OnScroll(int id, int code, int position) override {
        log << "scroll " << id << " " << code << " " << position << ";";
    }
    std::string Take() {
        std::string s = log.str();
        log.str("");
        return s;
    }
    using DialogModel::SetFocus;

    std::ostringstream log;
    HeadlessDialogScript* nested = nullptr;
    int nestedResult = 0;
};

TEST(DialogModel, PlayerActionsChangeTheControlsAndNotify) {
    RecordingDialog d;
    d.OnInit();
    d.Take();
    // Sorted list, letters without regard to case.
    EXPECT_EQ(d.State(kList).items, (std::vector<std::u16string>{u"apple", u"Fig", u"pear"}));

    EXPECT_TRUE(d.PlayerSetText(kEdit, u"abcdef"));
    EXPECT_EQ(d.State(kEdit).text, u"abcd");  // the limit cuts the typing
    EXPECT_FALSE(d.PlayerSetText(kNumber, u"12a"));
    EXPECT_TRUE(d.PlayerSetText(kNumber, u"7"));
    EXPECT_EQ(d.Take(), "cmd 10 768;cmd 11 768;");

    EXPECT_TRUE(d.PlayerCheck(kCheck, true));
    EXPECT_TRUE(d.PlayerCheck(kCheck, true));  // no change, no click
    EXPECT_TRUE(d.PlayerPress(kCheck));        // a click toggles
    EXPECT_FALSE(d.State(kCheck).checked);
    EXPECT_EQ(d.Take(), "cmd 20 0;cmd 20 0;");

    // Radio groups end where the next group starts: C is on its own.
    EXPECT_TRUE(d.PlayerCheck(kRadioC, true));
    EXPECT_TRUE(d.PlayerPress(kRadioA));
    EXPECT_TRUE(d.PlayerCheck(kRadioB, true));
    EXPECT_FALSE(d.PlayerCheck(kRadioB, false));  // a player cannot clear a radio button
    EXPECT_FALSE(d.State(kRadioA).checked);
    EXPECT_TRUE(d.State(kRadioB).checked);
    EXPECT_TRUE(d.State(kRadioC).checked);
    EXPECT_EQ(d.Take(), "cmd 23 0;cmd 21 0;cmd 22 0;");

    EXPECT_TRUE(d.PlayerSelect(kList, 2));
    EXPECT_FALSE(d.PlayerSelect(kList, 3));
    EXPECT_TRUE(d.PlayerDoubleClick(kList));
    EXPECT_FALSE(d.PlayerDoubleClick(kCombo));
    EXPECT_TRUE(d.PlayerSelect(kCombo, 1));
    EXPECT_EQ(d.Take(), "cmd 30 1;cmd 30 2;cmd 31 1;");

    // Focus: the edit hears it leave for the list, the list for a button (no code of its own).
    EXPECT_TRUE(d.PlayerFocus(kEdit));
    EXPECT_TRUE(d.PlayerFocus(kList));
    EXPECT_TRUE(d.PlayerFocus(kButton));
    EXPECT_EQ(d.Focus(), kButton);
    EXPECT_EQ(d.Take(), "cmd 10 256;cmd 10 512;cmd 30 4;cmd 30 5;");

    EXPECT_FALSE(d.PlayerPress(kOff));
    EXPECT_FALSE(d.PlayerPress(kHidden));
    EXPECT_FALSE(d.PlayerPress(999));
    EXPECT_FALSE(d.PlayerFocus(kOff));
    EXPECT_EQ(d.Take(), "");
    EXPECT_TRUE(d.PlayerPress(IDCANCEL));  // Esc needs no button
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Result(), -1);
}

TEST(DialogModel, TrackbarsAndUpDownsMoveByTheirCodes) {
    struct Case {
        int code, position, expected;
    } trackbar[] = {
        {SB_LINEUP, 0, 99}, {SB_LINEDOWN, 0, 101}, {SB_PAGEUP, 0, 84},       {SB_PAGEDOWN, 0, 116},
        {SB_TOP, 0, 0},     {SB_BOTTOM, 0, 255},   {SB_THUMBPOSITION, 7, 7}, {SB_THUMBTRACK, 300, 255},
    };
    for (const Case& c : trackbar) {
        RecordingDialog d;
        d.OnInit();
        d.Take();
        EXPECT_TRUE(d.PlayerScroll(kTrack, c.code, c.position));
        EXPECT_EQ(d.State(kTrack).position, c.expected) << c.code;
        EXPECT_EQ(d.Take(), "scroll 40 " + std::to_string(c.code) + " " + std::to_string(c.expected) + ";scroll 40 8 " +
                                std::to_string(c.expected) + ";");
    }
    // The up-down starts from its buddy's number, counts up for "up" and writes it back.
    RecordingDialog d;
    d.OnInit();
    d.PlayerSetText(kNumber, u"18");
    d.Take();
    EXPECT_TRUE(d.PlayerScroll(kUpDown, SB_PAGEUP));
    EXPECT_EQ(d.State(kNumber).text, u"20");  // 23 kept within 0..20
    EXPECT_EQ(d.Take(), "cmd 11 768;scroll 41 4 20;scroll 41 8 20;");
    EXPECT_TRUE(d.PlayerScroll(kUpDown, SB_LINEDOWN));
    EXPECT_TRUE(d.PlayerScroll(kUpDown, SB_BOTTOM));
    EXPECT_EQ(d.State(kNumber).text, u"0");
    EXPECT_FALSE(d.PlayerScroll(kList, SB_LINEUP));
}

struct ScriptRun {
    std::vector<std::string> log;
    int result;
};

// Runs one dialog under a script with the answers, and gives the log lines.
ScriptRun RunScripted(const std::string& script, const std::string& answers, RecordingDialog* dialog,
                      HeadlessDialogScript* reuse = nullptr) {
    HeadlessMessageBoxHost host;
    std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_dialog_log.txt";
    std::remove(path.c_str());
    host.SetLogPath(path);
    host.SetAnswers(answers);
    SetMessageBoxHost(&host);
    HeadlessMessageBoxHost::SetFrame(12);
    HeadlessDialogScript local;
    HeadlessDialogScript& s = reuse ? *reuse : local;
    std::string error;
    if (!reuse) {
        EXPECT_TRUE(s.Load(script, &error)) << error;
    }
    dialog->nested = &s;
    ScriptRun run;
    run.result = s.Run(*dialog);
    SetMessageBoxHost(nullptr);
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) run.log.push_back(line);
    return run;
}

TEST(HeadlessDialogScript, DrivesTheDialogByControlAndLogs) {
    RecordingDialog d;
    ScriptRun run = RunScripted(
        "# pick a fruit\n"
        "900: set 10=\"名前\"; set 20=1; set 30=\"pear\"; scroll 40=top; focus 11; set 999=1; press 51; "
        "set 31=5; set 22=0; press 1\n",
        "", &d);
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(d.State(kEdit).text, u"名前");
    EXPECT_TRUE(d.State(kCheck).checked);
    EXPECT_EQ(d.State(kTrack).position, 0);
    EXPECT_EQ(d.Focus(), kNumber);
    EXPECT_EQ(run.log, (std::vector<std::string>{"12\t900\trefused\tset 999=1", "12\t900\trefused\tpress 51",
                                                 "12\t900\trefused\tset 31=5", "12\t900\trefused\tset 22=0",
                                                 "12\t900\t試験\t2"}));
}

// A template that gives a control by VELM_CONTROL lets the script name it as the code
// does; IDOK and IDCANCEL name Enter and Esc in every dialog. A name the dialog does not
// hold, or a control given by number only, is refused and logged as an unknown number is.
TEST(HeadlessDialogScript, NamesControlsByTheirConstants) {
    struct Case {
        const char* script;
        int result;
        std::vector<std::string> refused;
    } cases[] = {
        {"900: set kEdit=\"名前\"; set kList=\"pear\"; press IDOK\n", 2, {}},
        {"900: set kList=0; scroll kTrack=top; press IDCANCEL\n", -1, {}},
        {"900: set  kList = 1 ; press  IDOK \n", 1, {}},
        {"900: set kNumber=\"7\"; press kOff; press kNoSuch; focus idok; set kList=0; press IDOK\n",
         0,
         {"set kNumber=\"7\"", "press kOff", "press kNoSuch", "focus idok"}},
    };
    for (const Case& c : cases) {
        RecordingDialog d;
        ScriptRun run = RunScripted(c.script, "", &d);
        EXPECT_EQ(run.result, c.result) << c.script;
        const std::string head = "12\t900\trefused\t";
        std::vector<std::string> refused;
        for (const std::string& line : run.log)
            if (line.rfind(head, 0) == 0) refused.push_back(line.substr(head.size()));
        EXPECT_EQ(refused, c.refused) << c.script;
    }
    RecordingDialog named;
    RunScripted("900: set kEdit=\"名前\"; scroll kTrack=top; press IDCANCEL\n", "", &named);
    EXPECT_EQ(named.State(kEdit).text, u"名前");
    EXPECT_EQ(named.State(kTrack).position, 0);
}

TEST(HeadlessDialogScript, LinesWaitForTheirDialogAndRunOutIntoCancel) {
    HeadlessDialogScript script;
    ASSERT_TRUE(script.Load("901: press 1\n900: set 30=0\n", nullptr));
    // The first line is for another dialog: this one takes its answer, the line waits.
    RecordingDialog first;
    ScriptRun a = RunScripted("", "ok", &first, &script);
    EXPECT_EQ(a.result, -1);  // OK with nothing selected
    // Still waiting: the next 900 is answered from the list too ("cancel").
    RecordingDialog second;
    ScriptRun b = RunScripted("", "cancel", &second, &script);
    EXPECT_EQ(b.result, -1);
    EXPECT_EQ(second.Take(), "init;cmd 2 0;");
    EXPECT_EQ(script.Lines().size(), 2u);
}

TEST(HeadlessDialogScript, ActionsThatRunOutCancelAndNestedDialogsTakeTheNextLine) {
    RecordingDialog d;
    ScriptRun run = RunScripted("900: set 30=1; press 50\n900: set 30=2; press 1\n", "", &d);
    EXPECT_EQ(run.result, -1);  // its own actions ran out after the nested dialog
    EXPECT_EQ(d.nestedResult, 2);
    EXPECT_NE(d.Take().find("cmd 2 0;"), std::string::npos);
    // The nested dialog closes first, so it is logged first.
    EXPECT_EQ(run.log, (std::vector<std::string>{"12\t900\t試験\t2", "12\t900\t試験\t-1"}));
}

TEST(HeadlessDialogScript, BadScriptsNameTheirLine) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"900: press 1\nxx: press 1\n", "line 2"},
        {"press 1\n", "dialog number"},
        {"900: push 1\n", "unknown action 'push'"},
        {"900: set 10\n", "CONTROL=VALUE"},
        {"900: set 10=abc\n", "number or text"},
        {"900: set 10=\"a\"b\"\n", "number or text"},
        {"900: scroll 40=sideways\n", "unknown scroll code"},
        {"900: press 1x\n", "names no control"},
        {"900: set k-1=3\n", "names no control"},
        {"900: focus 名前\n", "names no control"},
    };
    for (const Case& c : cases) {
        HeadlessDialogScript script;
        ASSERT_TRUE(script.Load("900: press 2\n", nullptr));
        std::string error;
        EXPECT_FALSE(script.Load(c.script, &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave " << error;
        EXPECT_EQ(script.Lines().size(), 1u);
    }
    // Quoted text keeps its semicolons and '#'.
    HeadlessDialogScript script;
    ASSERT_TRUE(script.Load("900: set 10=\"a;b#c\"; press 1 # done\n", nullptr));
    ASSERT_EQ(script.Lines()[0].actions.size(), 2u);
    EXPECT_EQ(script.Lines()[0].actions[0].text, u"a;b#c");
}

}  // namespace
