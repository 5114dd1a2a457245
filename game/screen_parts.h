// Small pieces the screens and choice commands share: a sprite frame over a part of a
// picture, the screen's size, and the blend flags they draw with.
#pragma once

#include <cstdint>

#include "dxdraw/blend.h"
#include "dxdraw/spriteframe.h"
#include "platform/types.h"

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Translucent over the scene, the source's transparent pixels left out.
constexpr uint32_t kOpBlendTransparent = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource) |
                                         DxDraw::ModeSrcTransparent;
constexpr uint32_t kOpBlendPlain = DxDraw::MakeBlendOp(DxDraw::OpBlend, DxDraw::RuleSource);

// A frame showing the part of a picture whole, its origin at the part's corner.
inline DxDraw::SpriteFrame PartFrame(const RECT& part) {
    DxDraw::SpriteFrame f;
    f.width = static_cast<int16_t>(part.right - part.left);
    f.height = static_cast<int16_t>(part.bottom - part.top);
    f.source = part;
    return f;
}

// A frame of width x height at (x, y) of a picture.
inline DxDraw::SpriteFrame PartFrameAt(int x, int y, int width, int height) {
    return PartFrame(RECT{x, y, x + width, y + height});
}
