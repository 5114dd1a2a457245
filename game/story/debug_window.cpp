// The debug window, its lists and the flag dialog (see debug_window.h).
#include "game/story/debug_window.h"

#include <cstring>
#include <limits>

#include "app/frame.h"
#include "app/winapp.h"
#include "game/state/game_state.h"
#include "game/story/script_app.h"
#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/script_error.h"
#include "script/script_node.h"
#include "script/variables.h"

using platform::DialogControlKind;
using platform::DS_DEFAULT;
using platform::DS_GROUP;
using platform::DS_NUMBER;
using platform::DS_SORTED;
using platform::DS_VSCROLL;
using platform::IDCANCEL;
using platform::IDOK;

// Shows where the running script stands, changes its live variables and asks it to jump, through
// modal dialogs that are models over fixed templates. A command builds a model on the stack and
// runs it on the game window; OnInit fills the controls, and OnCommand answers clicks until one of
// them calls EndDialog. Variables are written straight into the live table, while a jump is only
// left as a request in the script's group, which must therefore outlive the dialog. The flag
// dialog is separate: it edits one number through a pointer and touches no script.
int DebugFlagNumber = 0;

namespace {

constexpr char16_t kNothing[] = u"-----";
constexpr char16_t kErrorCaption[] = u"エラー";
// The edits are read into room for 30 units: at most 29 of them count.
constexpr size_t kEditUnits = 29;
constexpr int kFlagMax = 2047;

void* BoxOwner() { return MainApp; }

void ErrorBox(const char16_t* text) { platform::ShowMessageBox(BoxOwner(), kErrorCaption, text, platform::MB_OK); }

// A longer text is cut to the length CutAtCharacter gives for the limit. Jump copies the result
// into a fixed array and relies on that limit, so a label has to pass through here before it is
// stored.
std::u16string EditText(const std::u16string& text) {
    return text.substr(0, platform::CutAtCharacter(text.c_str(), text.size(), kEditUnits));
}

std::u16string Decimal(long long value) { return platform::FormatString(u"%lld", value); }

// The signed decimal number the text begins with (blanks, a sign, digits; 0 without
// digits), as the wide string-to-integer reading takes it. False when it does not fit in
// 32 bits.
bool LeadingNumber(const std::u16string& text, int32_t* value) {
    // Reading stops at the first character that does not fit: " -12x" gives -12, and "abc" gives 0
    // and still counts as success. On failure the caller's value is left untouched.
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    // Only one sign is taken. In "+-5" the minus is then no digit, so the loop below ends at once
    // and the result is 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long number = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        number = number * 10 + (text[i] - u'0');
        // The sign is not applied yet, so the limit is one above the largest int32_t: the digits
        // of "-2147483648" must get through. Testing after each digit also stops a long row of
        // digits before the 64-bit sum can overflow.
        if (number > static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) number = -number;
    // The exact range test, now with the sign: -2147483648 passes, while 2147483648, let through
    // by the loop, is refused here.
    if (number > std::numeric_limits<int32_t>::max() || number < std::numeric_limits<int32_t>::min()) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

// An unsigned decimal number of digits only, as the dialog's number reading takes it;
// false for an empty text, any other character, or a number past the int's range.
bool UnsignedNumber(const std::u16string& text, int* value) {
    // Without this test an empty edit would read as 0 and overwrite the kept flag number.
    if (text.empty()) return false;
    long long number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        number = number * 10 + (c - u'0');
        // Tested per digit, so the sum never grows far past the int range: 2147483647 passes and
        // 2147483648 fails. Leading zeros do no harm, "007" gives 7.
        if (number > std::numeric_limits<int>::max()) return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// The picture block's two fields: .GRP and .CHR.
void PictureFields(const SceneStateBlock& grp, std::u16string* grpText, std::u16string* chrText) {
    *grpText = *chrText = kNothing;
    // Both fields start as "-----" and at most one is replaced, since one block holds either a
    // picture or a character. A new kind without a case here shows as nothing in both.
    switch (grp.kind) {
    case GRP_BLACK: *grpText = u"Black"; break;
    case GRP_WHITE: *grpText = u"White"; break;
    case GRP_PICTURE: *grpText = SceneBlockName(grp); break;
    case GRP_CHARACTER: *chrText = SceneBlockName(grp); break;
    default: break;
    }
}

// The character layer's and the music's field: the name unless the block holds nothing.
std::u16string NameOrNothing(const SceneStateBlock& block, uint8_t none) {
    // The caller passes the kind that means empty, because each layer has its own constant for it
    // (CHL_NONE, BGM_NONE).
    return block.kind != none ? SceneBlockName(block) : std::u16string(kNothing);
}

// An effect channel: only a looping effect is shown.
std::u16string EffectField(const SceneStateBlock& block) {
    // The test names the two kinds to hide, so any other kind is shown as a loop.
    return block.kind == SE_NONE || block.kind == SE_ONCE ? std::u16string(kNothing)
                                                          : SceneBlockName(block) + u" (Loop)";
}

// Without a window nothing runs and the result is -1, the same value a cancelled flag dialog
// gives, so callers cannot tell the two apart.
int RunOnGameWindow(platform::DialogModel& dialog) { return FrameWindow ? FrameWindow->RunDialog(dialog) : -1; }

}  // namespace

const platform::DialogTemplate& DebugWindowTemplate() {
    // Built once on the first call and kept for the life of the program, so the models may be
    // constructed from the returned reference again and again. Labels and frames carry -1 because
    // no code addresses them; the other identifiers must match those used in OnInit and OnCommand.
    static const platform::DialogTemplate kTemplate{
        IDD_DEBUG,
        u"デバッグウィンドウ",
        214,
        232,
        u"ＭＳ Ｐゴシック",
        9,
        {
            {DialogControlKind::GroupBox, -1, u"変数", 7, 7, 200, 72},
            {DialogControlKind::Static, -1, u"変数名", 14, 21, 30, 8},
            {DialogControlKind::Edit, VELM_CONTROL(IDC_VAR_NAME), u"", 48, 19, 100, 12, DS_GROUP},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_VAR_SHOW), u"表示", 152, 18, 48, 14},
            {DialogControlKind::Static, -1, u"数値", 14, 38, 30, 8},
            {DialogControlKind::Edit, VELM_CONTROL(IDC_VAR_VALUE), u"", 48, 36, 100, 12, DS_NUMBER},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_VAR_SET), u"変更", 152, 35, 48, 14},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_VAR_LIST), u"変数一覧", 14, 57, 90, 14},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_FLAG_LIST), u"シーン再生フラグ", 110, 57, 90, 14},
            {DialogControlKind::GroupBox, -1, u"ラベル", 7, 84, 200, 30},
            {DialogControlKind::Static, -1, u"ラベル名", 14, 97, 30, 8},
            {DialogControlKind::Edit, VELM_CONTROL(IDC_LABEL), u"", 48, 95, 100, 12},
            {DialogControlKind::PushButton, VELM_CONTROL(IDC_JUMP), u"ジャンプ", 152, 94, 48, 14},
            {DialogControlKind::GroupBox, -1, u"ページ情報", 7, 119, 200, 88},
            {DialogControlKind::Static, -1, u"行番号", 14, 131, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_LINE), u"", 58, 131, 142, 8},
            {DialogControlKind::Static, -1, u".CHR", 14, 141, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_CHR), u"", 58, 141, 142, 8},
            {DialogControlKind::Static, -1, u".GRP", 14, 151, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_GRP), u"", 58, 151, 142, 8},
            {DialogControlKind::Static, -1, u".CHL", 14, 161, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_CHL), u"", 58, 161, 142, 8},
            {DialogControlKind::Static, -1, u".WAV", 14, 171, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_WAV), u"", 58, 171, 142, 8},
            {DialogControlKind::Static, -1, u".S1", 14, 181, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_S1), u"", 58, 181, 142, 8},
            {DialogControlKind::Static, -1, u".S2", 14, 191, 40, 8},
            {DialogControlKind::Static, VELM_CONTROL(IDC_PAGE_S2), u"", 58, 191, 142, 8},
            {DialogControlKind::PushButton, IDCANCEL, u"閉じる", 157, 211, 50, 14, DS_GROUP},
        }};
    return kTemplate;
}

// Serves both lists; the scene flag list only replaces the caption. Its list box shares the number
// 1071 with IDC_PAGE_WAV, which does not clash because the two controls belong to different
// dialogs.
const platform::DialogTemplate& DebugListTemplate() {
    static const platform::DialogTemplate kTemplate{
        IDD_DEBUG_LIST,
        u"変数一覧",
        240,
        200,
        u"ＭＳ Ｐゴシック",
        9,
        {
            {DialogControlKind::ListBox, VELM_CONTROL(IDC_DEBUG_LINES), u"", 7, 7, 226, 166,
             DS_GROUP | DS_SORTED | DS_VSCROLL},
            {DialogControlKind::PushButton, IDOK, u"OK", 95, 179, 50, 14, DS_GROUP | DS_DEFAULT},
        }};
    return kTemplate;
}

const platform::DialogTemplate& FlagDialogTemplate() {
    // The up-down's last field names the number edit, tying the two controls together. Changing
    // the edit's identifier means changing it here as well.
    static const platform::DialogTemplate kTemplate{
        IDD_FLAG,
        u"ﾀﾞｲｱﾛｸﾞ",
        150,
        70,
        u"ＭＳ Ｐゴシック",
        9,
        {
            {DialogControlKind::Static, -1, u"フラグ番号", 7, 9, 40, 8},
            {DialogControlKind::Edit, VELM_CONTROL(IDC_FLAG_NUMBER), u"", 50, 7, 50, 12, DS_GROUP | DS_NUMBER},
            {DialogControlKind::UpDown, VELM_CONTROL(IDC_FLAG_UPDOWN), u"", 100, 7, 10, 12, 0, IDC_FLAG_NUMBER},
            {DialogControlKind::RadioButton, VELM_CONTROL(IDC_FLAG_ON), u"ON", 7, 28, 40, 10, DS_GROUP},
            {DialogControlKind::RadioButton, VELM_CONTROL(IDC_FLAG_OFF), u"OFF", 50, 28, 40, 10},
            {DialogControlKind::PushButton, IDOK, u"閉じる", 93, 49, 50, 14, DS_GROUP | DS_DEFAULT},
        }};
    return kTemplate;
}

DebugPageInfo ReadDebugPageInfo(const ScriptStateGroup_App& group) {
    const GameState& game = Game();
    DebugPageInfo info;
    const TextScript::ScriptStateNode* node = group.m_pCurrentNode;
    // The line is widened before 1 is taken off, so the subtraction is done in 64 bits.
    info.line = node ? Decimal(static_cast<long long>(node->m_nLine) - 1) : std::u16string(kNothing);
    PictureFields(game.SceneBlocks[SceneGrp], &info.grp, &info.chr);
    info.chl = NameOrNothing(game.SceneBlocks[SceneChl], CHL_NONE);
    info.wav = NameOrNothing(game.SceneBlocks[SceneBgm], BGM_NONE);
    info.s1 = EffectField(game.SceneBlocks[SceneSe1]);
    info.s2 = EffectField(game.SceneBlocks[SceneSe2]);
    return info;
}

// The name is padded on the left to eight places, so "abc" with 5 becomes "     abc : 5" and
// longer names push the colon to the right. A variable without a name is printed with an empty one
// instead of passing null to the format.
std::vector<std::u16string> DebugVariableLines() {
    std::vector<std::u16string> lines;
    for (const auto& [hash, variable] : LiveVariables())
        lines.push_back(
            platform::FormatString(u"%8s : %d", variable->m_pName ? variable->m_pName : u"", variable->m_nValue));
    return lines;
}

// --- Dialog 117. ---

DebugWindowProc::DebugWindowProc(ScriptStateGroup_App* group) : DialogModel(DebugWindowTemplate()), m_pGroup(group) {}

// The state is read once, when the dialog opens. It needs a group that is not null, which
// ShowDebugWindow checks before building the dialog.
void DebugWindowProc::OnInit() {
    const DebugPageInfo info = ReadDebugPageInfo(*m_pGroup);
    SetText(IDC_PAGE_LINE, info.line);
    SetText(IDC_PAGE_GRP, info.grp);
    SetText(IDC_PAGE_CHR, info.chr);
    SetText(IDC_PAGE_CHL, info.chl);
    SetText(IDC_PAGE_WAV, info.wav);
    SetText(IDC_PAGE_S1, info.s1);
    SetText(IDC_PAGE_S2, info.s2);
}

void DebugWindowProc::OnCommand(int id, int code) {
    // Other notifications, such as those of the edits, also arrive here and must not start an
    // action.
    if (code != platform::BN_CLICKED) return;
    switch (id) {
    case IDC_VAR_SHOW: ShowVariable(); break;
    case IDC_VAR_SET: SetVariable(); break;
    case IDC_JUMP: Jump(); break;
    // The braces give the list its own scope, without which the later cases would jump over its
    // initialization. The list runs on top of this dialog and its result is ignored, so the debug
    // window stays open afterwards.
    case IDC_VAR_LIST: {
        VariableListDialogProc list(m_pGroup);
        RunOnGameWindow(list);
        break;
    }
    case IDC_FLAG_LIST: {
        SceneFlagListDialogProc list(m_pGroup);
        RunOnGameWindow(list);
        break;
    }
    case IDCANCEL: EndDialog(-1); break;
    default: break;
    }
}

// Only looks up: an unknown name gives a message and leaves the value edit as it was, unlike
// SetVariable, which offers to create it.
void DebugWindowProc::ShowVariable() {
    const std::u16string name = EditText(GetText(IDC_VAR_NAME));
    if (name.empty()) return ErrorBox(u"変数名を入力してください");
    const ScriptVariable* variable = LiveVariables().Find(0, name.c_str());
    if (!variable) return ErrorBox(u"変数がありません");
    SetText(IDC_VAR_VALUE, Decimal(variable->m_nValue));
}

// All input is checked before the table is touched, so each early return leaves the variables
// unchanged.
void DebugWindowProc::SetVariable() {
    const std::u16string name = EditText(GetText(IDC_VAR_NAME));
    const std::u16string valueText = EditText(GetText(IDC_VAR_VALUE));
    if (name.empty()) return ErrorBox(u"変数名を入力してください");
    if (valueText.empty()) return ErrorBox(u"数値を入力してください");
    int32_t value = 0;
    // Refused before anything is created: a variable holds 32 bits.
    if (!LeadingNumber(valueText, &value)) return ErrorBox(u"数値が大きすぎます");
    VariableTable& live = LiveVariables();
    ScriptVariable* variable = live.Find(0, name.c_str());
    if (!variable) {
        const int answer = platform::ShowMessageBox(
            BoxOwner(), kErrorCaption, u"変数がありません。新たに現在の数値で追加しますか？", platform::MB_YESNO);
        if (answer != platform::IDYES) return;
        // Created with 0 only to get an entry; the assignment below then gives new and existing
        // variables their value in one place.
        variable = live.Set(name.c_str(), 0);
    }
    variable->m_nValue = value;
    platform::ShowMessageBox(BoxOwner(), u"変数", u"変更しました", platform::MB_OK);
}

// Checks the label now, while the player can still correct it, but does not move the script
// itself. It leaves the label and a pending mark in the group and closes the window; every failure
// returns before that and keeps the window open.
void DebugWindowProc::Jump() {
    const std::u16string label = EditText(GetText(IDC_LABEL));
    if (label.empty()) return ErrorBox(u"ラベル名を入力してください");
    TextScript::ScriptStateNode* page = nullptr;
    try {
        page = m_pGroup->FindLabel(label.c_str());
    } catch (const TextScript::ScriptError2& error) {
        // The label stands without a page break before it: say so and stay open.
        return ErrorBox(error.text);
    }
    if (!page) return ErrorBox(u"指定したラベルがありません");
    static_assert(kEditUnits < ScriptStateGroup_App::kDebugLabelUnits, "a label read from the edit fits the request");
    // Clearing the whole array first also ends the text: a label has at most 29 units and the
    // array is larger, so at least one zero follows it, and nothing of an earlier, longer label
    // remains.
    std::memset(m_pGroup->DebugJumpLabel, 0, sizeof m_pGroup->DebugJumpLabel);
    std::memcpy(m_pGroup->DebugJumpLabel, label.data(), label.size() * sizeof(char16_t));
    // Set last, after the label is complete, since the mark announces that the label can be used.
    m_pGroup->DebugJumpPending = 1;
    EndDialog(0);
}

// --- Dialog 118. ---

VariableListDialogProc::VariableListDialogProc(ScriptStateGroup_App*) : DialogModel(DebugListTemplate()) {}

void VariableListDialogProc::OnInit() {
    for (const std::u16string& line : DebugVariableLines()) AddItem(IDC_DEBUG_LINES, line);
}

// Also serves the scene flag list, which overrides only OnInit.
void VariableListDialogProc::OnCommand(int id, int code) {
    if (code == platform::BN_CLICKED && (id == IDOK || id == IDCANCEL)) EndDialog(0);
}

SceneFlagListDialogProc::SceneFlagListDialogProc(ScriptStateGroup_App* group) : VariableListDialogProc(group) {}

// The base OnInit is deliberately not called, as it would mix the variable lines into the flag
// names.
void SceneFlagListDialogProc::OnInit() {
    SetCaption(u"シーン再生フラグ一覧");
    for (const std::u16string& name : Game().SystemData.SceneFlagNames) AddItem(IDC_DEBUG_LINES, name);
}

// --- Dialog 112. ---

FlagDialogProc::FlagDialogProc(int* number) : DialogModel(FlagDialogTemplate()), m_pNumber(number) {}

void FlagDialogProc::OnInit() {
    // The range goes in before the position, so the position is set against the limits that apply.
    SetRange(IDC_FLAG_UPDOWN, 0, kFlagMax, 1);
    SetPosition(IDC_FLAG_UPDOWN, *m_pNumber);
    SetText(IDC_FLAG_NUMBER, platform::FormatString(u"%u", static_cast<unsigned>(*m_pNumber)));
    m_bEditFocus = false;
}

void FlagDialogProc::OnCommand(int id, int code) {
    // Everything from the edit ends here, so its codes are never compared with a button's click
    // code.
    if (id == IDC_FLAG_NUMBER) {
        if (code == platform::EN_SETFOCUS) m_bEditFocus = true;
        else if (code == platform::EN_KILLFOCUS) m_bEditFocus = false;
        return;
    }
    if (code != platform::BN_CLICKED) return;
    if (id == IDOK) {
        if (m_bEditFocus) {
            // Enter in the edit only leaves it; a second Enter closes.
            SetFocus(IDOK);
            // Cleared here as well, so the second Enter closes without depending on a focus
            // notification having come in between.
            m_bEditFocus = false;
            return;
        }
        StoreNumber();
        EndDialog(1);
    } else if (id == IDCANCEL) {
        // Storing comes before EndDialog here too: cancelling changes the result, not whether the
        // number is kept.
        StoreNumber();
        EndDialog(-1);
    }
}

// A text that is empty, not purely digits or too large leaves the old number in place, so closing
// never fails because of the edit.
void FlagDialogProc::StoreNumber() {
    int number = 0;
    if (UnsignedNumber(GetText(IDC_FLAG_NUMBER), &number)) *m_pNumber = number;
}

// --- The commands. ---

void ShowDebugWindow() {
    // The group is null when no script runs, and OnInit would dereference it.
    ScriptStateGroup_App* group = Game().Run.RunningScript;
    if (!group || !FrameWindow) return;
    DebugWindowProc dialog(group);
    FrameWindow->RunDialog(dialog);
}

int ShowFlagDialog() {
    FlagDialogProc dialog(&DebugFlagNumber);
    return RunOnGameWindow(dialog);
}
