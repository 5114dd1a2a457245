// The headless dialog script (see dialog_script.h). Like the input script it is parsed
// whole before the first frame, so a typo stops the run with its line number.
#include "platform/headless/dialog_script.h"

#include <climits>
#include <cstdlib>

#include "platform/dialog.h"
#include "platform/headless/script_text.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace platform {
namespace {

struct ScrollName {
    const char* name;
    int code;
};
const ScrollName kScrollNames[] = {{"lineup", SB_LINEUP},     {"linedown", SB_LINEDOWN}, {"pageup", SB_PAGEUP},
                                   {"pagedown", SB_PAGEDOWN}, {"top", SB_TOP},           {"bottom", SB_BOTTOM}};

// The buttons every dialog answers to, as Enter and Esc press them.
struct ButtonName {
    const char* name;
    int id;
};
const ButtonName kButtonNames[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}};

struct VerbName {
    const char* name;
    HeadlessDialogScript::Action::Kind kind;
    bool hasValue;
};
const VerbName kVerbs[] = {{"set", HeadlessDialogScript::Action::Set, true},
                           {"scroll", HeadlessDialogScript::Action::Scroll, true},
                           {"focus", HeadlessDialogScript::Action::Focus, false},
                           {"dblclick", HeadlessDialogScript::Action::DoubleClick, false},
                           {"press", HeadlessDialogScript::Action::Press, false}};

// A name as the code writes an identifier: a letter or '_', then letters, digits and '_'.
bool IsIdentifier(const std::string& text) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (text.empty() || !letter(text[0])) return false;
    for (char c : text)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// The size check keeps a lone quote mark from counting as both the opening and the closing one.
bool IsQuoted(const std::string& text) { return text.size() >= 2 && text.front() == '"' && text.back() == '"'; }

// Parses one action; an error text, empty on success.
std::string ParseAction(const std::string& text, HeadlessDialogScript::Action* action) {
    action->source = text;
    // Without a blank this is npos: substr(0, npos) takes the whole text as the verb, but
    // substr(npos) would throw, hence the test for rest.
    size_t blank = text.find_first_of(" \t");
    std::string verb = LowerAscii(text.substr(0, blank));
    std::string rest = blank == std::string::npos ? "" : TrimBlanks(text.substr(blank));
    const VerbName* found = nullptr;
    for (const VerbName& v : kVerbs)
        if (verb == v.name) found = &v;
    if (!found) return "unknown action '" + verb + "' (set, scroll, focus, dblclick, press)";
    action->kind = found->kind;
    std::string control = rest, value;
    if (found->hasValue) {
        // The first '=' splits, so later ones stay in the value: set 1001="a=b" has the control
        // 1001 and the value "a=b".
        size_t eq = rest.find('=');
        if (eq == std::string::npos) return "'" + text + "' wants CONTROL=VALUE";
        control = rest.substr(0, eq);
        value = TrimBlanks(rest.substr(eq + 1));
    }
    long long id = 0;
    control = TrimBlanks(control);
    // A number leaves controlName empty, which is how ControlOf knows to use the number. An
    // identifier cannot start with a digit, so the two forms do not overlap.
    if (ParseBoundedInt(control, INT_MIN, INT_MAX, &id)) action->control = static_cast<int>(id);
    else if (IsIdentifier(control)) action->controlName = control;
    else return "'" + text + "' names no control (a number or the name of its constant)";
    if (action->kind == HeadlessDialogScript::Action::Set) {
        // The first quote mark after the opening one must be the last character, so quoted text
        // cannot hold a quote mark itself: "a"b" falls through to the number test instead.
        if (IsQuoted(value) && value.find('"', 1) == value.size() - 1) {
            action->quoted = true;
            action->text = Utf8ToUtf16(value.substr(1, value.size() - 2));
        } else if (!ParseBoundedInt(value, INT_MIN, INT_MAX, &action->number)) {
            return "'" + text + "' wants a number or text in quotes";
        }
    } else if (action->kind == HeadlessDialogScript::Action::Scroll) {
        std::string code = LowerAscii(value);
        bool known = false;
        for (const ScrollName& s : kScrollNames)
            if (code == s.name) {
                action->number = s.code;
                known = true;
            }
        if (!known) return "unknown scroll code '" + value + "' (lineup, linedown, pageup, pagedown, top, bottom)";
    }
    return "";
}

// Parses the actions of one line; an error text, empty on success.
std::string ParseActions(const std::string& actions, HeadlessDialogScript::Line* line) {
    for (const std::string& part : SplitOutsideQuotes(actions, ";")) {
        std::string item = TrimBlanks(part);
        if (item.empty()) continue;
        HeadlessDialogScript::Action action;
        std::string fault = ParseAction(item, &action);
        if (!fault.empty()) return fault;
        line->actions.push_back(std::move(action));
    }
    return "";
}

// Widens character by character, which is right for ASCII alone; the callers here pass the digits
// of std::to_string, while action text goes through Utf8ToUtf16.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void Refuse(const DialogModel& model, const HeadlessDialogScript::Action& action) {
    CurrentHeadlessMessageBoxHost().Log(
        {Ascii(std::to_string(model.Template().id)), u"refused", Utf8ToUtf16(action.source)});
}

}  // namespace

bool HeadlessDialogScript::Load(const std::string& text, std::string* error) {
    // Parsing into a local list keeps the old script and its position untouched when a line is
    // bad; m_nNext goes back to 0 only with the new lines in place.
    std::vector<Line> lines;
    auto line = [&](long long dialog, const std::string& actions) {
        lines.emplace_back();
        lines.back().dialog = static_cast<int>(dialog);
        return ParseActions(actions, &lines.back());
    };
    if (!ForEachScriptLine(text, INT_MAX, "a dialog number and ':'", line, error)) return false;
    m_vLines = std::move(lines);
    m_nNext = 0;
    return true;
}

bool HeadlessDialogScript::LoadFromEnvironment(std::string* error) {
    const char* path = std::getenv("VELM_DIALOGS");
    if (!path || !*path) return true;
    return LoadScriptFromFile(
        path, "dialog script", [this](const std::string& text, std::string* inner) { return Load(text, inner); },
        error);
}

// Fills *id without checking that a number exists in the dialog. A name is looked up in the
// template first, then among the button names, so a template control named IDOK wins over the
// built-in one.
bool HeadlessDialogScript::ControlOf(const DialogModel& model, const Action& action, int* id) {
    if (action.controlName.empty()) {
        *id = action.control;
        return true;
    }
    if (const DialogControl* named = model.FindControlNamed(action.controlName)) {
        *id = named->id;
        return true;
    }
    for (const ButtonName& b : kButtonNames)
        if (action.controlName == b.name) {
            *id = b.id;
            return true;
        }
    return false;
}

void HeadlessDialogScript::Perform(DialogModel& model, const Action& action) {
    // Stays false unless the model accepts the action, so a wrong kind of value, an unknown item
    // and a refusal by the model all end in the one Refuse at the bottom.
    bool done = false;
    int id = 0;
    if (!ControlOf(model, action, &id)) {
        Refuse(model, action);
        return;
    }
    // May be null: Set needs the control to know its kind, while the other actions hand the id to
    // the model as it is.
    const DialogControl* control = model.FindControl(id);
    switch (action.kind) {
    case Action::Set:
        if (!control) break;
        switch (control->kind) {
        case DialogControlKind::Edit: done = action.quoted && model.PlayerSetText(id, action.text); break;
        case DialogControlKind::CheckBox:
        case DialogControlKind::RadioButton:
            done = !action.quoted && (action.number == 0 || action.number == 1) &&
                   model.PlayerCheck(id, action.number == 1);
            break;
        case DialogControlKind::ListBox:
        case DialogControlKind::ComboBox: {
            long long index = action.number;
            // Quoted text picks the first item equal to it: with the items A, B, B, "B" gives 1.
            // No match leaves -1, which the range test below turns into a refusal.
            if (action.quoted) {
                const std::vector<std::u16string>& items = model.State(id).items;
                index = -1;
                for (size_t i = 0; i < items.size() && index < 0; ++i)
                    if (items[i] == action.text) index = static_cast<long long>(i);
            }
            done = index >= 0 && index <= INT_MAX && model.PlayerSelect(id, static_cast<int>(index));
            break;
        }
        case DialogControlKind::Trackbar:
        case DialogControlKind::UpDown:
            done = !action.quoted && model.PlayerScroll(id, SB_THUMBPOSITION, static_cast<int>(action.number));
            break;
        default: break;
        }
        break;
    case Action::Scroll: done = model.PlayerScroll(id, static_cast<int>(action.number)); break;
    case Action::Focus: done = model.PlayerFocus(id); break;
    case Action::DoubleClick: done = model.PlayerDoubleClick(id); break;
    case Action::Press: done = model.PlayerPress(id); break;
    }
    if (!done) Refuse(model, action);
}

int HeadlessDialogScript::Run(DialogModel& model) {
    // OnInit may already end the dialog; then neither a script line nor an answer is used up.
    model.OnInit();
    int id = model.Template().id;
    if (!model.Ended()) {
        // Only the next unused line is compared. With lines for 100 and 200, a dialog 200 that
        // opens first is answered from the list, and the line for 100 goes on waiting.
        if (m_nNext < m_vLines.size() && m_vLines[m_nNext].dialog == id) {
            // Taken before the actions run: a dialog they open takes the next line.
            const Line& line = m_vLines[m_nNext++];
            // line refers into m_vLines, which a nested Run leaves as it is, moving m_nNext alone;
            // a Load during this loop would replace the vector and leave the reference dangling.
            for (const Action& action : line.actions) {
                // Actions left over once the dialog has ended are dropped without a log entry.
                if (model.Ended()) break;
                Perform(model, action);
            }
        } else {
            model.PlayerPress(CurrentHeadlessMessageBoxHost().TakeAnswer() == "cancel" ? IDCANCEL : IDOK);
        }
    }
    if (!model.Ended()) model.PlayerPress(IDCANCEL);
    // A dialog that does not end on IDCANCEL is closed with the result -1, as no player is there
    // to close it.
    if (!model.Ended()) model.CloseByHost(-1);
    // Logged last, when the result is final; a dialog opened by an action finishes its own Run
    // first and so stands earlier in the log.
    CurrentHeadlessMessageBoxHost().Log(
        {Ascii(std::to_string(id)), model.Caption(), Ascii(std::to_string(model.Result()))});
    return model.Result();
}

}  // namespace platform
