// The X server as another client sees the game window (see x11_peer.h).
#include "tests/xvfb/x11_peer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/sdl/x11_screen.h"

namespace {

::Display* Connection(void* display) { return static_cast<::Display*>(display); }

// The window's _NET_WM_PID, or -1.
long WindowPid(::Display* display, Window w) {
    unsigned long pid = 0;
    return platform::ReadWindowProperty32(display, w, "_NET_WM_PID", &pid) ? static_cast<long>(pid) : -1;
}

// Depth first below w: a window manager puts the game's window inside a frame of its own.
Window FindOwn(::Display* display, Window w, long pid) {
    XWindowAttributes a;
    char* name = nullptr;
    // The pid is compared first, and the -1 of a window without the property never matches a real
    // pid. XFetchName comes last because it allocates: a name it returns always reaches the XFree
    // below.
    if (WindowPid(display, w) == pid && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable &&
        XFetchName(display, w, &name) && name) {
        XFree(name);
        return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = FindOwn(display, children[i], pid);
        if (children) XFree(children);
    }
    return found;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

X11Peer::X11Peer() : m_pDisplay(XOpenDisplay(nullptr)) {}

X11Peer::~X11Peer() {
    if (m_pDisplay) XCloseDisplay(Connection(m_pDisplay));
}

unsigned long X11Peer::OwnWindow() {
    if (!m_pDisplay) return 0;
    ::Display* display = Connection(m_pDisplay);
    // Waits for this connection's requests only; what the game still holds in its own connection's
    // buffer is not pushed out by it.
    XSync(display, False);
    return FindOwn(display, DefaultRootWindow(display), static_cast<long>(getpid()));
}

bool X11Peer::SendDelete(unsigned long window) {
    if (!m_pDisplay || !window) return false;
    ::Display* display = Connection(m_pDisplay);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, so the
    // game need not have selected anything. The result only tells whether Xlib could encode the
    // event, not whether the game acted on it.
    Status sent = XSendEvent(display, window, False, NoEventMask, &e);
    XSync(display, False);
    return sent != 0;
}

bool X11Peer::Geometry(unsigned long window, X11Geometry* out) {
    if (!m_pDisplay || !window) return false;
    ::Display* display = Connection(m_pDisplay);
    XSync(display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return false;
    Window child = 0;
    // a.x and a.y are relative to the parent, which is a frame under a window manager, so the
    // inner corner (0, 0) is translated to the root instead.
    if (!XTranslateCoordinates(display, window, a.root, 0, 0, &out->x, &out->y, &child)) return false;
    out->width = a.width;
    out->height = a.height;
    return true;
}

uint32_t X11Peer::ScreenPixel(int x, int y) {
    // No real pixel equals this: each channel is at most 255, which leaves the top byte zero.
    if (!m_pDisplay) return 0xFF000000u;
    ::Display* display = Connection(m_pDisplay);
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFF000000u;
    unsigned long p = XGetPixel(image, 0, 0);
    // Scales a channel to 0..255 whatever its width: with mask 0xF800 the shift is 11 and the
    // maximum 31, so a raw 16 gives 16 * 255 / 31 = 131. An empty mask must return early, as the
    // shift loop would find no set bit.
    auto channel = [&](unsigned long mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return static_cast<uint32_t>(((p & mask) >> shift) * 255 / (mask >> shift));
    };
    uint32_t rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
}

bool X11Peer::HasWindowManager() { return m_pDisplay && platform::WindowManagerRuns(m_pDisplay); }

OpenboxRun::OpenboxRun() {
    m_pid = fork();
    if (m_pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    if (m_pid < 0) return;
    X11Peer peer;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            // The child is already reaped here, so the destructor must not signal or wait for its
            // pid. After a timeout m_pid stays set, and the destructor still ends the child.
            m_pid = -1;  // not installed, or it could not start
            return;
        }
        if (peer.HasWindowManager()) {
            m_bRunning = true;
            return;
        }
        Sleep(50);
    }
}

OpenboxRun::~OpenboxRun() {
    // Also guards kill, where -1 would address every process this user may signal.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    // The next test meets a screen without one.
    X11Peer peer;
    for (int i = 0; i < 100 && peer.HasWindowManager(); ++i) Sleep(20);
}
