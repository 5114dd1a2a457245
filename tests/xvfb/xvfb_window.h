// The X window tests' common start: the game window's SDL form (not the headless one), and,
// for the dialog tests, its picture painted red so that a dialog's face stands out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/winapp.h"
#include "platform/headless/window_headless.h"

// The window of app, or null with error set when it cannot be made or is the headless form.
inline platform::IWindow* OpenSdlWindow(WinApp& app, std::string* error) {
    if (!app.CreateMainWindow(false, error)) return nullptr;
    if (dynamic_cast<platform::HeadlessWindow*>(app.m_hWnd)) {
        *error = "the SDL form is under test";
        return nullptr;
    }
    return app.m_hWnd;
}

// The same, with the whole 800 x 600 picture red.
inline platform::IWindow* OpenRedSdlWindow(WinApp& app, std::string* error) {
    platform::IWindow* window = OpenSdlWindow(app, error);
    if (!window) return nullptr;
    std::vector<uint32_t> red(800 * 600, 0x00FF0000);
    window->CopyRect(reinterpret_cast<const uint8_t*>(red.data()), 800 * 4, 800, 600, RECT{0, 0, 800, 600});
    return window;
}
