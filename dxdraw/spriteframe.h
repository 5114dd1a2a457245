// The frame of a sprite: which rectangle of a surface it shows and which point of that
// rectangle lands on the sprite's position. Shared by the surfaces' BltSprite and the sprites.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace DxDraw {

struct SpriteFrame {
    int16_t width = 0;
    int16_t height = 0;
    int16_t originX = 0;  // the frame's point that lands on the drawing position
    int16_t originY = 0;
    RECT source{};  // in the surface's pixels
    int32_t reserved = 0;
};

// A frame showing a part of a surface whole, its origin at the part's corner.
inline SpriteFrame PartFrame(const RECT& part) {
    SpriteFrame f;
    f.width = static_cast<int16_t>(part.right - part.left);
    f.height = static_cast<int16_t>(part.bottom - part.top);
    f.source = part;
    return f;
}

}  // namespace DxDraw
