// What the X window tests see of a dialog: the window's picture taken while the dialog is
// drawn (when Esc reaches its model), the dialog's box found over the red game, and the
// place of each control of its template in that picture.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/sdl/event_injection.h"
#include "platform/window.h"

// The window's picture, pixels 0x00RRGGBB.
struct WindowShot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;

    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    }
    // Brightness 0..255.
    int Lum(int x, int y) const {
        uint32_t p = At(x, y);
        return static_cast<int>((299 * ((p >> 16) & 0xFF) + 587 * ((p >> 8) & 0xFF) + 114 * (p & 0xFF)) / 1000);
    }
    bool Reddish(int x, int y) const {
        uint32_t p = At(x, y);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > g + 40 && r > b + 40;
    }
};

// A dialog that takes the window's picture when Esc reaches it, while it is still drawn.
template <class Base>
class Shot : public Base {
public:
    template <class... Args>
    Shot(platform::IWindow* window, Args&&... args) : Base(std::forward<Args>(args)...), m_pWindow(window) {}
    void OnCommand(int id, int code) override {
        if (shot.pixels.empty() && id == platform::IDCANCEL) {
            m_pWindow->ReadWindowPixels(&shot.pixels, &shot.width, &shot.height);
            taken = true;
            if (m_bReleaseEscape) platform::InjectKey("Escape", false);
        }
        Base::OnCommand(id, code);
    }
    WindowShot shot;
    std::atomic<bool> taken{false};  // for a thread that presses Esc until the shot is taken
    bool m_bReleaseEscape = true;    // Esc went down before the dialog: its release follows the shot

protected:
    platform::IWindow* m_pWindow;
};

struct Box {
    int left, right, upper, lower;  // inclusive
};

// The dialog's box over the red game: the bounds of what is not red below the menu bar.
inline Box Measure(const WindowShot& s, int top) {
    Box b{s.width, -1, s.height, -1};
    for (int y = top; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.Reddish(x, y)) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.upper = std::min(b.upper, y), b.lower = std::max(b.lower, y);
        }
    return b;
}

// Where a template's controls lie in the picture. The client area fills the box's width
// and ends at its bottom; a dialog unit across is the box's width over the template's, and
// down it is an eighth of the template font's height (points at 96 dots per inch).
struct DialogPlace {
    double left = 0, top = 0, unitX = 1, unitY = 1;

    DialogPlace(const platform::DialogTemplate& t, const Box& b) {
        unitX = static_cast<double>(b.right - b.left + 1) / t.cx;
        unitY = t.fontPoints * 96.0 / 72.0 / 8.0;
        left = b.left;
        top = b.lower + 1 - t.cy * unitY;
    }
    Box Of(const platform::DialogControl& c) const {
        int x0 = static_cast<int>(left + c.x * unitX), y0 = static_cast<int>(top + c.y * unitY);
        return Box{x0, static_cast<int>(left + (c.x + c.cx) * unitX) - 1, y0,
                   static_cast<int>(top + (c.y + c.cy) * unitY) - 1};
    }
};
