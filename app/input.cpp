// The input module keeps four bit sets of 264 key codes (bit of code c is 0x80 >> (c % 8)
// of byte c / 8) and per code a repeat delay and phase. The repeat timer runs on the
// performance counter: at most one tick per interval, so a held key repeats at its first
// tick, again 16 ticks later, then every 4th tick, whatever the frame rate.
#include "app/input.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/misc.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"

// Turns the state of keyboard and mouse into flag words, one frame at a time. ReadInput drives it:
// InputPoll reads the devices and steps the repeat timer, then Fold reduces each key set to flags.
// g_input carries the sets between frames and presses are found by comparing with the previous
// poll, so a second poll within a frame would wipe that frame's presses and releases. Typed
// characters bypass the sets: PostTypedChar writes into InputState and leaves a mark that the next
// ReadInput consumes.
InputStateRecord InputState;

namespace {

// 33 bytes; kInputKeyCodes must stay a multiple of 8 or the last codes would have no byte.
constexpr int kSetBytes = kInputKeyCodes / 8;
constexpr int kClientWidth = 800, kClientHeight = 600;
// The full delay also marks a key whose first tick has not fired yet, see RepeatTick.
constexpr uint8_t kRepeatDelay = 16;
constexpr uint8_t kRepeatPhase = 3;
constexpr uint32_t kMouseFlags = IN_MOUSE_L | IN_MOUSE_R | IN_MOUSE_M;

struct KeyBinding {
    int code;
    uint32_t flag;
};

// Applied in this order; several codes may give one flag.
const KeyBinding KeyBindingTable[] = {
    {kKeyMouseLeft, IN_MOUSE_L},
    {kKeyMouseRight, IN_MOUSE_R},
    {kKeyMouseMiddle, IN_MOUSE_M},
    {platform::kKeyUp, IN_UP},
    {platform::kKeyDown, IN_DOWN},
    {platform::kKeyLeft, IN_LEFT},
    {platform::kKeyRight, IN_RIGHT},
    {platform::kKeyPad8, IN_UP},
    {platform::kKeyPad2, IN_DOWN},
    {platform::kKeyPad4, IN_LEFT},
    {platform::kKeyPad6, IN_RIGHT},
    {platform::kKeyPadEnter, IN_OK},
    {platform::kKeyReturn, IN_OK},
    {platform::kKeyEscape, IN_CANCEL},
    {platform::kKeyPad0, IN_CANCEL},
    {platform::kKeyPad1, IN_NUM1},
    {platform::kKeyPad3, IN_NUM3},
    {platform::kKeyPad7, IN_SHIFT_L},
    {platform::kKeyLeftShift, IN_SHIFT_L},
    {platform::kKeyPad9, IN_SHIFT_R},
    {platform::kKeyRightShift, IN_SHIFT_R},
    {platform::kKeyF12, IN_QUIT},
    {platform::kKeyLeftCtrl, IN_CTRL_L},
    {platform::kKeyRightCtrl, IN_CTRL_R},
};
static_assert(sizeof(KeyBindingTable) / sizeof(KeyBindingTable[0]) == 24, "24 bindings");

// Code 257, for example, is bit 0x40 of byte 32. Test accepts out-of-range codes and answers
// false; Put does not check, so its callers must stay within 0..263.
struct KeySet {
    uint8_t bytes[kSetBytes];
    bool Test(int code) const { return code >= 0 && code < kInputKeyCodes && (bytes[code / 8] & (0x80 >> (code % 8))); }
    void Put(int code, bool on) {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (code % 8));
        bytes[code / 8] = static_cast<uint8_t>(on ? bytes[code / 8] | bit : bytes[code / 8] & ~bit);
    }
    void Clear() { std::memset(bytes, 0, sizeof(bytes)); }
};

struct RepeatState {
    uint8_t delay;
    uint8_t phase;
};

struct InputModule {
    std::unique_ptr<platform::IInputSource> ownedSource;
    platform::IInputSource* source = nullptr;
    KeySet held{}, pressed{}, released{}, repeat{};
    RepeatState repeatState[kInputKeyCodes]{};
    int mouseMove[3]{};
    uint64_t repeatStart = 0, frequency = 1;
    double repeatInterval = 1.0 / 60;
    uint64_t frame = 0;
    bool charArrived = false;
    std::vector<platform::Accelerator> accelerators;
    KeySet taken{};  // keys an accelerator took, read as up until they are let go
};

InputModule g_input;

// A key that goes down while exactly an accelerator's modifiers are held is the press the
// window turns into that accelerator's command: the game does not see it until it is let go.
void HoldBackAcceleratorKeys(KeySet* now) {
    auto down = [&](int a, int b) { return now->Test(a) || now->Test(b); };
    const bool alt = down(platform::kKeyLeftAlt, platform::kKeyRightAlt);
    const bool ctrl = down(platform::kKeyLeftCtrl, platform::kKeyRightCtrl);
    const bool shift = down(platform::kKeyLeftShift, platform::kKeyRightShift);
    for (const platform::Accelerator& a : g_input.accelerators) {
        if (a.key < 0 || a.key >= platform::kKeyboardCodes) continue;
        const bool wasDown = g_input.held.Test(a.key) || g_input.taken.Test(a.key);
        if (now->Test(a.key) && !wasDown && a.Matches(a.key, alt, ctrl, shift)) g_input.taken.Put(a.key, true);
    }
    for (int code = 0; code < platform::kKeyboardCodes; ++code) {
        if (!g_input.taken.Test(code)) continue;
        if (now->Test(code)) now->Put(code, false);
        else g_input.taken.Put(code, false);
    }
}

// The new state of every code: keys and buttons the source cannot read count as released.
void InputReadDevices() {
    KeySet now{};
    uint8_t keys[platform::kKeyboardCodes];
    if (g_input.source && g_input.source->ReadKeyboard(keys))
        for (int code = 0; code < platform::kKeyboardCodes; ++code) now.Put(code, keys[code] & 0x80);
    HoldBackAcceleratorKeys(&now);
    platform::MouseReading mouse{};
    if (g_input.source && g_input.source->ReadMouse(&mouse)) {
        for (int i = 0; i < 3; ++i) now.Put(kKeyMouseLeft + i, mouse.buttons[i] & 0x80);
        g_input.mouseMove[0] = mouse.dx;
        g_input.mouseMove[1] = mouse.dy;
        g_input.mouseMove[2] = mouse.wheel;
    }
    for (int i = 0; i < kSetBytes; ++i) {
        uint8_t old = g_input.held.bytes[i];
        g_input.pressed.bytes[i] = static_cast<uint8_t>(now.bytes[i] & ~old);
        g_input.released.bytes[i] = static_cast<uint8_t>(old & ~now.bytes[i]);
        g_input.held.bytes[i] = now.bytes[i];
    }
}

// For a key held from tick 1: tick 1 fires and leaves delay 15, ticks 2 to 16 count it down to 0,
// tick 17 fires and sets phase 3, ticks 18 to 20 count that down, and tick 21 fires again.
void RepeatTick(int code) {
    RepeatState& r = g_input.repeatState[code];
    bool fire = false;
    if (!g_input.held.Test(code)) {
        r.delay = kRepeatDelay;
        r.phase = 0;
    } else if (r.delay == kRepeatDelay) {
        fire = true;
        r.delay = kRepeatDelay - 1;
    } else if (r.delay > 0) {
        --r.delay;
    } else if (r.phase == 0) {
        fire = true;
        r.phase = kRepeatPhase;
    } else {
        --r.phase;
    }
    g_input.repeat.Put(code, fire);
}

void RepeatStep() {
    uint64_t now = platform::QueryPerformanceCounter();
    double elapsed = static_cast<double>(now - g_input.repeatStart) / static_cast<double>(g_input.frequency);
    // Clearing the set between ticks makes a repeat visible to one poll only, even when frames are
    // shorter than the interval.
    if (elapsed < g_input.repeatInterval) {
        g_input.repeat.Clear();
        return;
    }
    for (int code = 0; code < kInputKeyCodes; ++code) RepeatTick(code);
    // Restarts from now rather than adding the interval, so a 100 ms stall yields one tick and not
    // a burst of six.
    g_input.repeatStart = now;
}

// Codes sharing a flag are ORed. Pressing the keypad Enter while Return is held therefore reports
// IN_OK as pressed again, and letting one of them go reports it released while it is still held.
uint32_t Fold(const KeySet& set) {
    uint32_t flags = 0;
    for (const KeyBinding& binding : KeyBindingTable)
        if (set.Test(binding.code)) flags |= binding.flag;
    return flags;
}

}  // namespace

void InputConfig::Init() {
    m_pWindow = nullptr;
    m_fRepeatInterval = 1.0f / 60;
    m_pSource = nullptr;
}

// Shutting down first frees a source opened by an earlier call before another is opened. On
// failure source stays null, and later polls read nothing as down.
int InputInit(const InputConfig* config) {
    InputShutdown();
    g_input.repeatInterval = config ? config->m_fRepeatInterval : 1.0 / 60;
    // The caller's source is borrowed, so it must outlive its use here, until InputShutdown or the
    // next InputInit.
    if (config && config->m_pSource) {
        g_input.source = config->m_pSource;
    } else {
        std::string error;
        g_input.ownedSource = platform::OpenInputSource(&error);
        if (!g_input.ownedSource) {
            MessageBoxFormat(nullptr, u"DirectInput Initialize", u"%s", platform::Utf8ToUtf16(error).c_str());
            return 0;
        }
        g_input.source = g_input.ownedSource.get();
    }
    g_input.frame = 0;
    // Resets again after the source is open, so that the time spent opening it does not count
    // towards the first repeat tick.
    InputReset();
    return 1;
}

void InputShutdown() {
    // Dropped before the owned source is freed, so the pointer does not outlive its object.
    g_input.source = nullptr;
    g_input.ownedSource.reset();
    g_input.charArrived = false;
    InputReset();
    // The folded state of the last frame goes too: nothing reads as held or pressed after.
    InputState.m_uHeld = InputState.m_uPressed = InputState.m_uReleased = InputState.m_uRepeat = 0;
}

void InputReset() {
    g_input.held.Clear();
    g_input.pressed.Clear();
    g_input.released.Clear();
    g_input.repeat.Clear();
    g_input.taken.Clear();
    for (RepeatState& r : g_input.repeatState) r = RepeatState{kRepeatDelay, 0};
    g_input.frequency = platform::QueryPerformanceFrequency();
    if (g_input.frequency == 0) g_input.frequency = 1;
    g_input.repeatStart = platform::QueryPerformanceCounter();
}

void InputPoll() {
    // BeginFrame precedes both device reads, so they belong to the frame it announces. The number
    // starts at 0 after InputInit, and InputReset does not restart it.
    if (g_input.source) g_input.source->BeginFrame(g_input.frame++);
    InputReadDevices();
    RepeatStep();
}

bool IsKeyDown(int code) { return g_input.held.Test(code); }
bool IsKeyPressed(int code) { return g_input.pressed.Test(code); }
bool IsKeyReleased(int code) { return g_input.released.Test(code); }
bool IsKeyRepeat(int code) { return g_input.repeat.Test(code); }

void GetMouseMove(int out[3]) { std::memcpy(out, g_input.mouseMove, sizeof(g_input.mouseMove)); }

void InputReacquire() {
    if (g_input.source) g_input.source->Reacquire();
}

// There is room for one character: a second one before the next ReadInput replaces the first.
void PostTypedChar(char16_t ch, uint32_t param) {
    InputState.m_wChar = ch;
    InputState.m_uCharParam = param;
    g_input.charArrived = true;
}

void ReadInput(InputStateRecord* state) {
    InputPoll();
    state->m_uHeld = Fold(g_input.held);
    state->m_uPressed = Fold(g_input.pressed);
    state->m_uReleased = Fold(g_input.released);
    state->m_uRepeat = Fold(g_input.repeat);

    // Without a source the cursor counts as outside the client area, which leaves the stored
    // position alone.
    POINT cursor = g_input.source ? g_input.source->CursorPosition() : POINT{-1, -1};
    bool inside = cursor.x >= 0 && cursor.x < kClientWidth && cursor.y >= 0 && cursor.y < kClientHeight;
    if (inside) {
        state->m_nMouseX = cursor.x;
        state->m_nMouseY = cursor.y;
    }
    int move[3];
    GetMouseMove(move);
    state->m_nWheel = move[2];
    // Only the folded flags are masked, not g_input.held. A button pressed outside and dragged in
    // thus shows as held without ever having shown as pressed.
    if (!inside) {
        // A release outside still counts: the player let go of a press made inside.
        state->m_uHeld &= ~kMouseFlags;
        state->m_uPressed &= ~kMouseFlags;
        state->m_uRepeat &= ~kMouseFlags;
    }

    // Must come before the check below, so that text taken in this frame raises IN_CHAR in this
    // frame.
    if (g_input.source)
        for (char16_t ch : g_input.source->TakeTypedText()) PostTypedChar(ch, 1);
    if (g_input.charArrived) {
        // The window stores into InputState itself; a caller's own record gets a copy.
        state->m_wChar = InputState.m_wChar;
        state->m_uCharParam = InputState.m_uCharParam;
        // Added after the fold, which assigns m_uHeld afresh on each call; the flag therefore
        // lasts for one ReadInput per arrival.
        state->m_uHeld |= IN_CHAR;
        g_input.charArrived = false;
    }
}

void InputSetAccelerators(const std::vector<platform::Accelerator>& table) { g_input.accelerators = table; }
