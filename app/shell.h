// The game's shell: the window, the display, the input and the screen view brought up
// the way the start-up does, frames stepped until the player quits, then everything
// torn down and the screen mode remembered for the ini file.
#pragma once

#include <memory>
#include <string>

#include "app/winapp.h"
#include "dxdraw/display.h"
#include "dxdraw/drawview.h"
#include "dxdraw/screen.h"

class GameShell {
public:
    GameShell();
    ~GameShell();

    // Opens the window (class "VELM", menu 110 without the Debug popup unless debug),
    // the display (800 x 600, 24 bits asked, full screen from the settings), the input
    // and the screen view under the root group, and checks the menu's radio items from
    // the settings. 0 on success; 1 after a box when a device failed.
    int Start();
    // Steps frames until the quit error; menu requests without a run to end are let go.
    // Any other error goes to the debug output and ends the loop as well.
    void RunUntilQuit();
    // The screen view closed, the tasks released, the display's mode stored in
    // EndedWindowed and restored, the input closed. Safe to call twice.
    void Shutdown();

    WinApp m_app;
    std::unique_ptr<Display> m_pDisplay;
    DrawGroup* m_pRoot = nullptr;
    DxDraw::DxScreenSurface32* m_pScreen = nullptr;
    DrawContext m_context;

private:
    bool m_bInputUp = false;
};

// The program: one instance only, the settings and options read from the command line
// and the ini file, the shell run, the settings written back. Returns the exit code: 0,
// or 1 when the window could not be made (nothing ran).
int RunVelm(int argc, const char* const* argv);
