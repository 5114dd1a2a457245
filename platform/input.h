// The input source: what the game reads of the keyboard and the mouse once per frame.
// Keys are reported by the classic PC keyboard codes the game's binding table uses
// (the set-1 scan codes, 0xE0-prefixed keys with 0x80 added: cursor up 0xC8, keypad
// Enter 0x9C), mouse buttons by index. Two forms: the SDL one (platform/sdl/), fed with
// the window's events, and the headless one (platform/headless/), played from a script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

// Keyboard codes (0..255). Every key SDL knows with a place on a PC keyboard has one.
enum : int {
    kKeyEscape = 0x01,
    kKey1 = 0x02,
    kKey0 = 0x0B,
    kKeyMinus = 0x0C,
    kKeyEquals = 0x0D,
    kKeyBackspace = 0x0E,
    kKeyTab = 0x0F,
    kKeyQ = 0x10,
    kKeyP = 0x19,
    kKeyLeftBracket = 0x1A,
    kKeyRightBracket = 0x1B,
    kKeyReturn = 0x1C,
    kKeyLeftCtrl = 0x1D,
    kKeyA = 0x1E,
    kKeyL = 0x26,
    kKeySemicolon = 0x27,
    kKeyApostrophe = 0x28,
    kKeyGrave = 0x29,
    kKeyLeftShift = 0x2A,
    kKeyBackslash = 0x2B,
    kKeyZ = 0x2C,
    kKeyM = 0x32,
    kKeyComma = 0x33,
    kKeyPeriod = 0x34,
    kKeySlash = 0x35,
    kKeyRightShift = 0x36,
    kKeyPadMultiply = 0x37,
    kKeyLeftAlt = 0x38,
    kKeySpace = 0x39,
    kKeyCapsLock = 0x3A,
    kKeyF1 = 0x3B,
    kKeyF10 = 0x44,
    kKeyNumLock = 0x45,
    kKeyScrollLock = 0x46,
    kKeyPad7 = 0x47,
    kKeyPad8 = 0x48,
    kKeyPad9 = 0x49,
    kKeyPadMinus = 0x4A,
    kKeyPad4 = 0x4B,
    kKeyPad5 = 0x4C,
    kKeyPad6 = 0x4D,
    kKeyPadPlus = 0x4E,
    kKeyPad1 = 0x4F,
    kKeyPad2 = 0x50,
    kKeyPad3 = 0x51,
    kKeyPad0 = 0x52,
    kKeyPadPeriod = 0x53,
    kKeyNonUsBackslash = 0x56,
    kKeyF11 = 0x57,
    kKeyF12 = 0x58,
    kKeyPadEnter = 0x9C,
    kKeyRightCtrl = 0x9D,
    kKeyPadDivide = 0xB5,
    kKeyPrintScreen = 0xB7,
    kKeyRightAlt = 0xB8,
    kKeyPause = 0xC5,
    kKeyHome = 0xC7,
    kKeyUp = 0xC8,
    kKeyPageUp = 0xC9,
    kKeyLeft = 0xCB,
    kKeyRight = 0xCD,
    kKeyEnd = 0xCF,
    kKeyDown = 0xD0,
    kKeyPageDown = 0xD1,
    kKeyInsert = 0xD2,
    kKeyDelete = 0xD3,
    kKeyLeftGui = 0xDB,
    kKeyRightGui = 0xDC,
    kKeyApplication = 0xDD,
};

constexpr int kKeyboardCodes = 256;
// Wheel movement per notch, in the units the game's wheel value counts.
constexpr int kWheelDelta = 120;

// The keyboard code of an SDL scancode (SDL_Scancode value), or -1 when it has none.
int KeyCodeFromScancode(int scancode);
// The keyboard code of an SDL scancode name ("Return", "Left Shift", "Keypad 8"; any
// case), or -1 when the name is unknown or has no code.
int KeyCodeFromName(const std::string& name);

// The mouse as one read gives it: buttons 0 (left), 1 (right), 2 (middle) with 0x80 while
// held, and the movement since the previous read (wheel in kWheelDelta per notch, away
// from the player positive).
struct MouseReading {
    uint8_t buttons[3];
    int32_t dx, dy, wheel;
};

class IInputSource {
public:
    virtual ~IInputSource() = default;
    // Starts the frame whose input the following reads return (0 for the first frame).
    virtual void BeginFrame(uint64_t frame) = 0;
    // Fills 256 bytes, 0x80 for every key held. False when the keyboard cannot be read
    // now (the window is inactive): every key then counts as released.
    virtual bool ReadKeyboard(uint8_t state[kKeyboardCodes]) = 0;
    // Reads the buttons and the movement since the last read. False when the mouse cannot
    // be read now; *reading is then untouched.
    virtual bool ReadMouse(MouseReading* reading) = 0;
    // The cursor in client pixels of the 800 x 600 picture; it may lie outside it.
    virtual POINT CursorPosition() = 0;
    // The text typed since the last call (UTF-16), which the call takes away.
    virtual std::u16string TakeTypedText() = 0;
    // The window was activated or deactivated: reads start over from the devices.
    virtual void Reacquire() = 0;
};

// Opens the source of this process: the headless one when VELM_HEADLESS=1 (playing the
// script VELM_INPUT names, or giving no input without one), else the SDL one. Null with
// *error set when the input script cannot be read or has a bad line. The caller owns it.
std::unique_ptr<IInputSource> OpenInputSource(std::string* error);

}  // namespace platform
