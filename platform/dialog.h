// Modal dialogs as a dialog template and a model. The template is data, as a resource
// template is: the caption, the size in dialog units, the font, and the controls with
// their kind, identifier, text, place, size and style. The model is the dialog
// procedure: it hears the same notifications (init, WM_COMMAND with the control and its
// notification code, WM_HSCROLL/WM_VSCROLL with a scroll code) and sets its controls'
// state by identifier (texts, checks, list items and selections, ranges and positions,
// enabled, shown, a picture), which a view reads. A player's action reaches the model
// through the Player* calls below, which change the control as the control itself would
// and then send the notification; the window's view and the headless dialog script both
// use them, so a model never learns who drives it. The window runs a model modally
// (IWindow::RunDialog): the game steps no frames while a dialog is open.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Scroll codes, Win32-valued (trackbars use the same numbers as TB_*).
enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8
};

// Notification codes of WM_COMMAND, Win32-valued.
enum : int {
    BN_CLICKED = 0,
    EN_SETFOCUS = 0x100,
    EN_KILLFOCUS = 0x200,
    EN_CHANGE = 0x300,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    LBN_SETFOCUS = 4,
    LBN_KILLFOCUS = 5,
    CBN_SELCHANGE = 1,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
};

enum class DialogControlKind {
    Static,    // text
    Picture,   // a static that shows the picture its model sets
    GroupBox,  // a frame with a caption
    Edit,      // a single-line text field
    CheckBox,
    RadioButton,  // automatic: a click checks it and clears the others of its group
    PushButton,
    ListBox,
    ComboBox,  // a drop-down list: choose only, no typing
    Trackbar,
    UpDown,  // arrows that step the number of their buddy edit
};

// Control styles.
enum : uint32_t {
    DS_GROUP = 0x1,     // starts a group of radio buttons (up to the next control with it)
    DS_DEFAULT = 0x2,   // the default push button: Enter presses it
    DS_VERTICAL = 0x4,  // a vertical trackbar (its minimum at the top)
    DS_SORTED = 0x8,    // a list box that keeps its items in order of their text (ASCII case folded)
    DS_NUMBER = 0x10,   // an edit that takes digits only
    DS_VSCROLL = 0x20,  // a list box with a vertical scroll bar
};

// A control's identifier with the name of its constant, so that the headless dialog
// script can name the control as the code does: VELM_CONTROL(IDC_SLOT_LIST) in a template.
struct DialogControlId {
    int id;
    const char* name;
};
#define VELM_CONTROL(id) \
    ::platform::DialogControlId { (id), #id }

struct DialogControl {
    DialogControlKind kind;
    int id;               // -1 for statics nobody addresses
    std::u16string text;  // the label, or an edit's first text
    int x, y, cx, cy;     // dialog units
    uint32_t style = 0;
    int buddy = 0;               // an up-down's edit
    const char* name = nullptr;  // the identifier's constant, for a control given by VELM_CONTROL

    DialogControl(DialogControlKind kind, int id, std::u16string text, int x, int y, int cx, int cy, uint32_t style = 0,
                  int buddy = 0)
        : kind(kind), id(id), text(std::move(text)), x(x), y(y), cx(cx), cy(cy), style(style), buddy(buddy) {}
    DialogControl(DialogControlKind kind, DialogControlId named, std::u16string text, int x, int y, int cx, int cy,
                  uint32_t style = 0, int buddy = 0)
        : DialogControl(kind, named.id, std::move(text), x, y, cx, cy, style, buddy) {
        name = named.name;
    }
};

struct DialogTemplate {
    int id;  // the template number (logged, and matched by the dialog script)
    std::u16string caption;
    int cx, cy;               // client size in dialog units
    std::u16string fontFace;  // dialog units follow this font
    int fontPoints;
    std::vector<DialogControl> controls;
};

// A picture for a picture control: rows top to bottom, pixels 0x00RRGGBB.
struct DialogPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// What a view shows of one control.
struct DialogControlState {
    std::u16string text;
    bool checked = false;
    std::vector<std::u16string> items;                              // list and combo boxes
    int selection = -1;                                             // -1: none
    int rangeMin = 0, rangeMax = 100, position = 0, pageSize = 10;  // trackbars, up-downs
    size_t limit = 0;                                               // an edit's length limit in UTF-16 units, 0: none
    bool enabled = true;
    bool shown = true;
    DialogPicture picture;
    uint32_t pictureSerial = 0;  // grows with every new picture
};

class DialogModel {
public:
    // The template must outlive the model.
    explicit DialogModel(const DialogTemplate& dialogTemplate);
    virtual ~DialogModel() = default;
    DialogModel(const DialogModel&) = delete;
    DialogModel& operator=(const DialogModel&) = delete;

    // The dialog procedure's notifications. OnInit runs when the dialog opens.
    virtual void OnInit() {}
    // WM_COMMAND: a control (or IDOK / IDCANCEL for Enter and Esc) with its code.
    virtual void OnCommand(int id, int code) = 0;
    // WM_HSCROLL / WM_VSCROLL from a trackbar or up-down: code SB_*, the control's position.
    virtual void OnScroll(int /*id*/, int /*code*/, int /*position*/) {}

    const DialogTemplate& Template() const { return m_template; }
    const std::u16string& Caption() const { return m_strCaption; }
    bool Ended() const { return m_bEnded; }
    int Result() const { return m_nResult; }

    // The control of the template with the identifier, or null.
    const DialogControl* FindControl(int id) const;
    // The control of the template whose identifier's constant has the name, or null.
    const DialogControl* FindControlNamed(const std::string& name) const;
    // The state of a control; a state of its own for an unknown identifier.
    const DialogControlState& State(int id) const;
    // The control with the keyboard focus, 0 for none.
    int Focus() const { return m_nFocus; }
    // Grows whenever the model moves the focus itself (a view follows it then).
    uint32_t FocusSerial() const { return m_nFocusSerial; }
    // The push button Enter presses: the one with DS_DEFAULT, else IDOK.
    int DefaultButton() const;

    // Player actions. Each is refused (false, nothing sent) when the control is unknown,
    // hidden, disabled or of a kind the action does not fit.
    // Types a new text into an edit (cut at its limit; DS_NUMBER refuses non-digits): EN_CHANGE.
    bool PlayerSetText(int id, const std::u16string& text);
    // Clicks a push button (BN_CLICKED), a check box (toggles, BN_CLICKED) or a radio
    // button (checks it, clears its group, BN_CLICKED). IDOK and IDCANCEL are always
    // accepted, as Enter and Esc are, unless their button is disabled.
    bool PlayerPress(int id);
    // Sets a check box or radio button to checked (true) or not; a radio button cannot be
    // cleared by a player. A click is sent only when the state changes.
    bool PlayerCheck(int id, bool checked);
    // Selects an item of a list or combo box: LBN_SELCHANGE / CBN_SELCHANGE.
    bool PlayerSelect(int id, int index);
    // Double-clicks the selected item of a list box: LBN_DBLCLK.
    bool PlayerDoubleClick(int id);
    // Moves the focus: the old control hears its kill-focus code, the new one its set-focus
    // code (edits, lists and combos).
    bool PlayerFocus(int id);
    // Moves a trackbar (the thumb to position for SB_THUMBTRACK / SB_THUMBPOSITION) or
    // steps an up-down (its buddy edit follows); then OnScroll with the new position and
    // SB_ENDSCROLL.
    bool PlayerScroll(int id, int code, int position = 0);

    // The host closes a dialog its model kept open when it had to go (the window closed, a
    // headless script ran out and Cancel did not end it).
    void CloseByHost(int result) { EndDialog(result); }

protected:
    // What the procedure does to its dialog and controls (SetDlgItemText and friends).
    void EndDialog(int result);
    void SetCaption(const std::u16string& caption) { m_strCaption = caption; }
    void SetText(int id, const std::u16string& text);
    std::u16string GetText(int id) const { return State(id).text; }
    void SetCheck(int id, bool checked);
    bool IsChecked(int id) const { return State(id).checked; }
    // Checks id and clears the other radio buttons first..last.
    void CheckRadio(int first, int last, int id);
    // Adds an item (in order of text for a DS_SORTED list); returns its index, -1 without a control.
    int AddItem(int id, const std::u16string& text);
    void ClearItems(int id);
    void SetSelection(int id, int index);
    int GetSelection(int id) const { return State(id).selection; }
    void SetRange(int id, int low, int high, int pageSize);
    void SetPosition(int id, int position);
    int GetPosition(int id) const { return State(id).position; }
    void SetLimit(int id, size_t units);
    void Enable(int id, bool enabled);
    void Show(int id, bool shown);
    void SetPicture(int id, DialogPicture picture);
    void SetFocus(int id);

private:
    DialogControlState* MutableState(int id);
    bool Usable(int id, const DialogControl** control);
    // The radio group of a control: [first, last) indices into the template's controls.
    void GroupOf(size_t index, size_t* first, size_t* last) const;

    const DialogTemplate& m_template;
    std::vector<DialogControlState> m_vStates;  // one per template control
    DialogControlState m_none;
    std::u16string m_strCaption;
    int m_nFocus = 0;
    uint32_t m_nFocusSerial = 0;
    bool m_bEnded = false;
    int m_nResult = -1;
};

}  // namespace platform
