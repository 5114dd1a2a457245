// The X server as another client sees the game window: found by the process that owns it,
// sent the close message a window manager sends, measured where the server really has it,
// and looked at on the screen itself. Xlib stays in x11_peer.cpp (its macros would meet
// the engine's names); a window manager for the tests that want one is started here too.
#pragma once

#include <sys/types.h>

#include <cstdint>

struct X11Geometry {
    int x, y, width, height;  // on the screen, the window's inside (no frame)
};

class X11Peer {
public:
    // A connection of its own to $DISPLAY; Ok() is false without one.
    X11Peer();
    ~X11Peer();
    X11Peer(const X11Peer&) = delete;
    X11Peer& operator=(const X11Peer&) = delete;
    bool Ok() const { return m_pDisplay != nullptr; }

    // The mapped window of this process (_NET_WM_PID) that has a WM_NAME, or 0.
    unsigned long OwnWindow();
    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window, as a window manager's close button
    // or Alt+F4 does; false when it could not be sent.
    bool SendDelete(unsigned long window);
    // Where the window lies on the screen; false when the server does not know it.
    bool Geometry(unsigned long window, X11Geometry* out);
    // The screen's pixel (x, y) as 0xRRGGBB, or 0xFF000000 when it cannot be read.
    uint32_t ScreenPixel(int x, int y);
    // True when a window manager says it runs (_NET_SUPPORTING_WM_CHECK).
    bool HasWindowManager();

private:
    void* m_pDisplay = nullptr;
};

// Debian's openbox, started as this process's child for a test and ended with it. Running()
// is false when it is not installed or did not come up within five seconds.
class OpenboxRun {
public:
    OpenboxRun();
    ~OpenboxRun();
    OpenboxRun(const OpenboxRun&) = delete;
    OpenboxRun& operator=(const OpenboxRun&) = delete;
    bool Running() const { return m_bRunning; }

private:
    pid_t m_pid = -1;
    bool m_bRunning = false;
};
