// Window objects: TWindow binds an object to the platform window so that the window's
// messages reach its virtual WindowProc (the object is the window's owner pointer from
// WM_CREATE to WM_NCDESTROY); DxDraw::DxFrame is the frame of the game's display: it
// repaints through the screen view, repaints a lost picture, re-acquires input on
// activation, hides the cursor when the screen draws its own and shows the menu bar in
// full screen only while the mouse touches the top edge.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window.h"

class Display;
class ssView;

// The window-class record: what the class gives every window made with it. The platform
// window reads only the procedure and the name; cbSize, style, hInstance, the icons, the
// cursor switch and the brush are kept for the record (the start-up fills them as the
// game's class asks, and tests read them back), not acted on.
struct WindowClass {
    uint32_t cbSize = 48;
    uint32_t style = 0;
    platform::WindowProcFn lpfnWndProc = nullptr;
    void* hInstance = nullptr;
    int hIcon = 0, hIconSm = 0;  // resource numbers; 0 the system's application icon
    bool bArrowCursor = true;
    int hbrBackground = 0;  // 0 white, 4 black (the stock brush numbers)
    std::u16string className;

    void Init(void* instance, const std::u16string& name);
    void InitForModule(const std::u16string& name);
    // Keeps the record as the class's; non-zero on success.
    int Register();
};

enum : uint32_t { CS_VREDRAW = 1, CS_HREDRAW = 2, CS_OWNDC = 0x20 };
enum : int { WHITE_BRUSH = 0, BLACK_BRUSH = 4 };

// Keeps the module instance for the classes and windows made later.
void InitWindowLibrary(void* instance);
// The class registered under name, or null.
const WindowClass* FindWindowClass(const std::u16string& name);

// Set by the screen view: 1 when the screen has no cursor picture of its own (the game),
// so the system's cursor shows.
extern int SystemCursor;

class TWindowBase {
public:
    virtual ~TWindowBase() = default;
};

class TWindow : public TWindowBase {
public:
    explicit TWindow(platform::IWindow* window = nullptr);
    ~TWindow() override;

    // Opens the platform window of the class with this caption and binds this object to
    // it (WM_CREATE reaches OnCreate and WindowProc); the rectangle gives the picture's
    // size. The object owns the window. Null on failure, with *error.
    platform::IWindow* Create(uint32_t exStyle, const std::u16string& className, const std::u16string& title,
                              uint32_t style, const RECT* rect, void* parent, platform::Menu* menu,
                              std::string* error = nullptr);
    // Binds this object to a window made elsewhere (which stays the caller's).
    void Attach(platform::IWindow* window);

    virtual void OnCreate(intptr_t /*lParam*/) {}
    virtual intptr_t WindowProc(uint32_t /*msg*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) { return 0; }

    // The procedure of every window bound to an object.
    static intptr_t StaticWindowProc(platform::IWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);

    platform::IWindow* m_hWnd;
    int m_bDestroyed = 0;

private:
    std::unique_ptr<platform::IWindow> m_pOwned;
};

namespace DxDraw {

class DxFrame : public TWindow {
public:
    DxFrame();
    ~DxFrame() override = default;

    intptr_t WindowProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // Switches between a window and full screen; 0 without a display, else 1.
    int ToggleFullScreen();

    Display* m_pDisplay = nullptr;
    ssView* m_pScreenView = nullptr;  // receives VM_PAINT
    int m_bActive = 1;
    bool m_bCursor = true;  // the frame's cursor: shown while inactive
    platform::Menu* m_hMenu = nullptr;

protected:
    void ShowMenuBar(bool show);
    // The input devices start over (activation); the application routes it to its input.
    virtual void ReacquireInput();
};

}  // namespace DxDraw
