// Small pieces the screens and choice commands share: a sprite frame over a part of a
// picture given by its corner and size, the screen's size, the blend flags they draw with,
// sprites on the screen view, and the hover that lights the item under the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dxdraw/blend.h"
#include "dxdraw/drawview.h"
#include "dxdraw/sprite.h"
#include "dxdraw/spriteframe.h"
#include "dxdraw/view.h"
#include "platform/types.h"

namespace DxDraw {
class DxSurface;
}  // namespace DxDraw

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

// A sprite of a part of surface (not owned) at (x, y), the last child of the screen view.
ViewHolder<DxDraw::DxSprite> AddScreenSprite(DxDraw::DxSurface* surface, const DxDraw::SpriteFrame* frame,
                                             uint32_t flags, int x, int y);

// The hover of this frame over a screen's rectangles: when it moved, setLit(previous,
// false) then setLit(current, true) (-1 for none). Returns the rectangle under the
// pointer, -1 for none.
int UpdateHover(HoverTracker& hover, const std::vector<RECT>& rects, const std::function<void(int, bool)>& setLit);
