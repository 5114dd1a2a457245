// Key and button events for the X server tests (see event_injection.h).
#include "platform/sdl/event_injection.h"

#include <SDL.h>

namespace platform {

// Builds key and button events by hand and pushes them on SDL's queue, where the event loop reads
// them like real input, while the pointer is moved by warping it inside the focused window.
bool InjectKey(const char* scancodeName, bool down, uint16_t modifiers) {
    SDL_Scancode scancode = SDL_GetScancodeFromName(scancodeName);
    if (scancode == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    // The modifiers travel in this event alone: pushing it does not change the keyboard state that
    // SDL keeps.
    uint16_t mod = 0;
    if (modifiers & kInjectAlt) mod |= KMOD_LALT;
    if (modifiers & kInjectCtrl) mod |= KMOD_LCTRL;
    if (modifiers & kInjectShift) mod |= KMOD_LSHIFT;
    e.key.keysym.mod = mod;
    return SDL_PushEvent(&e) == 1;
}

bool InjectButton(int button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    // The window with the keyboard focus comes first, then the one under the mouse; with neither,
    // the event carries window id 0.
    SDL_Window* window = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    e.button.windowID = window ? SDL_GetWindowID(window) : 0;
    return SDL_PushEvent(&e) == 1;
}

bool InjectPointer(int x, int y) {
    SDL_Window* window = SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
    if (!window) return false;
    SDL_WarpMouseInWindow(window, x, y);
    return true;
}

}  // namespace platform
