// Key events for the X server tests (see event_injection.h).
#include "platform/sdl/event_injection.h"

#include <SDL.h>

namespace platform {

bool InjectKey(const char* scancodeName, bool down, uint16_t modifiers) {
    SDL_Scancode scancode = SDL_GetScancodeFromName(scancodeName);
    if (scancode == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    uint16_t mod = 0;
    if (modifiers & kInjectAlt) mod |= KMOD_LALT;
    if (modifiers & kInjectCtrl) mod |= KMOD_LCTRL;
    if (modifiers & kInjectShift) mod |= KMOD_LSHIFT;
    e.key.keysym.mod = mod;
    return SDL_PushEvent(&e) == 1;
}

}  // namespace platform
