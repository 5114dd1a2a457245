// Window objects and the display's frame window (see window.h).
#include "dxdraw/window.h"

#include <map>

#include "dxdraw/display.h"
#include "dxdraw/view.h"
#include "platform/input.h"

namespace {

void* g_instance = nullptr;
// Carries a lost display from deactivation to the next activation in DxFrame::WindowProc. It is
// file-wide, so every frame shares it.
bool g_lostWhileInactive = false;

// Entries are never erased and map nodes do not move, so a pointer from FindWindowClass stays
// valid while later classes register.
std::map<std::u16string, WindowClass>& Classes() {
    static std::map<std::u16string, WindowClass> classes;
    return classes;
}

}  // namespace

int SystemCursor = 1;

void InitWindowLibrary(void* instance) { g_instance = instance; }

void WindowClass::Init(void* instance, const std::u16string& name) {
    cbSize = 48;
    style = CS_HREDRAW | CS_VREDRAW;
    lpfnWndProc = &TWindow::StaticWindowProc;
    hInstance = instance;
    hIcon = hIconSm = 0;
    bArrowCursor = true;
    hbrBackground = WHITE_BRUSH;
    className = name;
}

// Takes the instance InitWindowLibrary stored, so that call has to come first or hInstance stays
// null.
void WindowClass::InitForModule(const std::u16string& name) { Init(g_instance, name); }

// Stores a copy, so later changes to the caller's record have no effect. An empty or already
// registered name returns 0 and the first record stays.
int WindowClass::Register() {
    if (className.empty() || Classes().count(className)) return 0;
    Classes()[className] = *this;
    return 1;
}

const WindowClass* FindWindowClass(const std::u16string& name) {
    auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : &it->second;
}

TWindow::TWindow(platform::IWindow* window) : m_hWnd(window) {}

TWindow::~TWindow() {
    // Unbinding sends WM_DESTROY and WM_NCDESTROY to a procedure that no longer reaches
    // a derived class, so the window is let go first.
    if (m_hWnd && !m_bDestroyed && m_hWnd->GetOwner() == this) m_hWnd->SetOwner(nullptr, nullptr);
    m_pOwned.reset();
}

platform::IWindow* TWindow::Create(uint32_t /*exStyle*/, const std::u16string& className, const std::u16string& title,
                                   uint32_t /*style*/, const RECT* rect, void* /*parent*/, platform::Menu* menu,
                                   std::string* error) {
    std::string why;
    // A rectangle of 10, 20, 650, 500 gives 640 by 480; without one the size is 800 by 600.
    int w = rect ? rect->right - rect->left : 800, h = rect ? rect->bottom - rect->top : 600;
    std::unique_ptr<platform::IWindow> window = platform::CreateGameWindow(title, className, w, h, &why);
    if (!window) {
        if (error) *error = why;
        return nullptr;
    }
    m_pOwned = std::move(window);
    m_pOwned->SetMenu(menu);
    const WindowClass* cls = FindWindowClass(className);
    // An unregistered class name is no error: the window then gets the default procedure.
    platform::WindowProcFn proc = cls && cls->lpfnWndProc ? cls->lpfnWndProc : &TWindow::StaticWindowProc;
    m_pOwned->SetOwner(proc, this);
    // Set by StaticWindowProc while SetOwner delivers WM_CREATE, so a class procedure of its own
    // must pass that message on.
    return m_hWnd;
}

void TWindow::Attach(platform::IWindow* window) { window->SetOwner(&TWindow::StaticWindowProc, this); }

intptr_t TWindow::StaticWindowProc(platform::IWindow* window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_CREATE) {
        // In WM_CREATE lParam is the owner pointer itself; later messages ask the window for it.
        // The cast from void* requires that the owner was passed as a TWindow*.
        auto* self = static_cast<TWindow*>(reinterpret_cast<void*>(lParam));
        if (!self) return 0;
        self->m_hWnd = window;
        self->m_bDestroyed = 0;
        self->OnCreate(lParam);
        return self->WindowProc(msg, wParam, lParam);
    }
    auto* self = static_cast<TWindow*>(window->GetOwner());
    if (!self) return 0;
    // Set before the handler runs, while m_hWnd is cleared only after WM_NCDESTROY's handler,
    // which can therefore still use the window.
    if (msg == platform::WM_DESTROY) self->m_bDestroyed = 1;
    intptr_t result = self->WindowProc(msg, wParam, lParam);
    if (msg == platform::WM_NCDESTROY) self->m_hWnd = nullptr;
    return result;
}

namespace DxDraw {

DxFrame::DxFrame() : TWindow(nullptr) {}

void DxFrame::ShowMenuBar(bool show) {
    if (!m_hWnd) return;
    m_hWnd->SetMenu(show ? m_hMenu : nullptr);
}

int DxFrame::ToggleFullScreen() {
    if (!m_pDisplay) return 0;
    if (m_pDisplay->m_bWindowed) {
        ShowMenuBar(false);
        m_pDisplay->SwitchMode(1);
        // The flag is read again because the switch may not have happened; a display still
        // windowed gets its menu back. The result is 1 either way.
        if (m_pDisplay->m_bWindowed && m_hMenu) ShowMenuBar(true);
    } else {
        if (m_hMenu) ShowMenuBar(true);
        m_pDisplay->SwitchMode(0);
    }
    return 1;
}

void DxFrame::ReacquireInput() {
    if (m_hWnd && m_hWnd->Input()) m_hWnd->Input()->Reacquire();
}

intptr_t DxFrame::WindowProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    using namespace platform;
    switch (msg) {
    case WM_ACTIVATE:
        if ((wParam & 0xFFFF) == WA_ACTIVE || (wParam & 0xFFFF) == WA_CLICKACTIVE) {
            ReacquireInput();
            return 0;
        }
        break;
    case WM_PAINT:
        // Comes before painting, so the screen view repaints from a restored display.
        if (m_pDisplay && m_pDisplay->HasPrimary() && m_pDisplay->IsLost()) m_pDisplay->Restore();
        if (m_pDisplay && m_pScreenView) {
            RECT whole{0, 0, m_pDisplay->m_nWidth, m_pDisplay->m_nHeight};
            // lParam is an optional RECT pointer here; zero repaints the whole display.
            RECT* rect = lParam ? reinterpret_cast<RECT*>(lParam) : &whole;
            m_pScreenView->OnMessage(VM_PAINT, reinterpret_cast<ViewParam>(rect),
                                     reinterpret_cast<ViewParam>(static_cast<platform::IPresentTarget*>(m_hWnd)));
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        if (wParam) {
            m_bActive = 1;
            if (g_lostWhileInactive) {
                g_lostWhileInactive = false;
                ReacquireInput();
                if (m_pDisplay && m_pDisplay->IsLost()) m_pDisplay->Restore();
            }
        } else {
            if (m_pDisplay && m_pDisplay->IsLost()) g_lostWhileInactive = true;
            m_bActive = 0;
        }
        ReacquireInput();
        return 0;
    case WM_SETCURSOR:
        if (!SystemCursor && (lParam & 0xFFFF) == HTCLIENT) {
            // An active frame hides the system cursor; an inactive one shows it if m_bCursor is
            // set.
            if (m_hWnd) m_hWnd->ShowCursor(!m_bActive && m_bCursor);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_pDisplay && !m_pDisplay->m_bWindowed && m_hMenu && m_hWnd) {
            // The high word is taken unsigned, so y = -1 becomes 65535 and counts as away from the
            // edge. Rows 0 and 1 bring the menu up, row 2 removes it, and the GetMenu tests limit
            // SetMenu to actual changes.
            unsigned y = static_cast<unsigned>((lParam >> 16) & 0xFFFF);
            if (y < 2 && !m_hWnd->GetMenu()) ShowMenuBar(true);
            else if (y >= 2 && m_hWnd->GetMenu()) ShowMenuBar(false);
            return 0;
        }
        break;
    default: break;
    }
    return TWindow::WindowProc(msg, wParam, lParam);
}

}  // namespace DxDraw
