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
    RECT source{};        // in the surface's pixels
    int32_t reserved = 0;
};

}  // namespace DxDraw
