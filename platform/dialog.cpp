// The dialog model's control state and the player actions (see dialog.h). The actions
// change a control the way the control would change itself, then notify, so the window's
// view and the headless script give a model the same sequence of notifications.
#include "platform/dialog.h"

#include <algorithm>

#include "platform/msgbox.h"

namespace platform {
namespace {

// The order of a sorted list box: by UTF-16 unit, ASCII letters without regard to case.
bool ItemBefore(const std::u16string& a, const std::u16string& b) {
    // Lower case folds to upper, so "_" (0x5F) sorts after every letter, and "apple" and "APPLE"
    // compare as equal.
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

}  // namespace

// m_vStates[i] belongs to controls[i] for the whole life of the model. Nothing resizes the states
// later, and the lookups below depend on the two lists staying in step.
DialogModel::DialogModel(const DialogTemplate& dialogTemplate)
    : m_template(dialogTemplate), m_vStates(dialogTemplate.controls.size()), m_strCaption(dialogTemplate.caption) {
    for (size_t i = 0; i < m_template.controls.size(); ++i) m_vStates[i].text = m_template.controls[i].text;
}

const DialogControl* DialogModel::FindControl(int id) const {
    // With duplicate identifiers the first control in template order wins. -1 finds nothing,
    // although several statics may carry it.
    for (const DialogControl& c : m_template.controls)
        if (c.id == id && id != -1) return &c;
    return nullptr;
}

const DialogControl* DialogModel::FindControlNamed(const std::string& name) const {
    for (const DialogControl& c : m_template.controls)
        if (c.name && name == c.name) return &c;
    return nullptr;
}

DialogControlState* DialogModel::MutableState(int id) {
    const DialogControl* c = FindControl(id);
    if (!c) return nullptr;
    // The control pointer points into the template's vector, so its distance from the start is the
    // index of its state.
    return &m_vStates[static_cast<size_t>(c - m_template.controls.data())];
}

const DialogControlState& DialogModel::State(int id) const {
    const DialogControl* c = FindControl(id);
    // No method writes to m_none, so an unknown identifier reads as the defaults: empty text,
    // unchecked, no items, selection -1.
    return c ? m_vStates[static_cast<size_t>(c - m_template.controls.data())] : m_none;
}

int DialogModel::DefaultButton() const {
    for (const DialogControl& c : m_template.controls)
        if (c.kind == DialogControlKind::PushButton && (c.style & DS_DEFAULT)) return c.id;
    return IDOK;
}

void DialogModel::EndDialog(int result) {
    // This only records the end; the action in progress still runs on, which is why PlayerScroll
    // tests m_bEnded between its notifications. A later call replaces the result.
    m_bEnded = true;
    m_nResult = result;
}

// Sends no EN_CHANGE; the Player* methods do that themselves, so a model can set texts from inside
// OnCommand without being called again. With a limit of 3, "abcd" is stored as "abc".
void DialogModel::SetText(int id, const std::u16string& text) {
    if (DialogControlState* s = MutableState(id))
        s->text = s->limit && text.size() > s->limit ? text.substr(0, s->limit) : text;
}

void DialogModel::SetCheck(int id, bool checked) {
    if (DialogControlState* s = MutableState(id)) s->checked = checked;
}

void DialogModel::CheckRadio(int first, int last, int id) {
    // This walks identifiers, not template positions, so first..last should be numbered in a row;
    // SetCheck ignores numbers without a control.
    for (int i = first; i <= last; ++i) SetCheck(i, i == id);
}

int DialogModel::AddItem(int id, const std::u16string& text) {
    DialogControlState* s = MutableState(id);
    if (!s) return -1;
    auto at = s->items.end();
    // upper_bound places an equal text after those already there: adding "ALPHA" to "Alpha",
    // "beta" gives index 1. The search needs a sorted list, which holds because items enter only
    // through this method.
    if (FindControl(id)->style & DS_SORTED) at = std::upper_bound(s->items.begin(), s->items.end(), text, ItemBefore);
    // The index is taken before the insert, which may invalidate the iterator.
    int index = static_cast<int>(at - s->items.begin());
    s->items.insert(at, text);
    // Keeps the same item selected when the new one lands at or before it: selection 1 becomes 2
    // after an insert at 1. No selection (-1) stays, since index is never negative.
    if (s->selection >= index) ++s->selection;
    return index;
}

void DialogModel::ClearItems(int id) {
    if (DialogControlState* s = MutableState(id)) {
        s->items.clear();
        s->selection = -1;
    }
}

void DialogModel::SetSelection(int id, int index) {
    if (DialogControlState* s = MutableState(id))
        s->selection = index >= 0 && index < static_cast<int>(s->items.size()) ? index : -1;
}

void DialogModel::SetRange(int id, int low, int high, int pageSize) {
    if (DialogControlState* s = MutableState(id)) {
        // The ends may come in either order; std::clamp needs the lower one first, here and in the
        // later position changes.
        s->rangeMin = std::min(low, high);
        s->rangeMax = std::max(low, high);
        s->pageSize = pageSize;
        s->position = std::clamp(s->position, s->rangeMin, s->rangeMax);
    }
}

void DialogModel::SetPosition(int id, int position) {
    if (DialogControlState* s = MutableState(id)) s->position = std::clamp(position, s->rangeMin, s->rangeMax);
}

void DialogModel::SetLimit(int id, size_t units) {
    // A text already stored is not cut; the limit takes effect at the next SetText.
    if (DialogControlState* s = MutableState(id)) s->limit = units;
}

void DialogModel::Enable(int id, bool enabled) {
    if (DialogControlState* s = MutableState(id)) s->enabled = enabled;
}

void DialogModel::Show(int id, bool shown) {
    if (DialogControlState* s = MutableState(id)) s->shown = shown;
}

void DialogModel::SetPicture(int id, DialogPicture picture) {
    if (DialogControlState* s = MutableState(id)) {
        // A picture whose pixel count does not match its size is replaced by an empty one, so a
        // view can index width * height pixels. The product is computed in size_t, not int.
        if (picture.pixels.size() != static_cast<size_t>(std::max(picture.width, 0)) * std::max(picture.height, 0))
            picture = DialogPicture{};
        s->picture = std::move(picture);
        // Also grows when the picture was replaced by the empty one, so a view drops the old
        // image.
        ++s->pictureSerial;
    }
}

void DialogModel::SetFocus(int id) {
    // An unknown identifier clears the focus. The serial grows even if the focus stays where it
    // was, and no focus codes are sent, unlike in PlayerFocus.
    m_nFocus = FindControl(id) ? id : 0;
    ++m_nFocusSerial;
}

// Fills in control even when it returns false, so PlayerPress can tell an unknown control from a
// hidden or disabled one.
bool DialogModel::Usable(int id, const DialogControl** control) {
    const DialogControl* c = FindControl(id);
    *control = c;
    // This test has to come first: State would return m_none here, which counts as shown and
    // enabled.
    if (!c) return false;
    const DialogControlState& s = State(id);
    return s.shown && s.enabled;
}

void DialogModel::GroupOf(size_t index, size_t* first, size_t* last) const {
    const std::vector<DialogControl>& all = m_template.controls;
    size_t begin = index;
    while (begin > 0 && !(all[begin].style & DS_GROUP)) --begin;
    // Starts after index so that a control with DS_GROUP does not end its own group. With DS_GROUP
    // on controls 2 and 6, index 4 and index 2 both give [2, 6).
    size_t end = index + 1;
    while (end < all.size() && !(all[end].style & DS_GROUP)) ++end;
    *first = begin;
    *last = end;
}

bool DialogModel::PlayerSetText(int id, const std::u16string& text) {
    const DialogControl* c;
    if (!Usable(id, &c) || c->kind != DialogControlKind::Edit) return false;
    // One non-digit refuses the whole text, even if the limit would have cut it off. An empty text
    // passes.
    if (c->style & DS_NUMBER)
        for (char16_t ch : text)
            if (ch < u'0' || ch > u'9') return false;
    SetText(id, text);
    OnCommand(id, EN_CHANGE);
    return true;
}

bool DialogModel::PlayerPress(int id) {
    const DialogControl* c;
    bool usable = Usable(id, &c);
    if (!c) {
        // Enter and Esc work in a dialog that has no button for them.
        if (id != IDOK && id != IDCANCEL) return false;
        OnCommand(id, BN_CLICKED);
        return true;
    }
    if (!usable) return false;
    switch (c->kind) {
    case DialogControlKind::PushButton: OnCommand(id, BN_CLICKED); return true;
    // PlayerCheck sends the BN_CLICKED, so none is sent here.
    case DialogControlKind::CheckBox: return PlayerCheck(id, !State(id).checked);
    case DialogControlKind::RadioButton: {
        size_t first, last, index = static_cast<size_t>(c - m_template.controls.data());
        GroupOf(index, &first, &last);
        // Other kinds of control inside the group are passed over. The states are all updated
        // before the notification, so the model sees exactly one button of the group checked.
        for (size_t i = first; i < last; ++i)
            if (m_template.controls[i].kind == DialogControlKind::RadioButton) m_vStates[i].checked = i == index;
        OnCommand(id, BN_CLICKED);
        return true;
    }
    default: return false;
    }
}

bool DialogModel::PlayerCheck(int id, bool checked) {
    const DialogControl* c;
    if (!Usable(id, &c)) return false;
    if (c->kind == DialogControlKind::RadioButton) {
        if (!checked) return false;
        // An already checked button succeeds silently; otherwise PlayerPress clears the rest of
        // the group and notifies.
        return State(id).checked || PlayerPress(id);
    }
    if (c->kind != DialogControlKind::CheckBox) return false;
    if (State(id).checked == checked) return true;
    SetCheck(id, checked);
    OnCommand(id, BN_CLICKED);
    return true;
}

bool DialogModel::PlayerSelect(int id, int index) {
    const DialogControl* c;
    if (!Usable(id, &c)) return false;
    if (c->kind != DialogControlKind::ListBox && c->kind != DialogControlKind::ComboBox) return false;
    // Refused here because SetSelection would turn a bad index into "no selection".
    if (index < 0 || index >= static_cast<int>(State(id).items.size())) return false;
    SetSelection(id, index);
    // Sent even when the item was already selected.
    OnCommand(id, c->kind == DialogControlKind::ListBox ? LBN_SELCHANGE : CBN_SELCHANGE);
    return true;
}

bool DialogModel::PlayerDoubleClick(int id) {
    const DialogControl* c;
    if (!Usable(id, &c) || c->kind != DialogControlKind::ListBox) return false;
    OnCommand(id, LBN_DBLCLK);
    return true;
}

bool DialogModel::PlayerFocus(int id) {
    const DialogControl* c;
    if (!Usable(id, &c)) return false;
    if (m_nFocus == id) return true;
    auto codes = [](const DialogControl* control, int* set, int* kill) {
        // No control, as when the old focus is 0, is treated as a static and gets no codes.
        switch (control ? control->kind : DialogControlKind::Static) {
        case DialogControlKind::Edit:
            *set = EN_SETFOCUS;
            *kill = EN_KILLFOCUS;
            return true;
        case DialogControlKind::ListBox:
            *set = LBN_SETFOCUS;
            *kill = LBN_KILLFOCUS;
            return true;
        case DialogControlKind::ComboBox:
            *set = CBN_SETFOCUS;
            *kill = CBN_KILLFOCUS;
            return true;
        default: return false;
        }
    };
    int set = 0, kill = 0;
    int old = m_nFocus;
    // The focus changes before either notification, so a model that calls Focus() while handling
    // the kill-focus code already sees the new control. The serial stays put, since only SetFocus
    // raises it.
    m_nFocus = id;
    if (codes(FindControl(old), &set, &kill)) OnCommand(old, kill);
    if (codes(c, &set, &kill)) OnCommand(id, set);
    return true;
}

bool DialogModel::PlayerScroll(int id, int code, int position) {
    const DialogControl* c;
    if (!Usable(id, &c)) return false;
    DialogControlState& s = *MutableState(id);
    if (c->kind == DialogControlKind::Trackbar) {
        // The trackbar moves its own thumb: line and page steps towards the minimum for
        // "up", top is the minimum.
        int pos = s.position;
        switch (code) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= s.pageSize; break;
        case SB_PAGEDOWN: pos += s.pageSize; break;
        case SB_TOP: pos = s.rangeMin; break;
        case SB_BOTTOM: pos = s.rangeMax; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = position; break;
        default: return false;
        }
        // Position 95 with a page of 10 and a range of 0 to 100 pages down to 105 and is held at
        // 100. The notifications follow even if the thumb did not move.
        s.position = std::clamp(pos, s.rangeMin, s.rangeMax);
        OnScroll(id, code, s.position);
        // The model may end the dialog in the first OnScroll, and then hears no more. The position
        // is read again in case the handler changed it.
        if (!m_bEnded) OnScroll(id, SB_ENDSCROLL, s.position);
        return true;
    }
    if (c->kind != DialogControlKind::UpDown) return false;
    // An up-down reads its buddy's number first and writes the new one back: "up" counts up.
    std::u16string buddyText = State(c->buddy).text;
    // At most nine digits are read, so n cannot overflow an int. Empty, longer or non-digit text,
    // or a missing buddy, leaves the last position as the starting point.
    if (!buddyText.empty() && buddyText.size() < 10 &&
        std::all_of(buddyText.begin(), buddyText.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; })) {
        int n = 0;
        for (char16_t ch : buddyText) n = n * 10 + (ch - u'0');
        // The typed number may lie outside the range until the clamp below: "250" in a range of 0
        // to 100 steps up to 251 and becomes 100.
        s.position = n;
    }
    int pos = s.position;
    switch (code) {
    case SB_LINEUP: pos += 1; break;
    case SB_LINEDOWN: pos -= 1; break;
    case SB_PAGEUP: pos += s.pageSize; break;
    case SB_PAGEDOWN: pos -= s.pageSize; break;
    case SB_TOP: pos = s.rangeMax; break;
    case SB_BOTTOM: pos = s.rangeMin; break;
    case SB_THUMBPOSITION: pos = position; break;
    default: return false;
    }
    s.position = std::clamp(pos, s.rangeMin, s.rangeMax);
    // The buddy's text and its EN_CHANGE come before OnScroll, so the model finds the new number
    // in the edit when it hears of the scroll.
    if (FindControl(c->buddy)) {
        std::string digits = std::to_string(s.position);
        SetText(c->buddy, std::u16string(digits.begin(), digits.end()));
        OnCommand(c->buddy, EN_CHANGE);
    }
    // The EN_CHANGE handler may already have ended the dialog.
    if (!m_bEnded) OnScroll(id, SB_THUMBPOSITION, s.position);
    if (!m_bEnded) OnScroll(id, SB_ENDSCROLL, s.position);
    return true;
}

}  // namespace platform
