// Key and button events put into SDL's queue as the display server would deliver them, for the tests
// that run the SDL window under a real X server. SDL types stay inside platform/sdl/.
#pragma once

#include <cstdint>

namespace platform {

enum : uint16_t { kInjectAlt = 0x1, kInjectCtrl = 0x2, kInjectShift = 0x4 };

// Queues a key going down (or up) by its SDL scancode name ("Return", "Escape", "Home")
// with the modifiers held; false when the name is unknown or the queue refuses it.
bool InjectKey(const char* scancodeName, bool down, uint16_t modifiers = 0);
// Queues a mouse button (1 left, 2 middle, 3 right) going down (or up) over the window's
// pixel x, y; false when the queue refuses it.
bool InjectButton(int button, bool down, int x, int y);
// Moves the pointer over the window's pixel x, y (a warp: the display server moves it and
// tells the window); false without a window.
bool InjectPointer(int x, int y);

}  // namespace platform
