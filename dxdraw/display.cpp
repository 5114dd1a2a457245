// The display set-up over the platform window (see display.h).
#include "dxdraw/display.h"

#include <cstdarg>
#include <cstring>

#include "platform/format.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// Picks a display mode the platform window offers and puts that window into full screen or a
// window, reporting failures in message boxes. Display::Init copies the device and mode tables,
// walks the fall-backs with FindDisplayMode, stores the result in the members and hands over to
// CreateSurfaces, which SwitchMode reuses later. The window pointer is borrowed, and the later
// calls do nothing while it is null. The lost flag is latched by IsLost and cleared by Restore or
// a successful CreateSurfaces.
constexpr int kDisplayFailed = -1;

void ShowNote(platform::IWindow* window, const char16_t* text) {
    platform::ShowMessageBox(window ? window->GetOwner() : nullptr, u"DirectDraw 初期化", text, platform::MB_OK);
}

// out must hold 128 units: at most 127 are asked for, which leaves room for the terminator written
// behind them.
void CopyCut(char16_t* out, const std::u16string& text) {
    size_t n = platform::CutAtCharacter(text.data(), text.size(), 127);
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
}

}  // namespace

// Scans the whole list, because a later entry may match better than an earlier one. With only 800
// x 600 x 32 at 60 Hz listed, asking 32 bits at 75 gives 1, 24 bits gives 2 and 640 x 480 gives 3.
// A refresh of 0 accepts any rate, so 1 is then impossible.
int FindDisplayMode(const std::vector<platform::DisplayMode>& modes, int w, int h, int bpp, int refresh) {
    bool all = false, depth = false, size = false;
    for (const platform::DisplayMode& m : modes) {
        if (m.width != w || m.height != h) continue;
        size = true;
        if (m.bitsPerPixel != bpp) continue;
        depth = true;
        if (m.refreshRate == refresh) all = true;
    }
    if (refresh != 0) {
        if (all) return 0;
        if (depth) return 1;
    } else if (depth) {
        return 0;
    }
    return size ? 2 : 3;
}

// Accepts a null window, the box then having no owner. Handing code back lets a caller report and
// return in one statement.
int ReportDisplayError(platform::IWindow* window, int code, const char16_t* format, ...) {
    char16_t text[128];
    va_list args;
    va_start(args, format);
    platform::FormatV(text, 128, format, args);
    va_end(args);
    platform::ShowMessageBox(window ? window->GetOwner() : nullptr, u"DirectDraw Initialize", text, platform::MB_OK);
    return code;
}

int GetDirectXVersion() { return 0x800; }

Display::Display() = default;

Display::~Display() { ReleaseInterfaces(); }

int Display::Init(platform::IWindow* window, int width, int height, int bitsPerPixel, int fullScreen,
                  DisplayDeviceChooser chooser, int refreshRate) {
    // Drops the old window first, so a failed second Init leaves the display unset and not on its
    // former window.
    ReleaseInterfaces();
    m_vDevices.clear();
    m_nChosenDevice = -1;
    if (window && chooser) {
        std::vector<platform::DisplayInfo> displays = window->Displays();
        for (size_t i = 0; i < displays.size() && m_vDevices.size() < kMaxDisplayDevices; ++i) {
            DisplayDevice d{};
            CopyCut(d.szDescription, displays[i].description);
            CopyCut(d.szDriverName, displays[i].driverName);
            d.nIndex = static_cast<int>(i);
            m_vDevices.push_back(d);
        }
        // The list points into m_vDevices, so the chooser may use it only during the call. Its
        // answer is just recorded in m_nChosenDevice; the mode search below does not depend on it.
        DisplayDeviceList list{static_cast<int32_t>(m_vDevices.size()), m_vDevices.data()};
        int chosen = chooser(&list);
        m_nChosenDevice = chosen >= 0 && chosen < list.nCount ? chosen : -1;
    }
    if (!window) return ReportDisplayError(window, kDisplayFailed, u"DirectX 7 がインストールされていません。");
    m_pWindow = window;

    m_vModes = window->Modes();
    if (m_vModes.size() > kMaxDisplayModes) m_vModes.resize(kMaxDisplayModes);

    // The depths tried in turn after the one asked for, and the note when none is there.
    static const int kAfter16[] = {16, 32, 24}, kAfter32[] = {32, 24, 16}, kAfter24[] = {24, 32, 16};
    // Entry 0 is the depth asked for, so the fall-backs start at entry 1. The note number is fixed
    // here by the first depth and stays the same whichever depths are tried later.
    const int* order = bitsPerPixel == 16 ? kAfter16 : bitsPerPixel == 32 ? kAfter32 : kAfter24;
    int note = bitsPerPixel == 16 ? 1 : bitsPerPixel == 32 ? 2 : 3;
    // Another depth is searched as 24 would be (the game always asks 24).
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) bitsPerPixel = 24;
    int tried = 0;
    bool toWindow = false;
    // Ends because a result of 1 sets the rate to 0, after which 1 cannot recur, and each retry on
    // 2 uses up one of three depths. Asking 24 bits at 75 Hz where only 32 at 60 exists goes 2,
    // then 1, then 0, ending at 32 bits with rate 0.
    for (;;) {
        int found = FindDisplayMode(m_vModes, width, height, bitsPerPixel, refreshRate);
        if (found == 0) break;
        if (found == 1) {
            refreshRate = 0;
            if (fullScreen) ShowNote(window, u"リフレッシュレートをデフォルトに変更します。");
            continue;
        }
        if (found == 2 && tried + 1 < 3) {
            bitsPerPixel = order[++tried];
            continue;
        }
        if (found == 3) note = 4;
        toWindow = true;
        break;
    }
    // When a window was asked for, a failed search passes without a note and set-up goes on.
    if (toWindow && fullScreen) {
        static const char16_t* const kNotes[] = {
            u"ウィンドウモードに変更します(1)。", u"ウィンドウモードに変更します(2)。",
            u"ウィンドウモードに変更します(3)。", u"ウィンドウモードに変更します(4)。"};
        ShowNote(window, kNotes[note - 1]);
        fullScreen = 0;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nBitsPerPixel = bitsPerPixel;
    m_nRefreshRate = refreshRate;
    int result = CreateSurfaces(fullScreen);
    if (result != 0) {
        // This clears m_pWindow, so the step back to a window has to go through the parameter.
        ReleaseInterfaces();
        window->SetFullScreen(false);
    }
    return result;
}

void Display::TakeClientRects() {
    m_rcClient = RECT{0, 0, m_nWidth, m_nHeight};
    m_rcScreenClient = m_rcClient;
}

// Needs m_pWindow and the size members set beforehand. m_bWindowed is written before the platform
// call, so a failed full-screen attempt leaves it at 0 until a windowed call sets it again.
int Display::CreateSurfaces(int fullScreen) {
    if (!m_pWindow) return ReportDisplayError(m_pWindow, kDisplayFailed, u"CreateSurface FAILED");
    if (fullScreen) {
        m_bWindowed = 0;
        m_rcSavedWindow = RECT{0, 0, m_nWidth, m_nHeight};
        if (!m_pWindow->SetFullScreen(true)) {
            m_pWindow->SetFullScreen(false);
            return ReportDisplayError(m_pWindow, kDisplayFailed, u"フルスクリーンに設定できませんでした。");
        }
    } else {
        m_bWindowed = 1;
        if (!m_pWindow->SetFullScreen(false))
            return ReportDisplayError(m_pWindow, kDisplayFailed, u"SetCooperativeLevel FAILED");
    }
    TakeClientRects();
    m_bLost = false;
    return 0;
}

void Display::SwitchMode(int toFullScreen) {
    if (!m_pWindow) return;
    if (toFullScreen) {
        if (!m_bWindowed) return;
        // The second call also puts m_bWindowed back to 1 after the failed attempt.
        if (CreateSurfaces(1) != 0) CreateSurfaces(0);
    } else {
        if (m_bWindowed) return;
        CreateSurfaces(0);
    }
}

void Display::ClearBackBuffer(uint32_t colour) {
    if (!m_pWindow || m_nWidth <= 0 || m_nHeight <= 0) return;
    // One 32-bit word per pixel, hence the row pitch of width * 4. The cast makes the product a
    // size_t, and the mask clears the top byte of the colour.
    std::vector<uint32_t> pixels(static_cast<size_t>(m_nWidth) * m_nHeight, colour & 0xFFFFFF);
    m_pWindow->CopyRect(reinterpret_cast<const uint8_t*>(pixels.data()), m_nWidth * 4, m_nWidth, m_nHeight,
                        RECT{0, 0, m_nWidth, m_nHeight});
}

void Display::ReleaseInterfaces() { m_pWindow = nullptr; }

// Works only while a window is held, so it must come before ReleaseInterfaces.
void Display::RestoreDisplayMode() {
    if (m_pWindow) m_pWindow->SetFullScreen(false);
}

// The platform's report is taken over into m_bLost, so the answer stays true on repeated calls
// until the flag is cleared.
bool Display::IsLost() {
    if (m_pWindow && m_pWindow->TakeLost()) m_bLost = true;
    return m_bLost;
}

// Only clears the flag; nothing is drawn here.
void Display::Restore() { m_bLost = false; }
