// The debug tools of the debug menu (present only with the debug option): the debug
// window (template 117) with where the script stands and what the scene holds, reading
// and setting live variables, the lists of variables and of unlocked scene flags
// (template 118) and the jump to a label; and the flag dialog (template 112). Each
// dialog is a model over its template (platform/dialog.h), run modally on the game
// window; while one is open the game steps no frames.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

class ScriptStateGroup_App;

// Identifiers of the three templates.
enum : int {
    IDD_FLAG = 112,
    IDD_DEBUG = 117,
    IDD_DEBUG_LIST = 118,
    IDC_FLAG_UPDOWN = 1026,
    IDC_FLAG_NUMBER = 1027,
    IDC_FLAG_ON = 1028,
    IDC_FLAG_OFF = 1029,
    IDC_VAR_NAME = 1063,
    IDC_VAR_VALUE = 1064,
    IDC_VAR_SHOW = 1065,
    IDC_VAR_SET = 1066,
    IDC_LABEL = 1067,
    IDC_JUMP = 1068,
    IDC_PAGE_CHR = 1069,
    IDC_PAGE_GRP = 1070,
    IDC_PAGE_WAV = 1071,
    IDC_PAGE_S1 = 1072,
    IDC_PAGE_S2 = 1073,
    IDC_VAR_LIST = 1074,
    IDC_PAGE_CHL = 1075,
    IDC_FLAG_LIST = 1076,
    IDC_PAGE_LINE = 1077,
    IDC_DEBUG_LINES = 1071,  // the list box of template 118
};

const platform::DialogTemplate& DebugWindowTemplate();
const platform::DialogTemplate& DebugListTemplate();
const platform::DialogTemplate& FlagDialogTemplate();

// The page information of the debug window, in the forms it shows.
struct DebugPageInfo {
    std::u16string line, chr, grp, chl, wav, s1, s2;
};
// The current node's line minus 1 ("-----" without a node) and the five scene blocks.
DebugPageInfo ReadDebugPageInfo(const ScriptStateGroup_App& group);

// The lines of the variable list: each live variable as "%8s : %d", in the table's order;
// names of any length are kept whole.
std::vector<std::u16string> DebugVariableLines();

// Dialog 117 over the running script's group (kept for the dialog's life).
class DebugWindowProc : public platform::DialogModel {
public:
    explicit DebugWindowProc(ScriptStateGroup_App* group);
    void OnInit() override;
    void OnCommand(int id, int code) override;

private:
    void ShowVariable();
    void SetVariable();
    void Jump();

    ScriptStateGroup_App* m_pGroup;
};

// Dialog 118 listing the live variables; OK or Cancel end it with 0.
class VariableListDialogProc : public platform::DialogModel {
public:
    explicit VariableListDialogProc(ScriptStateGroup_App* group);
    void OnInit() override;
    void OnCommand(int id, int code) override;
};

// Dialog 118 captioned "シーン再生フラグ一覧", listing the unlocked scene flags.
class SceneFlagListDialogProc : public VariableListDialogProc {
public:
    explicit SceneFlagListDialogProc(ScriptStateGroup_App* group);
    void OnInit() override;
};

// Dialog 112 over a flag number: the edit shows it, the up-down steps it from 0 to 2047.
// "閉じる" (also Enter) moves the focus off the edit first, and otherwise stores the
// edit's number (when it is one) and ends with 1; Cancel stores it too and ends with -1.
// "ON" and "OFF" only check themselves: no flag is kept for them to act on.
class FlagDialogProc : public platform::DialogModel {
public:
    explicit FlagDialogProc(int* number);
    void OnInit() override;
    void OnCommand(int id, int code) override;

private:
    void StoreNumber();

    int* m_pNumber;
    bool m_bEditFocus = false;
};

// The flag dialog's number: 0 at start, kept between openings; nothing else reads it.
extern int DebugFlagNumber;

// Runs dialog 117 on the game window over Game().Run.RunningScript; nothing without a run or
// a window.
void ShowDebugWindow();
// Runs dialog 112 over DebugFlagNumber; its result (1 closed, -1 cancelled), -1 without a
// window.
int ShowFlagDialog();
