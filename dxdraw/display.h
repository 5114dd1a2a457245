// The display: the game's picture in a window or in full screen at 800 x 600. The mode
// search and its fall-backs run over the modes the platform window offers (desktop full
// screen scales the picture, so the sizes and depths it lists are what it can show);
// the picture itself always reaches the window through the screen view's present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"

// A display device as the driver chooser sees it.
struct DisplayDevice {
    char16_t szDescription[128];  // at most 127 units, always terminated
    char16_t szDriverName[128];
    int nIndex;  // the platform's display index
};

// The chooser's view of the devices: count and table.
struct DisplayDeviceList {
    int32_t nCount;
    DisplayDevice* pDevices;
};
// Returns the index of the device to use, or -1 (any index outside the table: the first).
using DisplayDeviceChooser = int (*)(DisplayDeviceList* devices);

constexpr int kMaxDisplayDevices = 32;
constexpr int kMaxDisplayModes = 1024;

// The mode search: 0 found; 1 the refresh rate is not offered (with w, h and bpp);
// 2 the depth is not offered (at w x h); 3 the size is not offered.
int FindDisplayMode(const std::vector<platform::DisplayMode>& modes, int w, int h, int bpp, int refresh);

// Formats the message (at most 127 units) and shows it owned by the game window,
// captioned "DirectDraw Initialize", with OK; returns code.
int ReportDisplayError(platform::IWindow* window, int code, const char16_t* format, ...);

// The installed display library's version as 0x100 * major + minor: the platform layer
// always gives everything the game asks for.
int GetDirectXVersion();

class Display {
public:
    Display();
    ~Display();

    // Sets up the display for window (w x h, bpp asked, full screen or a window), with
    // the mode fall-backs and their notes; 0 on success, non-zero on failure.
    int Init(platform::IWindow* window, int width, int height, int bitsPerPixel, int fullScreen,
             DisplayDeviceChooser chooser, int refreshRate);
    // Full screen (1) or a window (0); nothing when already there. A failed switch to
    // full screen goes back to a window.
    void SwitchMode(int toFullScreen);
    // Clears the window's picture to colour (0x00RRGGBB).
    void ClearBackBuffer(uint32_t colour);
    // Forgets the window; the display can be set up again.
    void ReleaseInterfaces();
    void Release() { ReleaseInterfaces(); }
    // Back to the desktop's mode at shutdown: a window.
    void RestoreDisplayMode();

    // The picture was lost (the renderer was reset) since the last call.
    bool IsLost();
    // Repaints the whole picture (the frame window does it through the screen view).
    void Restore();

    bool HasPrimary() const { return m_pWindow != nullptr; }
    platform::IWindow* GetWindow() const { return m_pWindow; }

    int m_bWindowed = 0;
    RECT m_rcClient{};        // client rectangle, client coordinates
    RECT m_rcScreenClient{};  // the same on the screen
    RECT m_rcSavedWindow{};
    int m_nWidth = 0, m_nHeight = 0, m_nBitsPerPixel = 0, m_nRefreshRate = 0;
    int m_bGdiPresent = 1;
    std::vector<platform::DisplayMode> m_vModes;  // the mode table, at most 1024
    std::vector<DisplayDevice> m_vDevices;        // at most 32
    int m_nChosenDevice = -1;

private:
    int CreateSurfaces(int fullScreen);
    void TakeClientRects();

    platform::IWindow* m_pWindow = nullptr;
    bool m_bLost = false;
};
