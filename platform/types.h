// Plain value types that the engine shares with the platform layer: rectangles,
// points and sizes with the Win32 meaning (right and bottom exclusive).
#pragma once

#include <cstdint>

struct RECT {
    int32_t left, top, right, bottom;
};

struct POINT {
    int32_t x, y;
};

struct SIZE {
    int32_t cx, cy;
};
