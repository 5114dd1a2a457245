// The SDL input source: the keyboard through SDL's scancode state mapped to the game's
// key codes, the mouse through SDL's button state, and the wheel, typed text and window
// focus through the events the window hands over (HandleEvent). Made by the window,
// which pumps SDL's events; SDL types are only named here, never defined.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input.h"

union SDL_Event;
struct SDL_Window;

namespace platform {

class SdlInputSource : public IInputSource {
public:
    // The window the cursor is measured against; null until one exists (the cursor is then
    // SDL's position in the focused window).
    void SetWindow(SDL_Window* window);
    // Where the 800 x 600 picture lies in the window: window pixel = offset + client pixel
    // x scale (the menu bar above it, the letter-box and scaling in full screen).
    void SetClientTransform(int offsetX, int offsetY, double scale);
    // Takes the events the input uses: the wheel (summed until the mouse is read), text
    // input (kept until taken) and focus gained or lost (activation). True for those.
    bool HandleEvent(const SDL_Event& event);
    // While inactive the keyboard and the mouse cannot be read. Active at start.
    void SetActive(bool active);
    // While the menu bar has the pointer (over the bar, or a menu open) the buttons are the
    // menu's: the game reads them as released, as it never sees clicks on a window's menu.
    void SetPointerOnMenu(bool onMenu) { m_bPointerOnMenu = onMenu; }
    // Notes a key or button going down in an event the game's frames pump (not a box's or
    // dialog's). The next read shows it held even when it was let go again before the read:
    // a quick tap, or a touchpad's tap-click, comes and goes between two frames.
    void NotePress(const SDL_Event& event);
    // A box or dialog has just ended: the keys and buttons still down were pressed for it
    // (Esc or Enter answered it), not for the game, and read as up until they are let go.
    void HoldBackHeld();
    // A key (an SDL scancode) that went down for an open menu, which took it: the game
    // reads it as released until it goes up.
    void HoldBackKey(int scancode);

    void BeginFrame(uint64_t /*frame*/) override {}
    bool ReadKeyboard(uint8_t state[kKeyboardCodes]) override;
    bool ReadMouse(MouseReading* reading) override;
    POINT CursorPosition() override;
    std::u16string TakeTypedText() override;
    void Reacquire() override;

private:
    SDL_Window* m_pWindow = nullptr;
    int m_nOffsetX = 0, m_nOffsetY = 0;
    double m_dScale = 1.0;
    bool m_bActive = true;
    bool m_bPointerOnMenu = false;
    int64_t m_nWheel = 0;                      // notches since the last mouse read
    uint32_t m_uPressedButtons = 0;            // SDL button masks gone down since the last mouse read
    bool m_bKeyPressed[kKeyboardCodes] = {};   // game key codes gone down since the last read
    bool m_bKeyHeldBack[kKeyboardCodes] = {};  // down when a box or dialog ended, not let go since
    uint32_t m_uHeldBackButtons = 0;           // the same for the mouse buttons (SDL masks)
    std::u16string m_strText;
};

}  // namespace platform
