// The application window: the frame window of the display with the game's class
// "VELM", the menu bar (menu 110) and accelerators (table 128). Its procedure confirms
// closing, tracks activation, takes typed characters for the input record and carries
// out the menu commands: some at once, others as a request the next frame step turns
// into a ScriptException.
#pragma once

#include <memory>
#include <vector>

#include "dxdraw/window.h"
#include "platform/window.h"

// Menu and accelerator identifiers.
enum : int {
    ID_EXIT = 40000,
    ID_TOGGLE_SCREEN = 40001,  // Alt+Enter
    ID_F10 = 40002,            // F10: no effect
    ID_TITLE = 40003,
    ID_SKIP_1 = 40004,
    ID_SKIP_2 = 40005,
    ID_SKIP_4 = 40006,
    ID_SKIP_8 = 40007,
    ID_SKIP_16 = 40008,
    ID_SKIP_AUTO = 40009,
    ID_SAVE = 40010,
    ID_LOAD = 40011,
    ID_GOBACK = 40012,  // Ctrl+Z
    ID_DEBUG_VARIABLES = 40013,
    ID_FLAGS = 40014,
    ID_MSG_SLOW = 40017,
    ID_MSG_NORMAL = 40018,
    ID_MSG_FAST = 40019,
    ID_MSG_FASTEST = 40020,
    ID_AUTO_FIRST = 40021,  // radio group start; no item
    ID_AUTO_SLOW = 40022,
    ID_AUTO_NORMAL = 40023,
    ID_AUTO_FAST = 40024,
    ID_AUTO_FASTEST = 40025,
    ID_SOUND_SETTINGS = 40027,
    ID_SYSTEM_SETTINGS = 40028,
    ID_NAME = 40029,
    ID_MANUAL = 40030,
};

// The commands of a run: grayed whenever no run is under way.
inline constexpr int kRunCommandItems[] = {ID_TITLE, ID_SAVE, ID_LOAD, ID_DEBUG_VARIABLES, ID_GOBACK};

// The drawing-speed items: the SkipFrame setting each stands for and the frame-skip
// words (reload and counter) it gives the screen view.
struct DrawSpeedItem {
    int id;
    int skipFrame;
    int skipWord;
};
inline constexpr DrawSpeedItem kDrawSpeedItems[] = {
    {ID_SKIP_1, 1, 0}, {ID_SKIP_2, 2, 1},    {ID_SKIP_4, 4, 3},
    {ID_SKIP_8, 8, 7}, {ID_SKIP_16, 16, 15}, {ID_SKIP_AUTO, 0, 0},  // automatic: measured
};
// The item of a SkipFrame setting; ID_SKIP_1 for a value no item stands for.
int DrawSpeedItemFor(int skipFrame);

// Menu 110, whole (the Debug popup is third).
platform::Menu MakeGameMenu();
// Accelerator table 128: F10, Alt+Enter, Ctrl+Z.
std::vector<platform::Accelerator> MakeGameAccelerators();

class WinApp : public DxDraw::DxFrame {
public:
    WinApp();
    ~WinApp() override;

    intptr_t WindowProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Registers the class "VELM", loads the menu (without the Debug popup unless debug)
    // and opens the window "Lumivale　体験版" with an 800 x 600 picture. False with
    // *error when the window cannot be opened.
    bool CreateMainWindow(bool debugMenu, std::string* error);

    platform::Menu m_menu;
    std::unique_ptr<WindowClass> m_pClass;

protected:
    void ReacquireInput() override;
};

// The application window of the process, or null.
extern WinApp* MainApp;
