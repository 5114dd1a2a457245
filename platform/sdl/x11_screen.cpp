// The full screen as the X server has it (see x11_screen.h). Kept apart from the window's
// own file because Xlib's macros (None, Status, Bool, ...) would meet ImGui's names there.
#include "platform/sdl/x11_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>  // Xlib's types come with it when SDL has its X11 driver

#if defined(VELM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define VELM_X11_SCREEN 1
#endif

namespace platform {

#ifdef VELM_X11_SCREEN
namespace {

// A window manager answers a full-screen request in a few milliseconds; a loaded machine
// may keep it longer. Without one our own placement is done when the server has it.
constexpr uint32_t kWindowManagerMs = 1000;
constexpr uint32_t kOwnPlacementMs = 200;

bool g_xError = false;
int NoteXError(::Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// The window named by w's _NET_SUPPORTING_WM_CHECK, or 0.
Window SupportingCheck(::Display* display, Window w) {
    unsigned long named = 0;
    return ReadWindowProperty32(display, w, "_NET_SUPPORTING_WM_CHECK", &named) ? named : 0;
}

}  // namespace

bool ReadWindowProperty32(void* xDisplay, unsigned long window, const char* name, unsigned long* value) {
    auto* display = static_cast<::Display*>(xDisplay);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        found = format == 32 && count == 1;
        if (found) *value = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return found;
}

// One that has ended may leave the root's property naming a window that is gone: reading
// that raises an X error, which must not end the game.
bool WindowManagerRuns(void* xDisplay) {
    auto* display = static_cast<::Display*>(xDisplay);
    Window manager = SupportingCheck(display, DefaultRootWindow(display));
    if (!manager) return false;
    XSync(display, False);
    g_xError = false;
    auto previous = XSetErrorHandler(NoteXError);
    Window self = SupportingCheck(display, manager);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_xError && self == manager;
}

namespace {

bool Covers(::Display* display, Window w, const SDL_Rect& bounds) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a)) return false;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, w, a.root, 0, 0, &x, &y, &child)) return false;
    return x == bounds.x && y == bounds.y && a.width == bounds.w && a.height == bounds.h;
}

bool AwaitCover(::Display* display, Window w, const SDL_Rect& bounds, uint32_t ms) {
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        XSync(display, False);
        if (Covers(display, w, bounds)) return true;
        if (SDL_GetTicks() - start >= ms) return false;
        SDL_Delay(10);
    }
}

}  // namespace

bool TakeScreen(SDL_Window* window, const SDL_Rect& bounds) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    ::Display* display = info.info.x11.display;
    Window w = info.info.x11.window;
    if (WindowManagerRuns(display) && AwaitCover(display, w, bounds, kWindowManagerMs)) return true;
    // Nobody placed it: do what the window manager would have done.
    XMoveResizeWindow(display, w, bounds.x, bounds.y, static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, w);
    return AwaitCover(display, w, bounds, kOwnPlacementMs);
}

#else

bool TakeScreen(SDL_Window*, const SDL_Rect&) { return true; }
bool WindowManagerRuns(void*) { return false; }
bool ReadWindowProperty32(void*, unsigned long, const char*, unsigned long*) { return false; }

#endif

}  // namespace platform
