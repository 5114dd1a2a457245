// The SDL window: an SDL_Renderer with one streaming texture for the 800 x 600 picture,
// Dear ImGui for the menu bar, message boxes and dialogs, SDL events turned into the
// window messages of platform/window.h. In a window the picture sits below the menu
// bar at its own size; in desktop full screen it is scaled and letter-boxed and the
// menu bar, when the owner shows it, lies over its top.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/msgbox.h"
#include "platform/sdl/dialog_view_sdl.h"
#include "platform/sdl/input_sdl.h"
#include "platform/sdl/x11_screen.h"
#include "platform/terminate.h"
#include "platform/text.h"
#include "platform/window_base.h"

namespace platform {

namespace {

constexpr float kMenuFontSize = 16.0f;
constexpr float kDialogFontSize = 12.0f;  // 9 points, the dialogs' font
constexpr uint32_t kFrameFloorMs = 17;    // 60 Hz where there is no vertical blank to wait for
// Frames still composed after the last event or change, so that ImGui's hover and layout,
// which follow the input by a frame, settle on screen.
constexpr int kSettleFrames = 3;

// "終了(&X)" is shown as "終了(X)": ImGui has no mnemonics.
std::string MenuLabel(const std::u16string& text, int id) {
    std::u16string shown;
    for (char16_t c : text)
        if (c != u'&') shown += c;
    return Utf16ToUtf8(shown) + "##" + std::to_string(id);
}

std::string Label(const std::u16string& text) { return Utf16ToUtf8(text); }

class SdlWindow;

// Message boxes as ImGui modal popups over the window's picture.
class SdlWindowBoxHost : public IMessageBoxHost {
public:
    explicit SdlWindowBoxHost(SdlWindow* window) : m_pWindow(window) {}
    int Show(void* owner, const std::u16string& caption, const std::u16string& text, uint32_t style) override;

private:
    SdlWindow* m_pWindow;
};

class SdlWindow : public WindowBase {
public:
    ~SdlWindow() override;
    bool Open(const std::u16string& caption, int width, int height, std::string* error);

    void SetMenu(Menu* menu) override {
        m_pMenu = menu;
        Layout();
    }
    bool DispatchNext() override;
    void WaitMessage(uint32_t ms) override;
    bool SetFullScreen(bool fullScreen) override;
    bool TakeLost() override {
        bool lost = m_bLost;
        m_bLost = false;
        return lost;
    }
    void EndFrame() override;
    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    IInputSource* Input() override { return &m_input; }
    RECT PictureRect() const override {
        return RECT{m_rcPicture.x, m_rcPicture.y, m_rcPicture.x + m_rcPicture.w, m_rcPicture.y + m_rcPicture.h};
    }
    bool ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) override;
    std::vector<DisplayInfo> Displays() override;
    std::vector<DisplayMode> Modes() override;
    int RunDialog(DialogModel& model) override;
    void CopyRect(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, const RECT& rect) override;

    // A box or a dialog: an ImGui modal popup drawn inside the popups of the layers below
    // it. begin draws it (only the top layer takes keys) and answers whether the popup
    // began; events gives the top layer the SDL events it uses.
    struct ModalLayer {
        std::function<bool(bool top)> begin;
        std::function<void(const SDL_Event&)> events;
    };
    // A layer is shown from its scope's start to its end (the boxes and dialogs nest).
    class ModalScope {
    public:
        ModalScope(SdlWindow* window, ModalLayer* layer) : m_pWindow(window) { window->m_vModals.push_back(layer); }
        ~ModalScope() {
            m_pWindow->m_vModals.pop_back();
            if (m_pWindow->m_vModals.empty()) m_pWindow->m_input.HoldBackHeld();
        }
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        SdlWindow* m_pWindow;
    };
    // One frame of a nested loop: events go to ImGui and the top layer only, the picture is
    // shown with every layer over it. False when the player closed the window meanwhile.
    bool ModalFrame();
    int ModalDepth() const { return static_cast<int>(m_vModals.size()); }

private:
    void Translate(const SDL_Event& e);
    void Layout();
    // A window again: the game's size, centred.
    void RestoreWindowPlace();
    // Composes the output; with read, the composed pixels are read back before showing.
    void Render(const std::function<void()>& modal, std::vector<uint32_t>* read = nullptr, int* readW = nullptr,
                int* readH = nullptr);
    // Gives ImGui the pointer's place in the window (see the definition).
    void FollowPointer();
    void DrawMenuBar(bool enabled);
    void DrawModals(size_t from);
    // Whether this frame must be composed and shown: the picture changed, input or a window
    // event arrived lately, a menu is open, or the menu bar looks different.
    bool FrameChanged();
    // Makes the frame last 1/60 s at least (vsync does it when the present waited for it).
    void PaceFrame();
    int MenuBarHeight() const { return static_cast<int>(kMenuFontSize + 2 * 3 + 1); }

    SDL_Window* m_pWindow = nullptr;
    SDL_Renderer* m_pRenderer = nullptr;
    SDL_Texture* m_pTexture = nullptr;
    bool m_bImGui = false;
    bool m_bVsync = false;
    int m_nWidth = 800, m_nHeight = 600;
    std::vector<uint32_t> m_vPicture;
    RECT m_rcDirty{0, 0, 0, 0};
    SDL_Rect m_rcPicture{0, 0, 800, 600};  // where the picture goes in the output
    double m_dScale = 1.0;
    bool m_bLost = false;
    uint32_t m_nLastFrame = 0;
    int m_nSettle = kSettleFrames;  // frames still to compose after the last activity
    bool m_bMenuOpen = false;       // a menu of the bar was open in the last composed frame
    size_t m_nMenuBarLook = 0;      // the bar's popup titles and states when last composed
    SdlInputSource m_input;
    SdlWindowBoxHost m_boxHost{this};
    std::vector<ModalLayer*> m_vModals;
    ImFont* m_pDialogFont = nullptr;
};

SdlWindow::~SdlWindow() {
    ReleaseOwner();
    UseSystemMessageBoxes();
    if (m_bImGui) {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (m_pTexture) SDL_DestroyTexture(m_pTexture);
    if (m_pRenderer) SDL_DestroyRenderer(m_pRenderer);
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(const std::u16string& caption, int width, int height, std::string* error) {
    // Termination signals are the game's (platform/terminate.h), not a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is one request, which the owner answers (it asks first). SDL would
    // follow the last window's close with a quit event of its own, which the open question
    // would take as a second close and answer No to at once.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back on a driver whose windows nobody sees: a game that
    // would run unseen for ever. Only a driver asked for by name may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (!asked || !asked[0]) &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        auto named = [](const char* variable) {
            const char* value = std::getenv(variable);
            return std::string(variable) + (value && value[0] ? " \"" + std::string(value) + "\"" : " unset");
        };
        *error = "SDL video: no display to show the window on (" + named("DISPLAY") + ", " + named("WAYLAND_DISPLAY") +
                 "; VELM_HEADLESS=1 runs the game without a window)";
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_vPicture.assign(static_cast<size_t>(width) * height, 0);
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    m_pWindow = SDL_CreateWindow(Utf16ToUtf8(caption).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                 height + MenuBarHeight(), SDL_WINDOW_SHOWN);
    if (!m_pWindow) {
        *error = std::string("SDL window: ") + SDL_GetError();
        return false;
    }
    m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (m_pRenderer) {
        m_bVsync = true;
    } else {
        m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_pRenderer) {
        *error = std::string("SDL renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_pRenderer, &info) == 0) m_bVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_pTexture) {
        *error = std::string("SDL texture: ") + SDL_GetError();
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    FontLocation font;
    if (ResolveFontFace(u"IPAゴシック", &font)) {
        ImFontConfig config;
        config.FontNo = font.index;
        io.Fonts->AddFontFromFileTTF(font.path.c_str(), kMenuFontSize, &config, io.Fonts->GetGlyphRangesJapanese());
        m_pDialogFont = io.Fonts->AddFontFromFileTTF(font.path.c_str(), kDialogFontSize, &config,
                                                     io.Fonts->GetGlyphRangesJapanese());
    }
    UseDesktopLook();
    ImGui_ImplSDL2_InitForSDLRenderer(m_pWindow);
    ImGui_ImplSDLRenderer_Init(m_pRenderer);
    m_bImGui = true;
    m_input.SetWindow(m_pWindow);
    Layout();
    SetMessageBoxHost(&m_boxHost);
    m_nLastFrame = SDL_GetTicks();
    return true;
}

void SdlWindow::Layout() {
    if (!m_pRenderer) return;
    if (m_bFullScreen) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_pRenderer, &w, &h);
        double scale = std::min(static_cast<double>(w) / m_nWidth, static_cast<double>(h) / m_nHeight);
        if (scale <= 0) scale = 1.0;
        int pw = static_cast<int>(m_nWidth * scale), ph = static_cast<int>(m_nHeight * scale);
        m_rcPicture = SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
        m_dScale = scale;
    } else {
        m_rcPicture = SDL_Rect{0, MenuBarHeight(), m_nWidth, m_nHeight};
        m_dScale = 1.0;
    }
    // The input measures the cursor in window pixels, the renderer in output pixels.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(m_pWindow, &ww, &wh);
    SDL_GetRendererOutputSize(m_pRenderer, &ow, &oh);
    double toWindow = ow > 0 ? static_cast<double>(ww) / ow : 1.0;
    m_input.SetClientTransform(static_cast<int>(m_rcPicture.x * toWindow), static_cast<int>(m_rcPicture.y * toWindow),
                               m_dScale * toWindow);
    m_rcDirty = RECT{0, 0, m_nWidth, m_nHeight};
}

void SdlWindow::CopyRect(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, const RECT& rect) {
    int left = std::max<int>({rect.left, 0}), top = std::max<int>({rect.top, 0});
    int right = std::min({static_cast<int>(rect.right), width, m_nWidth});
    int bottom = std::min({static_cast<int>(rect.bottom), height, m_nHeight});
    if (left >= right || top >= bottom || !pixels) return;
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = pixels + pitch * y + static_cast<ptrdiff_t>(left) * 4;
        uint32_t* out = &m_vPicture[static_cast<size_t>(y) * m_nWidth + left];
        std::memcpy(out, row, static_cast<size_t>(right - left) * 4);
        for (int x = 0; x < right - left; ++x) out[x] |= 0xFF000000u;
    }
    if (m_rcDirty.left >= m_rcDirty.right || m_rcDirty.top >= m_rcDirty.bottom) {
        m_rcDirty = RECT{left, top, right, bottom};
    } else {
        m_rcDirty.left = std::min<int>(m_rcDirty.left, left);
        m_rcDirty.top = std::min<int>(m_rcDirty.top, top);
        m_rcDirty.right = std::max<int>(m_rcDirty.right, right);
        m_rcDirty.bottom = std::max<int>(m_rcDirty.bottom, bottom);
    }
}

void SdlWindow::Translate(const SDL_Event& e) {
    m_nSettle = kSettleFrames;
    if (m_bImGui) ImGui_ImplSDL2_ProcessEvent(&e);
    m_input.HandleEvent(e);
    m_input.NotePress(e);
    if (e.type == SDL_KEYDOWN && m_bMenuOpen) m_input.HoldBackKey(e.key.keysym.scancode);  // the menu's key
    switch (e.type) {
    case SDL_QUIT: PostMessage(WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessage(WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostMessage(WM_ACTIVATE, WA_ACTIVE, 0);
            PostMessage(WM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostMessage(WM_ACTIVATE, WA_INACTIVE, 0);
            PostMessage(WM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // Minimised without losing focus (some window managers): stand still anyway.
            m_input.SetActive(false);
            PostMessage(WM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            m_input.SetActive(true);
            PostMessage(WM_ACTIVATE, WA_ACTIVE, 0);
            PostMessage(WM_ACTIVATEAPP, 1, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Layout();
            PostMessage(WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED: PostMessage(WM_PAINT, 0, 0); break;
        default: break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        m_bLost = true;
        m_rcDirty = RECT{0, 0, m_nWidth, m_nHeight};
        PostMessage(WM_PAINT, 0, 0);
        break;
    case SDL_KEYDOWN: {
        if (e.key.repeat || (m_bImGui && ImGui::GetIO().WantTextInput)) break;
        int key = KeyCodeFromScancode(e.key.keysym.scancode);
        uint16_t mod = e.key.keysym.mod;
        for (const Accelerator& a : m_vAccelerators) {
            if (a.Matches(key, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0)) {
                PostMessage(WM_COMMAND, static_cast<uintptr_t>(a.command), 0);
                break;
            }
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        if (m_bImGui && ImGui::GetIO().WantCaptureMouse) break;  // over the menu bar
        POINT p = m_input.CursorPosition();
        int x = std::clamp<int>(p.x, 0, 0xFFFF), y = std::clamp<int>(p.y, 0, 0xFFFF);
        PostMessage(WM_SETCURSOR, 0, HTCLIENT | (WM_MOUSEMOVE << 16));
        PostMessage(WM_MOUSEMOVE, 0, static_cast<intptr_t>(y) << 16 | x);
        break;
    }
    default: break;
    }
}

bool SdlWindow::DispatchNext() {
    SDL_Event e;
    while (QueueEmpty()) {
        if (!SDL_PollEvent(&e)) return false;
        Translate(e);
    }
    return DispatchQueued();
}

void SdlWindow::WaitMessage(uint32_t ms) {
    SDL_Event e;
    if (QueueEmpty() && SDL_WaitEventTimeout(&e, static_cast<int>(ms))) Translate(e);
}

bool SdlWindow::SetFullScreen(bool fullScreen) {
    if (fullScreen == m_bFullScreen) return true;
    if (!fullScreen) {
        if (SDL_SetWindowFullscreen(m_pWindow, 0) != 0) return false;
        m_bFullScreen = false;
        RestoreWindowPlace();
        return true;
    }
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_pWindow)), &bounds) != 0) return false;
    if (SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    // SDL now draws for the whole screen; unless the window really lies over it, only a
    // part of the picture would show: then the game stays in its window.
    if (!TakeScreen(m_pWindow, bounds)) {
        SDL_SetWindowFullscreen(m_pWindow, 0);
        RestoreWindowPlace();
        return false;
    }
    m_bFullScreen = true;
    Layout();
    return true;
}

void SdlWindow::RestoreWindowPlace() {
    SDL_SetWindowSize(m_pWindow, m_nWidth, m_nHeight + MenuBarHeight());
    SDL_SetWindowPosition(m_pWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    Layout();
}

void SdlWindow::FollowPointer() {
    // The backend asks for the desktop-wide pointer position, which SDL's X11 driver keeps
    // in a cache that pointer motion does not always refresh (a pointer moved through XTest,
    // as xdotool moves it, left it behind): hovering over the menu bar or a dialog then
    // showed nothing until the next click. Over the window, the position SDL keeps from the
    // window's own motion events is current.
    if (!m_pWindow || SDL_GetMouseFocus() != m_pWindow) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
}

void SdlWindow::DrawMenuBar(bool enabled) {
    if (!m_pMenu) return;
    std::vector<MenuItem>* popups = &m_pMenu->popups;
    if (!ImGui::BeginMainMenuBar()) return;
    // Esc closes the innermost open menu, as on a desktop (ImGui does it only with its
    // keyboard navigation, which the game's keys rule out). Once a menu is open, moving over
    // another title opens that one: ImGui's own menu bar does it.
    bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    auto closeOnEscape = [&escape] {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        if (!escape || g.OpenPopupStack.Size != g.BeginPopupStack.Size) return;
        ImGui::ClosePopupToLevel(g.BeginPopupStack.Size - 1, true);
        escape = false;
    };
    std::function<void(std::vector<MenuItem>&)> items = [&](std::vector<MenuItem>& list) {
        for (MenuItem& item : list) {
            if (item.IsSeparator()) {
                ImGui::Separator();
            } else if (!item.items.empty()) {
                if (ImGui::BeginMenu(Label(item.text).c_str(), !item.grayed)) {
                    items(item.items);
                    closeOnEscape();
                    ImGui::EndMenu();
                }
            } else if (ImGui::MenuItem(MenuLabel(item.text, item.id).c_str(), nullptr, item.checked,
                                       !item.grayed && enabled)) {
                PostMessage(WM_COMMAND, static_cast<uintptr_t>(item.id), 0);
            }
        }
    };
    for (MenuItem& popup : *popups) {
        if (ImGui::BeginMenu(Label(popup.text).c_str(), enabled && !popup.grayed)) {
            items(popup.items);
            closeOnEscape();
            ImGui::EndMenu();
        }
    }
    ImGui::EndMainMenuBar();
}

// The popups' titles and whether each is grayed: all the bar shows while no menu is open.
size_t MenuBarLook(const Menu* menu) {
    if (!menu) return 0;
    std::u16string look;
    for (const MenuItem& popup : menu->popups) {
        look += popup.text;
        look += popup.grayed ? u'\x01' : u'\x02';
    }
    return std::hash<std::u16string>()(look);
}

bool SdlWindow::FrameChanged() {
    const bool dirty = m_rcDirty.left < m_rcDirty.right && m_rcDirty.top < m_rcDirty.bottom;
    return dirty || m_nSettle > 0 || m_bMenuOpen || MenuBarLook(m_pMenu) != m_nMenuBarLook;
}

void SdlWindow::Render(const std::function<void()>& modal, std::vector<uint32_t>* read, int* readW, int* readH) {
    // A box or a dialog keeps the frames coming after it closes, until the bar has settled.
    m_nSettle = modal ? kSettleFrames : std::max(0, m_nSettle - 1);
    m_nMenuBarLook = MenuBarLook(m_pMenu);
    if (m_rcDirty.left < m_rcDirty.right && m_rcDirty.top < m_rcDirty.bottom) {
        SDL_Rect r{m_rcDirty.left, m_rcDirty.top, m_rcDirty.right - m_rcDirty.left, m_rcDirty.bottom - m_rcDirty.top};
        SDL_UpdateTexture(m_pTexture, &r, &m_vPicture[static_cast<size_t>(r.y) * m_nWidth + r.x], m_nWidth * 4);
        m_rcDirty = RECT{0, 0, 0, 0};
    }
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    FollowPointer();
    ImGui::NewFrame();
    DrawMenuBar(!modal);
    if (modal) modal();
    m_bMenuOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    m_input.SetPointerOnMenu(m_bMenuOpen || ImGui::GetIO().WantCaptureMouse);
    ImGui::Render();
    // A mode switch can leave the renderer's viewport at the old window size.
    SDL_RenderSetViewport(m_pRenderer, nullptr);
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, &m_rcPicture);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (read) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_pRenderer, &w, &h);
        read->assign(static_cast<size_t>(w) * h, 0);
        *readW = w;
        *readH = h;
        if (w <= 0 || h <= 0 ||
            SDL_RenderReadPixels(m_pRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, read->data(), w * 4) != 0)
            read->clear();
    }
    SDL_RenderPresent(m_pRenderer);
    PaceFrame();
}

void SdlWindow::PaceFrame() {
    // Vsync paces the frames; without it (or when the present returns at once, as for a
    // hidden window, or when there was nothing to show) the frame still lasts 1/60 s.
    uint32_t now = SDL_GetTicks();
    if (now - m_nLastFrame < kFrameFloorMs) SDL_Delay(kFrameFloorMs - (now - m_nLastFrame));
    m_nLastFrame = SDL_GetTicks();
}

// A frame in which nothing changed is not composed again: the window still shows it.
void SdlWindow::EndFrame() {
    if (FrameChanged()) Render(nullptr);
    else PaceFrame();
}

bool SdlWindow::ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) {
    m_rcDirty = RECT{0, 0, m_nWidth, m_nHeight};
    // An open box or dialog is part of what the player sees.
    std::function<void()> modals;
    if (!m_vModals.empty()) modals = [this] { DrawModals(0); };
    Render(modals, pixels, width, height);
    return !pixels->empty();
}

void SdlWindow::DrawModals(size_t from) {
    if (from >= m_vModals.size()) return;
    if (!m_vModals[from]->begin(from + 1 == m_vModals.size())) return;
    DrawModals(from + 1);
    ImGui::EndPopup();
}

bool SdlWindow::ModalFrame() {
    SDL_Event e;
    bool closed = false;
    while (SDL_PollEvent(&e)) {
        if (m_bImGui) ImGui_ImplSDL2_ProcessEvent(&e);
        // Text typed into a box or dialog is not the game's.
        if (e.type != SDL_TEXTINPUT && e.type != SDL_TEXTEDITING) m_input.HandleEvent(e);
        if (!m_vModals.empty() && m_vModals.back()->events) m_vModals.back()->events(e);
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) closed = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Layout();
    }
    if (TerminationRequested()) closed = true;  // the box or dialog ends; the frame step quits
    Render([this] { DrawModals(0); });
    return !closed;
}

std::vector<DisplayInfo> SdlWindow::Displays() {
    std::vector<DisplayInfo> list;
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_GetDisplayName(i);
        list.push_back({Utf8ToUtf16(name ? name : "display"),
                        Utf8ToUtf16(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "")});
    }
    return list;
}

std::vector<DisplayMode> SdlWindow::Modes() {
    int display = std::max(0, SDL_GetWindowDisplayIndex(m_pWindow));
    SDL_DisplayMode desktop{};
    int refresh = SDL_GetDesktopDisplayMode(display, &desktop) == 0 ? desktop.refresh_rate : 60;
    // Desktop full screen scales the picture: the game's size is always there, at the
    // desktop's rate, in the depths the picture can be given in.
    std::vector<DisplayMode> modes = {{m_nWidth, m_nHeight, 16, refresh}, {m_nWidth, m_nHeight, 32, refresh}};
    int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0)
            modes.push_back({m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate});
    }
    return modes;
}

int SdlWindow::RunDialog(DialogModel& model) {
    model.OnInit();
    SdlDialogView view(model, m_pRenderer, m_pDialogFont, kDialogFontSize, ModalDepth());
    ModalLayer layer{[&](bool top) { return view.Begin(top); }, [&](const SDL_Event& e) { view.HandleEvent(e); }};
    ModalScope scope(this, &layer);
    while (!model.Ended()) {
        bool alive = ModalFrame();
        view.Apply();
        if (!alive && !model.Ended()) model.PlayerPress(IDCANCEL);
        if (!alive && !model.Ended()) model.CloseByHost(-1);
    }
    return model.Result();
}

// A box's buttons: the label and, for those whose label names one, the key that presses
// it (a desktop box takes Y for はい(Y)).
struct BoxButton {
    int id;
    const char* label;
    SDL_Scancode key;
};
constexpr BoxButton kBoxButtons[] = {
    {IDOK, "OK", SDL_SCANCODE_UNKNOWN},    {IDCANCEL, "キャンセル", SDL_SCANCODE_UNKNOWN},
    {IDABORT, "中止(A)", SDL_SCANCODE_A},  {IDRETRY, "再試行(R)", SDL_SCANCODE_R},
    {IDIGNORE, "無視(I)", SDL_SCANCODE_I}, {IDYES, "はい(Y)", SDL_SCANCODE_Y},
    {IDNO, "いいえ(N)", SDL_SCANCODE_N},
};

const BoxButton* FindBoxButton(int id) {
    for (const BoxButton& b : kBoxButtons)
        if (b.id == id) return &b;
    return nullptr;
}

const char* ButtonLabel(int id) {
    const BoxButton* b = FindBoxButton(id);
    return b ? b->label : "?";
}

// The button of buttons whose key the event presses, or 0.
int ButtonOfKey(const std::vector<int>& buttons, const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat || (e.key.keysym.mod & KMOD_CTRL)) return 0;
    for (int id : buttons) {
        const BoxButton* b = FindBoxButton(id);
        if (b && b->key != SDL_SCANCODE_UNKNOWN && b->key == e.key.keysym.scancode) return id;
    }
    return 0;
}

int SdlWindowBoxHost::Show(void*, const std::u16string& caption, const std::u16string& text, uint32_t style) {
    std::vector<int> buttons = MessageBoxButtons(style);
    int def = MessageBoxDefault(style);
    // The close box answers Cancel or No, or the only button.
    int closeAnswer = buttons.size() == 1 ? buttons[0] : def;
    for (int b : buttons)
        if (b == IDCANCEL || b == IDNO) closeAnswer = b;
    std::string title = Label(caption) + "###box";
    std::string body = Label(text);
    struct BoxIcon {
        uint32_t style;
        const char* mark;
        ImVec4 colour;
    };
    static const BoxIcon kIcons[] = {
        {MB_ICONERROR, "×", ImVec4(0.8f, 0.1f, 0.1f, 1)},
        {MB_ICONQUESTION, "？", ImVec4(0.1f, 0.3f, 0.8f, 1)},
        {MB_ICONWARNING, "！", ImVec4(0.8f, 0.6f, 0.0f, 1)},
        {MB_ICONINFORMATION, "ｉ", ImVec4(0.1f, 0.3f, 0.8f, 1)},
    };
    const char* icon = nullptr;
    ImVec4 colour(0, 0, 0, 1);
    for (const BoxIcon& i : kIcons) {
        if ((style & MB_ICONMASK) != i.style) continue;
        icon = i.mark;
        colour = i.colour;
    }
    int answer = 0;
    title += std::to_string(m_pWindow->ModalDepth());
    SdlWindow::ModalLayer layer;
    layer.begin = [&](bool top) {
        if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return false;
        if (icon) {
            ImGui::TextColored(colour, "%s", icon);
            ImGui::SameLine();
        }
        ImGui::TextUnformatted(body.c_str());
        ImGui::Spacing();
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (i) ImGui::SameLine();
            if (buttons[i] == def) ImGui::SetItemDefaultFocus();
            if (DesktopButton(ButtonLabel(buttons[i]), ImVec2(96, 0), buttons[i] == def)) answer = buttons[i];
        }
        if (top && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) && answer == 0) answer = def;
        if (top && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && answer == 0) answer = closeAnswer;
        return true;
    };
    layer.events = [&](const SDL_Event& e) {
        if (answer == 0) answer = ButtonOfKey(buttons, e);
    };
    SdlWindow::ModalScope scope(m_pWindow, &layer);
    while (answer == 0) {
        bool alive = m_pWindow->ModalFrame();
        if (!alive && answer == 0) answer = closeAnswer;
    }
    return answer;
}

// Boxes before the window exists (and after it is gone): the system's own.
class SdlSystemBoxHost : public IMessageBoxHost {
public:
    int Show(void*, const std::u16string& caption, const std::u16string& text, uint32_t style) override {
        std::vector<int> ids = MessageBoxButtons(style);
        int def = MessageBoxDefault(style);
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (int id : ids) {
            SDL_MessageBoxButtonData b{};
            b.buttonid = id;
            b.text = ButtonLabel(id);
            if (id == def) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (id == IDCANCEL || id == IDNO || ids.size() == 1) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            buttons.push_back(b);
        }
        uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
        if ((style & MB_ICONMASK) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        if ((style & MB_ICONMASK) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
        std::string title = Utf16ToUtf8(caption), body = Utf16ToUtf8(text);
        SDL_MessageBoxData data{};
        data.flags = flags;
        data.title = title.c_str();
        data.message = body.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) {
            // No way to show it (no display at all): say it on stderr and take the default.
            std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
            return def;
        }
        return pressed;
    }
};

}  // namespace

void UseSystemMessageBoxes() {
    static SdlSystemBoxHost host;
    const char* headless = std::getenv("VELM_HEADLESS");
    SetMessageBoxHost(headless && std::strcmp(headless, "1") == 0 ? nullptr : &host);
}

std::unique_ptr<IWindow> CreateSdlWindow(const std::u16string& caption, const std::u16string&, int width, int height,
                                         std::string* error) {
    auto window = std::make_unique<SdlWindow>();
    if (!window->Open(caption, width, height, error)) return nullptr;
    return window;
}

}  // namespace platform
