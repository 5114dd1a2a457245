// The game's input: the input module that polls the platform's input source once per
// frame into held, pressed, released and repeat sets of key codes, and ReadInput, which
// folds them through the key bindings into InputState, the record every wait and screen
// reads.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
class IInputSource;
struct Accelerator;
}  // namespace platform

// InputState flags.
enum : uint32_t {
    IN_UP = 0x1,
    IN_DOWN = 0x2,
    IN_LEFT = 0x4,
    IN_RIGHT = 0x8,
    IN_OK = 0x10,
    IN_CANCEL = 0x20,
    IN_NUM1 = 0x40,
    IN_NUM3 = 0x80,
    IN_MOUSE_L = 0x1000,
    IN_MOUSE_R = 0x2000,
    IN_MOUSE_M = 0x4000,
    IN_SHIFT_L = 0x10000,
    IN_SHIFT_R = 0x20000,
    IN_CTRL_L = 0x40000,
    IN_CTRL_R = 0x80000,
    IN_QUIT = 0x10000000,
    IN_CHAR = 0x40000000,  // held only: a character was typed since the last frame
};
// The flags that end a wait, and those that skip while held.
constexpr uint32_t IN_DECIDE_MASK = IN_OK | IN_CANCEL | IN_MOUSE_L | IN_MOUSE_R;
constexpr uint32_t IN_SKIP_MASK = IN_MOUSE_R | IN_SHIFT_L | IN_SHIFT_R;
static_assert(IN_DECIDE_MASK == 0x3030 && IN_SKIP_MASK == 0x32000, "mask values");

// Key codes of the input module: 0..255 the keyboard (platform/input.h), then the mouse
// buttons; codes up to 263 exist and are never set.
enum : int {
    kKeyMouseLeft = 256,
    kKeyMouseRight = 257,
    kKeyMouseMiddle = 258,
    kInputKeyCodes = 264,
};

struct InputStateRecord {
    uint32_t m_uHeld;          // flags whose key or button is down
    uint32_t m_uPressed;       // flags that went down this frame (a wait may widen it)
    uint32_t m_uReleased;      // flags that went up this frame
    uint32_t m_uRepeat;        // auto-repeat ticks of held keys
    char16_t m_wChar;          // the last typed character
    uint32_t m_uCharParam;     // its message parameter (1: one key stroke)
    int m_nMouseX, m_nMouseY;  // cursor in client pixels, kept while outside 800 x 600
    int m_nWheel;              // wheel movement of the last mouse read (120 a notch, up > 0)
};

extern InputStateRecord InputState;

struct InputConfig {
    void* m_pWindow;                    // the game window (informational)
    float m_fRepeatInterval;            // seconds between repeat ticks
    platform::IInputSource* m_pSource;  // the caller's source, or null for the platform's own
    // {null, 1/60 s, null}.
    void Init();
};

// Opens the input source (the config's, else the platform's: SDL, or headless with the
// script of VELM_INPUT) and resets the module. 1 on success; 0 after a box captioned
// "DirectInput Initialize" when the source cannot be opened.
int InputInit(const InputConfig* config);
// Closes the module; a source it opened itself is freed. Reads then see nothing held, and
// InputState's four flag words are cleared.
void InputShutdown();
// Clears the four sets, sets every key's repeat delay to 16 and starts the repeat timer.
void InputReset();
// Reads the devices and takes one repeat step; the n-th poll is frame n of the source.
void InputPoll();
// The bit of code (0..263; others false) in the held, pressed, released or repeat set.
bool IsKeyDown(int code);
bool IsKeyPressed(int code);
bool IsKeyReleased(int code);
bool IsKeyRepeat(int code);
// X, Y and wheel movement of the last successful mouse read.
void GetMouseMove(int out[3]);
// The window was activated or deactivated: the source starts over from its devices.
void InputReacquire();
// The per-frame fold into state: poll, key bindings, cursor, wheel, typed character.
void ReadInput(InputStateRecord* state);
// The window's accelerators: a key pressed with an accelerator's modifiers held is the
// accelerator's alone and reads as up until it is let go, so Alt+Enter is not also Enter.
// Modifier keys keep their own meaning (Ctrl still skips while Ctrl+Z asks to go back).
// Kept across InputInit; none at start.
void InputSetAccelerators(const std::vector<platform::Accelerator>& table);
// A character typed through the window (its message parameter with it): stored in
// InputState at once, and IN_CHAR is raised by the next ReadInput. Text the source
// delivers itself goes the same way.
void PostTypedChar(char16_t ch, uint32_t param);
