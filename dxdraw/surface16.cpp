// The 16-bit surface: its blit hands the whole clipped rectangle to one kernel of the table
// in use, and its fill and opacity run over the 16-bit rectangle routines.
#include "dxdraw/cpu.h"
#include "dxdraw/pixelop16.h"
#include "dxdraw/surface.h"

namespace DxDraw {

int DxSurface16::Blt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                     const BlendRecord* record) {
    BltCall c;
    c.copy = PrepareBlendRecord16(record);
    const BltResult start = StartBlt(x, y, source, srcRect, clip, &c);
    if (start != BltResult::Ready) return start == BltResult::Empty ? 1 : 0;

    // No fall-back between the two tables: an empty entry draws nothing.
    const PixelOpFunc kernel = (IsMmxInUse() ? PixelOpTable16Mmx : PixelOpTable16)[c.index];
    if (!kernel) return 0;
    const BltPlan& p = c.plan;
    kernel(PixelAddress(p.dst.left, p.dst.top), source->PixelAddress(p.srcX, p.srcY), c.mask, p.width, &c.copy,
           GetPitch(), source->GetPitch(), c.maskPitch, p.height);
    AddChangedRect(&p.dst);
    return 1;
}

void DxSurface16::Fill(const RECT* rect, uint32_t colour, uint32_t opacity) {
    RECT r;
    if (!FillRectOf(rect, &r)) return;
    const uint16_t value = static_cast<uint16_t>((colour & 0x7FFF) | ((opacity & 0xFF) == 0 ? 0x8000 : 0));
    (IsMmxInUse() ? FillRect16Mmx : FillRect16)(PixelAddress(r.left, r.top), r.right - r.left, GetPitch(), value,
                                                r.bottom - r.top);
    AddChangedRect(rect ? &r : nullptr);
}

void DxSurface16::SetOpacity(const RECT* rect, uint32_t opacity) {
    RECT r;
    if (!FillRectOf(rect, &r)) return;
    const bool mmx = IsMmxInUse();
    auto routine = (opacity & 0xFF) != 0 ? (mmx ? ClearFlagBitRect16Mmx : ClearFlagBitRect16)
                                         : (mmx ? SetFlagBitRect16Mmx : SetFlagBitRect16);
    routine(PixelAddress(r.left, r.top), r.right - r.left, GetPitch(), r.bottom - r.top);
    AddChangedRect(rect ? &r : nullptr);
}

}  // namespace DxDraw
