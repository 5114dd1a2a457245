// The game window: one top-level window with a menu bar above an 800 x 600 picture, the
// message queue the frame step empties, the accelerators, activation and the close
// request. Two forms: the SDL one (platform/sdl/, ImGui draws the menu bar, the boxes and
// the dialogs) and the headless one (platform/headless/), whose events a test posts.
// Events reach the window's owner as Win32-valued messages, so the window procedures of
// the engine read them the way the game has always read them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/present.h"
#include "platform/types.h"

namespace platform {

class IInputSource;
class DialogModel;

// Messages, with Win32's values and parameters.
enum : uint32_t {
    WM_CREATE = 0x0001,  // lParam: the owner pointer given to SetOwner
    WM_DESTROY = 0x0002,
    WM_ACTIVATE = 0x0006,     // low word of wParam: WA_INACTIVE, WA_ACTIVE
    WM_PAINT = 0x000F,        // lParam: RECT* to repaint
    WM_CLOSE = 0x0010,        // the close box, Alt+F4 or the system menu
    WM_ACTIVATEAPP = 0x001C,  // wParam: 1 activated, 0 deactivated
    WM_SETCURSOR = 0x0020,    // low word of lParam: the hit-test code
    WM_NCDESTROY = 0x0082,
    WM_CHAR = 0x0102,       // wParam: UTF-16 unit, lParam: repeat count 1
    WM_COMMAND = 0x0111,    // low word of wParam: menu or accelerator identifier
    WM_MOUSEMOVE = 0x0200,  // lParam: x in the low word, y in the high word (client pixels)
};
enum : int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : int { HTCLIENT = 1 };

// The window procedure of the owner: (window, message, wParam, lParam) -> result.
using WindowProcFn = intptr_t (*)(class IWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// The menu bar: popups of items, each found by its identifier.
struct MenuItem {
    std::u16string text;  // "&X" marks the mnemonic; empty with id 0: a separator
    int id = 0;           // command identifier, 0 for popups and separators
    bool grayed = false;
    bool checked = false;         // a radio check
    std::vector<MenuItem> items;  // a popup's items
    bool IsSeparator() const { return text.empty() && id == 0 && items.empty(); }
};

class Menu {
public:
    std::vector<MenuItem> popups;

    // The item with the identifier anywhere in the tree, or null.
    MenuItem* Find(int id);
    // Grays (true) or enables an item; false when there is none with the identifier.
    bool Gray(int id, bool grayed);
    bool IsGrayed(int id);
    // True when a click can choose the item: it exists, opens no popup, and neither it nor
    // a popup above it is grayed.
    bool CanChoose(int id);
    // Checks id and unchecks the other items first..last; false when id has no item.
    bool CheckRadio(int first, int last, int id);
    bool IsChecked(int id);
    // Removes the popup at position; false when there is none.
    bool DeletePopup(size_t position);
};

// An accelerator: a key (keyboard code of platform/input.h) with its modifiers.
struct Accelerator {
    int key;
    bool alt, ctrl, shift;
    int command;
    // A press of key with exactly these modifiers held.
    bool Matches(int pressed, bool altHeld, bool ctrlHeld, bool shiftHeld) const {
        return pressed == key && altHeld == alt && ctrlHeld == ctrl && shiftHeld == shift;
    }
};

// A display mode the full-screen form can show.
struct DisplayMode {
    int width, height, bitsPerPixel, refreshRate;
};
// A display of the system.
struct DisplayInfo {
    std::u16string description, driverName;
};

class IWindow : public IPresentTarget {
public:
    // The owner's procedure and the owner pointer (the object bound to the window); the
    // window sends WM_CREATE to it at once. Null removes both; nothing is sent after.
    virtual void SetOwner(WindowProcFn proc, void* owner) = 0;
    virtual void* GetOwner() const = 0;

    // The menu bar shown (the window keeps the pointer; null: no menu bar). In a window
    // the picture stays 800 x 600 below it.
    virtual void SetMenu(Menu* menu) = 0;
    virtual Menu* GetMenu() const = 0;
    // The accelerator table; a match posts WM_COMMAND instead of passing the key on.
    virtual void SetAccelerators(const std::vector<Accelerator>& table) = 0;

    // Takes the next message off the queue, translates accelerators and sends it to the
    // owner. False when the queue is empty.
    virtual bool DispatchNext() = 0;
    // While nothing is queued, waits up to ms for a message (the inactive pump uses it so
    // that it does not burn a core).
    virtual void WaitMessage(uint32_t ms) = 0;
    // Queues a message for the owner.
    virtual void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    // Sends a message to the owner at once and returns its answer.
    intptr_t SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // Desktop full screen (picture scaled and letter-boxed) or a window; false when the
    // switch failed (the window stays as it was).
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    // True once after the picture was lost (the renderer was reset): the caller repaints.
    virtual bool TakeLost() = 0;
    // Shows the picture and, in a window, waits for the vertical blank (60 Hz at least).
    virtual void EndFrame() = 0;
    // Hides the system cursor over the picture (the game draws its own), or shows it.
    virtual void ShowCursor(bool show) = 0;

    // Where the picture lies in the window's output, in output pixels (below the menu bar
    // in a window; scaled and centred in full screen).
    virtual RECT PictureRect() const = 0;
    // The window's output as the player sees it (menu bar included), rows top to bottom,
    // pixels 0xAARRGGBB. False when it cannot be read.
    virtual bool ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) = 0;

    // The input of this window; the window owns it.
    virtual IInputSource* Input() = 0;
    // The displays and the modes of the one the window is on.
    virtual std::vector<DisplayInfo> Displays() = 0;
    virtual std::vector<DisplayMode> Modes() = 0;

    // Runs a modal dialog centred over the window until the model ends; returns its result.
    // No frames are stepped meanwhile. The SDL form draws the model's template; closing the
    // window cancels it. Headless: driven by the dialog script (VELM_DIALOGS), else answered
    // from the answers list (platform/msgbox.h); logged to VELM_BOX_LOG either way.
    virtual int RunDialog(DialogModel& model) = 0;

    // The owner's procedure, for SendMessage.
    virtual WindowProcFn GetProc() const = 0;
};

// Opens the window of this process: headless when VELM_HEADLESS=1, else SDL. Caption
// and class are UTF-16; the picture is width x height. Null with *error on failure.
std::unique_ptr<IWindow> CreateGameWindow(const std::u16string& caption, const std::u16string& className, int width,
                                          int height, std::string* error);

// Message boxes before a window exists (and after it is gone): the system's own
// (SDL_ShowMessageBox), or the headless host when VELM_HEADLESS=1. A window installs
// its own host while it is open.
void UseSystemMessageBoxes();

// The single instance: takes an advisory lock named after the class in the settings folder,
// beside the data it guards (two processes that share that folder exclude each other, in
// whatever session they run). False when another process holds it. The lock lasts for the
// process.
bool AcquireInstanceLock(const std::u16string& className, const std::string& settingsFolder);

}  // namespace platform
