// The script is parsed whole before the first frame, so a typo fails the run at once
// with its line number instead of silently dropping input halfway through a scenario.
#include "platform/headless/input_headless.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/headless/script_text.h"
#include "platform/text.h"

namespace platform {
namespace {

// Parses one item into change; returns an error text, empty on success.
std::string ParseItem(const std::string& item, HeadlessInputSource::Change* change) {
    // The split is at the first '=', so char=a=b types "a=b". The name is lowered, while the value
    // keeps its case and its quotes, because the splitting below still needs them.
    size_t eq = item.find('=');
    if (eq == std::string::npos) return "item '" + item + "' has no '='";
    std::string name = LowerAscii(item.substr(0, eq)), value = item.substr(eq + 1);
    // An empty value gives no parts at all, which is what lets "key=" and "buttons=" release
    // everything: the set flag goes up, the loop runs zero times and the list or mask stays empty.
    std::vector<std::string> parts = SplitOutsideQuotes(value, ",");
    long long n = 0;
    if (name == "key") {
        change->setKeys = true;
        change->keys.clear();
        for (const std::string& part : parts) {
            int code = KeyCodeFromName(Unquote(part));
            if (code < 0) return "unknown key '" + Unquote(part) + "'";
            change->keys.push_back(code);
        }
    } else if (name == "mouse") {
        long long x = 0, y = 0;
        // parts[0] and parts[1] are read after the size test alone, and the bounds keep both
        // numbers within what the casts to int32_t below can hold.
        if (parts.size() != 2 || !ParseBoundedInt(parts[0], INT_MIN, INT_MAX, &x) || !ParseBoundedInt(parts[1], INT_MIN, INT_MAX, &y))
            return "mouse wants X,Y, not '" + value + "'";
        change->setMouse = true;
        change->mouse = POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    } else if (name == "buttons") {
        change->setButtons = true;
        change->buttons = 0;
        for (const std::string& part : parts) {
            std::string b = LowerAscii(TrimBlanks(Unquote(part)));
            // The bits match the order in which ReadMouse hands the buttons out: "L,M" gives 1 | 4
            // = 5, so buttons 0 and 2 read as pressed.
            int bit = b == "l" ? 1 : b == "r" ? 2 : b == "m" ? 4 : 0;
            if (bit == 0) return "unknown button '" + part + "' (L, R or M)";
            change->buttons = static_cast<uint8_t>(change->buttons | bit);
        }
    } else if (name == "wheel") {
        // Dividing the bounds by kWheelDelta keeps one item's notches, once multiplied by
        // kWheelDelta in ReadMouse, within an int. Several wheel items on a line add up.
        if (!ParseBoundedInt(value, INT_MIN / kWheelDelta, INT_MAX / kWheelDelta, &n))
            return "wheel wants a number of notches, not '" + value + "'";
        change->wheel += static_cast<int32_t>(n);
    } else if (name == "menu") {
        if (!ParseBoundedInt(value, 1, 0xFFFF, &n)) return "menu wants an item identifier, not '" + value + "'";
        change->menus.push_back(static_cast<int>(n));
    } else if (name == "char") {
        // Quotes come off here, after the line has been split, so char="a b" keeps its blank. A
        // second char item on the line appends to the first.
        change->text += Utf8ToUtf16(Unquote(value));
    } else {
        return "unknown item '" + name + "'";
    }
    return "";
}

// Parses the items of one line into change; returns an error text, empty on success.
std::string ParseItems(const std::string& items, HeadlessInputSource::Change* change) {
    for (const std::string& item : SplitOutsideQuotes(items, " \t")) {
        // Two blanks in a row, or the blank after the colon, produce empty parts that are not
        // items.
        if (item.empty()) continue;
        std::string fault = ParseItem(item, change);
        if (!fault.empty()) return fault;
    }
    return "";
}

}  // namespace

bool HeadlessInputSource::LoadScript(const std::string& text, std::string* error) {
    // Changes collect in a local list that replaces m_vChanges after the last line has parsed, so
    // a bad line leaves the source and its playback position as they were.
    std::vector<Change> changes;
    auto line = [&](long long frame, const std::string& items) -> std::string {
        Change change;
        change.frame = static_cast<uint64_t>(frame);
        // Equal frames are accepted and apply in script order. Decreasing ones must be refused,
        // because BeginFrame stops at the first change that is not due and would hold back an
        // earlier frame behind it.
        if (!changes.empty() && change.frame < changes.back().frame)
            return "frame " + std::to_string(change.frame) + " comes after frame " +
                   std::to_string(changes.back().frame);
        std::string fault = ParseItems(items, &change);
        changes.push_back(std::move(change));
        return fault;
    };
    if (!ForEachScriptLine(text, LLONG_MAX, "FRAME:", line, error)) return false;
    m_vChanges = std::move(changes);
    // m_nNext and the held state belong to the old list, so playback has to begin again.
    Restart();
    return true;
}

bool HeadlessInputSource::LoadScriptFile(const std::string& path, std::string* error) {
    return LoadScriptFromFile(
        path, "input script", [this](const std::string& text, std::string* inner) { return LoadScript(text, inner); },
        error);
}

// Returns playback to the state before the first frame. The parsed changes and the active flag
// survive, so a rerun plays the same script and an inactive source stays inactive.
void HeadlessInputSource::Restart() {
    m_nNext = 0;
    m_bStarted = false;
    m_nFrame = 0;
    std::memset(m_keys, 0, sizeof(m_keys));
    m_nButtons = 0;
    m_ptMouse = m_ptLastRead = POINT{0, 0};
    m_nWheel = 0;
    m_strText.clear();
    m_vMenus.clear();
}

// Keys, mouse and buttons replace the held state when the line named them; a key line drops every
// key it does not list. Wheel, text and menu items are added instead, so two lines for one frame
// both count.
void HeadlessInputSource::Apply(const Change& change) {
    if (change.setKeys) {
        std::memset(m_keys, 0, sizeof(m_keys));
        for (int code : change.keys) m_keys[code] = 0x80;
    }
    if (change.setMouse) m_ptMouse = change.mouse;
    if (change.setButtons) m_nButtons = change.buttons;
    m_nWheel += change.wheel;
    m_strText += change.text;
    m_vMenus.insert(m_vMenus.end(), change.menus.begin(), change.menus.end());
}

// Applies every change that has come due, including those of frames that were skipped: going from
// frame 3 to 7 plays a change at 5 now, with its wheel and menu items. Typed text is not cleared
// here, so it waits across frames until TakeTypedText.
void HeadlessInputSource::BeginFrame(uint64_t frame) {
    // A frame count that goes back (a new run of the frame step) plays from the start.
    if (m_bStarted && frame < m_nFrame) Restart();
    m_bStarted = true;
    m_nFrame = frame;
    m_nWheel = 0;  // the wheel turns and the menu is chosen in their own frame only
    m_vMenus.clear();
    while (m_nNext < m_vChanges.size() && m_vChanges[m_nNext].frame <= frame) Apply(m_vChanges[m_nNext++]);
}

bool HeadlessInputSource::ReadKeyboard(uint8_t state[kKeyboardCodes]) {
    // The caller's buffer is left untouched on false, so it must not be used then.
    if (!m_bActive) return false;
    std::memcpy(state, m_keys, sizeof(m_keys));
    return true;
}

bool HeadlessInputSource::ReadMouse(MouseReading* reading) {
    if (!m_bActive) return false;
    for (int i = 0; i < 3; ++i) reading->buttons[i] = (m_nButtons >> i & 1) ? 0x80 : 0;
    // Movement is relative to the last successful read, not to the last frame. After a read at
    // 10,10 a script position of 25,5 gives dx 15 and dy -5; moves made while inactive arrive
    // together in the next read that succeeds.
    reading->dx = m_ptMouse.x - m_ptLastRead.x;
    reading->dy = m_ptMouse.y - m_ptLastRead.y;
    // Notches of several lines can add up beyond 32 bits once scaled, so the product is held in 64
    // bits and clamped.
    int64_t wheel = m_nWheel * kWheelDelta;
    reading->wheel = static_cast<int32_t>(wheel < INT32_MIN ? INT32_MIN : wheel > INT32_MAX ? INT32_MAX : wheel);
    m_ptLastRead = m_ptMouse;
    // A second read in the same frame reports no wheel and no movement.
    m_nWheel = 0;
    return true;
}

std::vector<int> HeadlessInputSource::TakeMenuChoices() {
    std::vector<int> menus;
    menus.swap(m_vMenus);
    return menus;
}

std::u16string HeadlessInputSource::TakeTypedText() {
    std::u16string text;
    text.swap(m_strText);
    return text;
}

}  // namespace platform
