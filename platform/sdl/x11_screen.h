// Where the X server really has the game window, for the switch to desktop full screen:
// SDL takes the switch as done once it has asked the window manager, and draws for the
// whole screen from then on; without a window manager nobody answers and the window keeps
// its size, so only a corner of the picture would show. Used by the SDL window; the X
// window tests read the server through the same small helpers.
#pragma once

struct SDL_Window;
struct SDL_Rect;

namespace platform {

// After SDL's switch to desktop full screen: true once the window covers bounds (screen
// pixels) on the X server, placed there by the window manager (waited for a while) or,
// where none runs or it did not act, by this call. True at once for a window that is not
// an X window (its video driver places it). False when it could not be made to cover
// bounds: the caller switches back.
bool TakeScreen(SDL_Window* window, const SDL_Rect& bounds);

// True when a window manager runs on the default screen of an open X connection (an Xlib
// Display*): it keeps a window that names itself in _NET_SUPPORTING_WM_CHECK, and the
// root names that window. False without one, and where Xlib is not built in.
bool WindowManagerRuns(void* xDisplay);
// The one 32-bit value of a window's property (a window, a number: _NET_WM_PID) on an open
// X connection; false when the window has no such property.
bool ReadWindowProperty32(void* xDisplay, unsigned long window, const char* name, unsigned long* value);

}  // namespace platform
