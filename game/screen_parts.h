// Small pieces the screens and choice commands share: a sprite frame over a part of a
// picture given by its corner and size, the screen's size, and the blend flags they draw with.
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

// A frame of width x height at (x, y) of a picture.
inline DxDraw::SpriteFrame PartFrameAt(int x, int y, int width, int height) {
    return DxDraw::PartFrame(RECT{x, y, x + width, y + height});
}
