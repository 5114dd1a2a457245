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

using Change = HeadlessInputSource::Change;

uint64_t AddFrames(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// "+N" with N a whole number of frames.
bool ParseOffset(const std::string& text, uint64_t* frames) {
    long long n = 0;
    if (text.size() < 2 || text[0] != '+' || text[1] < '0' || text[1] > '9') return false;
    if (!ParseBoundedInt(text.substr(1), 0, LLONG_MAX, &n)) return false;
    *frames = static_cast<uint64_t>(n);
    return true;
}

// The words after "when": STATE [NUMBER] [+N]. An error text, empty on success.
std::string ParseWhen(const std::vector<std::string>& words, Change* change) {
    change->start = Change::Start::WhenState;
    if (words.size() < 2 || !WaitKindFromName(words[1], &change->waitKind))
        return "'when' wants a state (none, title, page N, choice K, dialog ID, box, backlog, album, replay, "
               "ending), not '" +
               (words.size() < 2 ? std::string() : words[1]) + "'";
    size_t next = 2;
    if (WaitKindHasNumber(change->waitKind)) {
        long long n = 0;
        if (words.size() <= next || !ParseBoundedInt(words[next], INT_MIN, INT_MAX, &n))
            return "'when " + LowerAscii(words[1]) + "' wants a number";
        change->waitNumber = static_cast<int>(n);
        ++next;
    }
    if (words.size() > next && ParseOffset(words[next], &change->frame)) ++next;
    if (words.size() > next) return "'when' does not know '" + words[next] + "' (a frame offset is +N)";
    return "";
}

// The head of a line: FRAME, +N or when STATE [+N]; nothing when it is none of them.
std::optional<std::string> ParseHead(const std::string& head, Change* change) {
    std::vector<std::string> words;
    for (const std::string& word : SplitOutsideQuotes(head, " \t"))
        if (!word.empty()) words.push_back(word);
    if (!words.empty() && LowerAscii(words[0]) == "when") return ParseWhen(words, change);
    if (ParseOffset(head, &change->frame)) {
        change->start = Change::Start::AfterLine;
        return "";
    }
    long long frame = 0;
    if (!ParseBoundedInt(head, 0, LLONG_MAX, &frame)) return std::nullopt;
    change->frame = static_cast<uint64_t>(frame);
    return "";
}

// Parses one item into change; returns an error text, empty on success.
std::string ParseItem(const std::string& item, Change* change) {
    size_t eq = item.find('=');
    std::string name = LowerAscii(item.substr(0, eq));
    if (name == "capture") {
        if (eq != std::string::npos) return "capture takes no value ('" + item + "')";
        change->capture = true;
        return "";
    }
    if (eq == std::string::npos) return "item '" + item + "' has no '='";
    std::string value = item.substr(eq + 1);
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
        if (parts.size() != 2 || !ParseBoundedInt(parts[0], INT_MIN, INT_MAX, &x) ||
            !ParseBoundedInt(parts[1], INT_MIN, INT_MAX, &y))
            return "mouse wants X,Y, not '" + value + "'";
        change->setMouse = true;
        change->mouse = POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    } else if (name == "buttons") {
        change->setButtons = true;
        change->buttons = 0;
        for (const std::string& part : parts) {
            std::string b = LowerAscii(TrimBlanks(Unquote(part)));
            int bit = b == "l" ? 1 : b == "r" ? 2 : b == "m" ? 4 : 0;
            if (bit == 0) return "unknown button '" + part + "' (L, R or M)";
            change->buttons = static_cast<uint8_t>(change->buttons | bit);
        }
    } else if (name == "wheel") {
        if (!ParseBoundedInt(value, INT_MIN / kWheelDelta, INT_MAX / kWheelDelta, &n))
            return "wheel wants a number of notches, not '" + value + "'";
        change->wheel += static_cast<int32_t>(n);
    } else if (name == "menu") {
        if (!ParseBoundedInt(value, 1, 0xFFFF, &n)) return "menu wants an item identifier, not '" + value + "'";
        change->menus.push_back(static_cast<int>(n));
    } else if (name == "char") {
        change->text += Utf8ToUtf16(Unquote(value));
    } else {
        return "unknown item '" + name + "'";
    }
    return "";
}

// Parses the items of one line into change; returns an error text, empty on success.
std::string ParseItems(const std::string& items, Change* change) {
    for (const std::string& item : SplitOutsideQuotes(items, " \t")) {
        if (item.empty()) continue;
        std::string fault = ParseItem(item, change);
        if (!fault.empty()) return fault;
    }
    return "";
}

}  // namespace

HeadlessInputSource::~HeadlessInputSource() { RemoveWaitStateListener(this); }

bool HeadlessInputSource::LoadScript(const std::string& text, std::string* error) {
    std::vector<Change> changes;
    uint64_t earliest = 0;  // the earliest frame the line before can take effect
    auto line = [&](const std::string& head, const std::string& items) -> std::optional<std::string> {
        Change change;
        std::optional<std::string> fault = ParseHead(head, &change);
        if (!fault || !fault->empty()) return fault;
        if (change.start == Change::Start::AtFrame) {
            if (change.frame < earliest)
                return "frame " + std::to_string(change.frame) + " comes after frame " + std::to_string(earliest);
            earliest = change.frame;
        } else {
            earliest = AddFrames(earliest, change.frame);
        }
        std::string itemFault = ParseItems(items, &change);
        changes.push_back(std::move(change));
        return itemFault;
    };
    if (!ForEachScriptLine(text, "FRAME:, +N: or when STATE:", line, error)) return false;
    m_vChanges = std::move(changes);
    bool waits = false;
    for (const Change& change : m_vChanges) waits = waits || change.start == Change::Start::WhenState;
    if (waits) AddWaitStateListener(this);
    else RemoveWaitStateListener(this);
    Restart();
    return true;
}

bool HeadlessInputSource::LoadScriptFile(const std::string& path, std::string* error) {
    return LoadScriptFromFile(
        path, "input script", [this](const std::string& text, std::string* inner) { return LoadScript(text, inner); },
        error);
}

void HeadlessInputSource::Restart() {
    m_nNext = 0;
    m_nLastApplied = 0;
    m_bLastStateFresh = false;
    ScheduleNext();
    m_bStarted = false;
    m_nFrame = 0;
    std::memset(m_keys, 0, sizeof(m_keys));
    m_nButtons = 0;
    m_ptMouse = m_ptLastRead = POINT{0, 0};
    m_nWheel = 0;
    m_strText.clear();
    m_vMenus.clear();
    m_bCapture = false;
}

void HeadlessInputSource::ScheduleNext() {
    m_bDueKnown = false;
    if (m_nNext >= m_vChanges.size()) return;
    const Change& change = m_vChanges[m_nNext];
    if (change.start == Change::Start::WhenState) {
        // A state that came while the lines counting from the last anchor ran, and is still
        // the game's, is the one this line waits for (a click opened it before it was let go).
        if (m_bLastStateFresh && Matches(change, m_lastState)) DueAfterState(change, m_nLastStateFrame);
        return;
    }
    m_nDue = change.start == Change::Start::AtFrame ? change.frame : AddFrames(m_nLastApplied, change.frame);
    m_bDueKnown = true;
}

bool HeadlessInputSource::Matches(const Change& change, const WaitState& state) {
    return state.kind == change.waitKind && (!WaitKindHasNumber(state.kind) || state.number == change.waitNumber);
}

void HeadlessInputSource::DueAfterState(const Change& change, uint64_t frame) {
    // The frame after the one it was published in is the first whose input can answer it.
    m_nDue = AddFrames(AddFrames(frame, 1), change.frame);
    m_bDueKnown = true;
}

void HeadlessInputSource::OnWaitState(const WaitState& state, uint64_t frame) {
    m_lastState = state;
    m_nLastStateFrame = frame;
    m_bLastStateFresh = true;
    if (m_bDueKnown || m_nNext >= m_vChanges.size()) return;
    const Change& change = m_vChanges[m_nNext];
    if (Matches(change, state)) DueAfterState(change, frame);
}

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
    m_bCapture = m_bCapture || change.capture;
}

void HeadlessInputSource::BeginFrame(uint64_t frame) {
    // A frame count that goes back (a new run of the frame step) plays from the start.
    if (m_bStarted && frame < m_nFrame) Restart();
    m_bStarted = true;
    m_nFrame = frame;
    m_nWheel = 0;  // the wheel turns, the menu is chosen and the capture taken in their own frame only
    m_vMenus.clear();
    m_bCapture = false;
    while (m_bDueKnown && m_nDue <= frame) {
        const Change& change = m_vChanges[m_nNext++];
        Apply(change);
        m_nLastApplied = frame;
        // A FRAME or when line is an anchor: the states before it are old to the lines after it.
        if (change.start != Change::Start::AfterLine) m_bLastStateFresh = false;
        ScheduleNext();
    }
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

bool HeadlessInputSource::TakeCaptureRequest() {
    bool capture = m_bCapture;
    m_bCapture = false;
    return capture;
}

std::u16string HeadlessInputSource::TakeTypedText() {
    std::u16string text;
    text.swap(m_strText);
    return text;
}

}  // namespace platform
