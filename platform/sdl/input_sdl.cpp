// SDL keeps the keyboard and button state current while the window pumps its events,
// so a read is a look at that state, with the presses noted since the last read added; only
// the wheel and the text exist solely as events.
#include "platform/sdl/input_sdl.h"

#include <SDL.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/text.h"

namespace platform {

void SdlInputSource::SetWindow(SDL_Window* window) { m_pWindow = window; }

// CursorPosition divides by the scale, so zero or a negative value is replaced by 1.
void SdlInputSource::SetClientTransform(int offsetX, int offsetY, double scale) {
    m_nOffsetX = offsetX;
    m_nOffsetY = offsetY;
    m_dScale = scale > 0 ? scale : 1.0;
}

bool SdlInputSource::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEWHEEL: {
        // SDL negates y when the desktop flips the wheel; negating it again gives one sign for one
        // turn of the wheel.
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        m_nWheel += notches;
        return true;
    }
    case SDL_KEYUP: {
        int code = KeyCodeFromScancode(event.key.keysym.scancode);
        // Letting go ends the hold-back, so the next press counts. A press already noted stays, so
        // a tap released before the read still shows.
        if (code >= 0 && code < kKeyboardCodes) m_bKeyHeldBack[code] = false;
        return false;
    }
    case SDL_MOUSEBUTTONUP:
        // SDL_BUTTON(n) is 1 << (n - 1), so the bounds keep the shift within 32 bits: button 3
        // gives 0x4.
        if (event.button.button >= 1 && event.button.button <= 32)
            m_uHeldBackButtons &= ~SDL_BUTTON(event.button.button);
        return false;
    case SDL_TEXTINPUT:
        m_strText += Utf8ToUtf16(event.text.text, strnlen(event.text.text, sizeof(event.text.text)));
        return true;
    case SDL_WINDOWEVENT:
        // Once a window is set, focus changes of other windows must not switch the input on or
        // off.
        if (m_pWindow && SDL_GetWindowFromID(event.window.windowID) != m_pWindow) return false;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActive(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActive(false);
        else return false;
        return true;
    default: return false;
    }
}

void SdlInputSource::NotePress(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        int code = KeyCodeFromScancode(event.key.keysym.scancode);
        if (code >= 0 && code < kKeyboardCodes) m_bKeyPressed[code] = true;
    } else if (event.type == SDL_MOUSEBUTTONDOWN && !m_bPointerOnMenu && event.button.button >= 1 &&
               event.button.button <= 32) {
        m_uPressedButtons |= SDL_BUTTON(event.button.button);
    }
}

// Reads SDL's state as of the last pump. Key flags are only added here and go when the key goes
// up; the button mask is replaced whole.
void SdlInputSource::HoldBackHeld() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int scancode = 0; keys && scancode < count; ++scancode) {
        int code = keys[scancode] ? KeyCodeFromScancode(scancode) : -1;
        if (code >= 0) m_bKeyHeldBack[code] = true;
    }
    m_uHeldBackButtons = SDL_GetMouseState(nullptr, nullptr);
}

void SdlInputSource::HoldBackKey(int scancode) {
    int code = KeyCodeFromScancode(scancode);
    if (code < 0 || code >= kKeyboardCodes) return;
    m_bKeyHeldBack[code] = true;
    // The press may have been noted just before this call. If it stayed, a release before the next
    // read would lift the hold-back and the menu's key would reach the game as a tap.
    m_bKeyPressed[code] = false;
}

void SdlInputSource::SetActive(bool active) {
    m_bActive = active;
    Reacquire();
}

// Layers three sources in order: SDL's state, presses noted since the last read, then hold-backs,
// which come last so that they win. When inactive it returns false and leaves state untouched.
bool SdlInputSource::ReadKeyboard(uint8_t state[kKeyboardCodes]) {
    if (!m_bActive) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    std::memset(state, 0, kKeyboardCodes);
    for (int scancode = 0; keys && scancode < count; ++scancode) {
        int code = keys[scancode] ? KeyCodeFromScancode(scancode) : -1;
        if (code >= 0) state[code] = 0x80;
    }
    for (int code = 0; code < kKeyboardCodes; ++code) {
        if (m_bKeyPressed[code]) state[code] = 0x80;
        // Each noted press serves one read, so a tap shows as held for a single frame.
        m_bKeyPressed[code] = false;
        if (m_bKeyHeldBack[code]) state[code] = 0;
    }
    return true;
}

bool SdlInputSource::ReadMouse(MouseReading* reading) {
    if (!m_bActive) return false;
    // With left down (0x1), a right tap noted (0x4) and left held back (0x1), (0x1 | 0x4) & ~0x1
    // leaves 0x4, the right button.
    Uint32 buttons =
        m_bPointerOnMenu ? 0 : (SDL_GetMouseState(nullptr, nullptr) | m_uPressedButtons) & ~m_uHeldBackButtons;
    // Dropped even while the menu has the pointer, so no old press turns up later.
    m_uPressedButtons = 0;
    int dx = 0, dy = 0;
    SDL_GetRelativeMouseState(&dx, &dy);
    reading->buttons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
    // The reading's order is left, right, middle, while SDL numbers middle before right.
    reading->buttons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
    reading->buttons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
    reading->dx = dx;
    reading->dy = dy;
    // The product is 64-bit, so a huge sum is clamped below instead of wrapping.
    int64_t wheel = m_nWheel * kWheelDelta;
    reading->wheel = static_cast<int32_t>(wheel < INT_MIN ? INT_MIN : wheel > INT_MAX ? INT_MAX : wheel);
    m_nWheel = 0;
    return true;
}

POINT SdlInputSource::CursorPosition() {
    int x = 0, y = 0;
    if (m_pWindow && SDL_GetMouseFocus() != m_pWindow) {
        // Outside the window SDL's own position is stale: measure from the desktop.
        int windowX = 0, windowY = 0;
        SDL_GetGlobalMouseState(&x, &y);
        SDL_GetWindowPosition(m_pWindow, &windowX, &windowY);
        x -= windowX;
        y -= windowY;
    } else {
        SDL_GetMouseState(&x, &y);
    }
    // With offset 100 and scale 1.5, window x 250 gives 100. Floor matters left of the picture: x
    // 99 gives -1, where a plain cast would give 0, a column inside it.
    return POINT{static_cast<int32_t>(std::floor((x - m_nOffsetX) / m_dScale)),
                 static_cast<int32_t>(std::floor((y - m_nOffsetY) / m_dScale))};
}

std::u16string SdlInputSource::TakeTypedText() {
    std::u16string text;
    // The swap empties the member, so text is handed over once.
    text.swap(m_strText);
    return text;
}

void SdlInputSource::Reacquire() {
    // Movement and wheel gathered across a focus change belong to no frame of the game.
    SDL_GetRelativeMouseState(nullptr, nullptr);
    // Hold-backs are kept: a key still down from a box stays hidden until it goes up.
    m_nWheel = 0;
    m_uPressedButtons = 0;
    std::memset(m_bKeyPressed, 0, sizeof(m_bKeyPressed));
}

}  // namespace platform
