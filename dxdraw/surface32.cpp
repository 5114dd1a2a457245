// The 32-bit surface: its blit with the OpBlend short cuts and the split of every row between
// the two kernel sets (pairs to the vector set, an odd last column to the scalar set), and
// its fill and opacity over the rectangle helpers.
#include <cstdlib>

#include "dxdraw/cpu.h"
#include "dxdraw/pixelop32.h"
#include "dxdraw/surface.h"

namespace DxDraw {

int DxSurface32::Blt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                     const BlendRecord* record) {
    BltCall c;
    c.copy = PrepareBlendRecord32(record);
    const BltResult start = StartBlt(x, y, source, srcRect, clip, &c);
    if (start != BltResult::Ready) return start == BltResult::Empty ? 1 : 0;
    // These short cuts come after StartBlt, so a refused source still gives 0 even at level 0.
    // Only the exact OpBlend byte qualifies.
    if (c.index == MakeBlendOp(OpBlend, 0) && !(c.copy.flags & ModeNoShortcut)) {
        // Level 0 changes no pixel, so the changed area is left alone too.
        if (c.copy.level == 0) return 1;
        // Only the table index changes; copy.flags still names OpBlend when the kernel gets it.
        if (c.copy.level == 256) c.index = MakeBlendOp(OpCopy, 0);
    }
    const BltPlan& plan = c.plan;
    const uint8_t* mask = c.mask;
    const BlendRecord& copy = c.copy;

    const PixelOpFunc scalar = PixelOpTable32[c.index];
    const PixelOpFunc vector = IsMmxInUse() ? PixelOpTable32Mmx[c.index] : nullptr;
    if (!scalar && !vector) return 0;

    uint8_t* dst = PixelAddress(plan.dst.left, plan.dst.top);
    const uint8_t* src = source->PixelAddress(plan.srcX, plan.srcY);
    const int32_t dstPitch = GetPitch(), srcPitch = source->GetPitch();
    if (vector) {
        // A width of 101 splits into 100 columns for the vector kernel and one scalar column at
        // byte offset 400; a width of 1 skips the vector call.
        const int32_t even = plan.width & ~1;
        if (even) vector(dst, src, mask, even, &copy, dstPitch, srcPitch, c.maskPitch, plan.height);
        // A null mask must stay null; adding the offset would turn it into a bad pointer.
        if ((plan.width & 1) && scalar)
            scalar(dst + 4 * even, src + 4 * even, mask ? mask + 4 * even : nullptr, 1, &copy, dstPitch, srcPitch,
                   c.maskPitch, plan.height);
    } else {
        scalar(dst, src, mask, plan.width, &copy, dstPitch, srcPitch, c.maskPitch, plan.height);
    }
    AddChangedRect(&plan.dst);
    return 1;
}

void DxSurface32::Fill(const RECT* rect, uint32_t colour, uint32_t opacity) {
    RECT r;
    if (!FillRectOf(rect, &r)) return;
    // The top byte holds the complement of the opacity: colour 0x123456 gives 0x00123456 at
    // opacity 255 and 0xFF123456 at opacity 0.
    const uint32_t value = (colour & 0xFFFFFF) | (255 - (opacity & 0xFF)) << 24;
    const int32_t width = r.right - r.left, rows = r.bottom - r.top;
    uint8_t* dst = PixelAddress(r.left, r.top);
    if (IsMmxInUse()) {
        const int32_t even = width & ~1;
        if (even) FillRect32Mmx(dst, even, GetPitch(), value, rows);
        if (width & 1) FillRect32(dst + 4 * even, 1, GetPitch(), value, rows);
    } else {
        FillRect32(dst, width, GetPitch(), value, rows);
    }
    // A null rect is passed on as null, marking the whole surface even where the clip rectangle is
    // smaller.
    AddChangedRect(rect ? &r : nullptr);
}

void DxSurface32::SetOpacity(const RECT* rect, uint32_t opacity) {
    RECT r;
    if (!FillRectOf(rect, &r)) return;
    // The complement is stored as in Fill, so opacity 255 writes 0.
    SetAlphaRect32(PixelAddress(r.left, r.top), r.right - r.left, GetPitch(), r.bottom - r.top,
                   static_cast<uint8_t>(255 - (opacity & 0xFF)));
    AddChangedRect(rect ? &r : nullptr);
}

}  // namespace DxDraw
