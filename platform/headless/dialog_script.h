// The headless dialog script (VELM_DIALOGS): lines "ID: ACTION; ACTION; ...", ID a
// dialog template number, taken in order: a dialog that opens while the first unused line
// has its ID is driven by that line, any other is answered from the answers list. Actions:
//   set CONTROL=VALUE   an edit ("UTF-8 text"), a check box or radio button (1 or 0), a
//                       list or combo box (zero-based index, or "item text"), a trackbar
//                       or up-down (a position)
//   scroll CONTROL=CODE lineup, linedown, pageup, pagedown, top, bottom
//   focus CONTROL, dblclick CONTROL, press CONTROL (1 is Enter, 2 is Esc)
// CONTROL is a control's identifier, or the name of its constant where the template gives
// the control by VELM_CONTROL (platform/dialog.h); IDOK and IDCANCEL name 1 and 2. A name
// the dialog does not hold is refused as an unknown number is.
// "set" and "press" leave the focus where it is, as typing and Enter do. When the actions
// run out with the dialog open, it is cancelled. Every dialog is logged to the box log as
// frame<TAB>ID<TAB>caption<TAB>result, every refused action as frame<TAB>ID<TAB>refused<TAB>ACTION.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class DialogModel;

class HeadlessDialogScript {
public:
    struct Action {
        enum Kind { Set, Scroll, Focus, DoubleClick, Press } kind;
        int control = 0;
        std::string controlName;  // the control by its constant's name; empty: by number
        bool quoted = false;      // Set: the value was text in quotes
        std::u16string text;      // Set with quotes
        long long number = 0;     // Set without quotes; Scroll: the SB_* code
        std::string source;       // the action as written, for the log
    };
    struct Line {
        int dialog = 0;
        std::vector<Action> actions;
    };

    // Parses a script; false with *error ("line N: ...") on the first bad line, and the
    // script keeps what it had.
    bool Load(const std::string& text, std::string* error);
    // Reads the file VELM_DIALOGS names; true without one. False with *error when it does
    // not open or parse.
    bool LoadFromEnvironment(std::string* error);

    // Runs a dialog: its init, then the first unused line when it is the dialog's, or the
    // answers list; cancelled when still open; logged. Returns the result.
    int Run(DialogModel& model);

    const std::vector<Line>& Lines() const { return m_vLines; }

private:
    void Perform(DialogModel& model, const Action& action);
    // The identifier the action's control has in the model; false for a name it does not hold.
    static bool ControlOf(const DialogModel& model, const Action& action, int* id);

    std::vector<Line> m_vLines;
    size_t m_nNext = 0;
};

}  // namespace platform
