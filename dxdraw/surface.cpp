// The depth-independent half of the surfaces: reference counting, the clip rectangle and
// changed area, blit planning and clipping, duplication, the factory, the 16-to-32-bit
// copy, the picture loader and the pixel layer's start-up.
#include "dxdraw/surface.h"

#include <algorithm>
#include <cstdlib>

#include "dxdraw/cpu.h"
#include "dxdraw/pixelop16.h"
#include "dxdraw/rect.h"
#include "lib/error.h"
#include "platform/bytes.h"

namespace DxDraw {
namespace {

// The destination rectangle of a blit before clipping, clamped into int32 so that far-away
// positions stay far away instead of wrapping.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

DxSurface::DxSurface(int32_t bitsPerPixel) : DxImage(bitsPerPixel) {}

DxSurface::~DxSurface() = default;

int DxSurface::Create(int32_t width, int32_t height) {
    m_rcClip = RECT{0, 0, width, std::abs(height)};
    // The image receives the signed height, while the clip rectangle above uses its absolute
    // value.
    DxImage::Create(width, height);
    return 1;
}

int DxSurface::AddRef() { return ++m_nRefCount; }

int DxSurface::Release() {
    if (m_nRefCount == 0) return 0;
    // The new count is kept in a local because the member no longer exists after the delete.
    // Deleting itself also means that a counted surface must have been created with new.
    const int count = --m_nRefCount;
    if (count == 0) delete this;
    return count;
}

RECT DxSurface::GetBounds() const {
    if (!GetBits()) return RECT{};
    return RECT{0, 0, GetWidth(), std::abs(GetHeight())};
}

void DxSurface::AddChangedRect(const RECT* rect) {
    if (!rect) {
        m_rcChanged = RECT{0, 0, GetWidth(), std::abs(GetHeight())};
        return;
    }
    // The area is one bounding rectangle: (0, 0, 10, 10) united with (20, 20, 30, 30) becomes (0,
    // 0, 30, 30), including pixels that did not change.
    m_rcChanged = IntersectRect(UnionRect(m_rcChanged, *rect), m_rcClip);
}

// Works in destination coordinates, then maps the cut corner back to the source. Drawing source
// (20, 0, 52, 16) of a 64 x 64 surface at (-5, 10) on a 100 x 100 one lands on (-5, 10, 27, 26),
// is cut to (0, 10, 27, 26), and gives srcX 25, srcY 0, width 27 and height 16. The plan is
// written only when the result is Ready.
DxSurface::BltStart DxSurface::PlanBlt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                                       BltPlan* plan) const {
    if (!source || !source->GetBits()) return BltStart::NoSource;
    const RECT src = srcRect ? *srcRect : source->GetBounds();
    // The source's clip rectangle only decides whether the blit is refused; it does not cut the
    // pixels copied. The cut on the source side uses the source's bounds.
    if (IsRectEmpty(IntersectRect(src, source->GetClipRect()))) return BltStart::NoSource;

    // Where the source rectangle lands, cut to the clip, to this surface and to the part of
    // the destination that has source pixels under it.
    const int64_t offX = static_cast<int64_t>(x) - src.left, offY = static_cast<int64_t>(y) - src.top;
    const RECT landed{x, y, Clamp32(static_cast<int64_t>(x) + src.right - src.left),
                      Clamp32(static_cast<int64_t>(y) + src.bottom - src.top)};
    const RECT sourceBounds = source->GetBounds();
    // The source's bounds moved by the same offset as the source rectangle. Intersecting with them
    // drops the parts of a source rectangle that reach past the source's pixels.
    const RECT sourceThere{Clamp32(sourceBounds.left + offX), Clamp32(sourceBounds.top + offY),
                           Clamp32(sourceBounds.right + offX), Clamp32(sourceBounds.bottom + offY)};
    // A clip passed in replaces this surface's clip rectangle instead of narrowing it; the bounds
    // on the next line still hold the result inside the pixel store.
    RECT dst = IntersectRect(landed, clip ? *clip : m_rcClip);
    dst = IntersectRect(IntersectRect(dst, GetBounds()), sourceThere);
    if (IsRectEmpty(dst)) return BltStart::Empty;
    plan->dst = dst;
    plan->srcX = src.left + (dst.left - x);
    plan->srcY = src.top + (dst.top - y);
    plan->width = dst.right - dst.left;
    plan->height = dst.bottom - dst.top;
    return BltStart::Ready;
}

DxSurface::BltResult DxSurface::StartBlt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                                         BltCall* call) const {
    // call->copy must already hold the prepared blend record, since its flags choose the kernel
    // and the mask below.
    const BltStart start = PlanBlt(x, y, source, srcRect, clip, &call->plan);
    // NoSource is tested first because it covers a null source, which the depth check would
    // dereference.
    if (start == BltStart::NoSource || source->GetBitsPerPixel() != GetBitsPerPixel()) return BltResult::Refused;
    // An empty result returns before the operation and mask are checked, so a blit that is wholly
    // clipped away counts as run even with an operation that has no kernel.
    if (start == BltStart::Empty) return BltResult::Empty;
    call->index = call->copy.flags & kBlendOpByteMask;
    // The index selects an entry of the kernel table, so a value past its end is refused here.
    if (call->index >= kPixelOpTableSize) return BltResult::Refused;
    if (!MaskOf(call->copy, GetBitsPerPixel(), &call->plan, &call->mask, &call->maskPitch)) return BltResult::Refused;
    // MaskOf may have shrunk the plan to nothing, so the size is tested again after it.
    if (call->plan.width <= 0 || call->plan.height <= 0) return BltResult::Empty;
    return BltResult::Ready;
}

bool DxSurface::KeepInside(BltPlan* plan, const RECT& bounds) {
    // The four cuts are all measured before the plan changes, since the right and bottom ones need
    // the old position and size. With srcX -3, width 20 and bounds from 0 to 10, the left cut is 3
    // and the right cut 7: width becomes 10, srcX 0, and dst.left moves right by 3.
    const int32_t cutLeft = std::max(0, bounds.left - plan->srcX);
    const int32_t cutTop = std::max(0, bounds.top - plan->srcY);
    const int32_t cutRight = std::max(0, plan->srcX + plan->width - bounds.right);
    const int32_t cutBottom = std::max(0, plan->srcY + plan->height - bounds.bottom);
    plan->width -= cutLeft + cutRight;
    plan->height -= cutTop + cutBottom;
    // On this return the width and height are already reduced but the positions are not. StartBlt
    // relies on the non-positive size to report Empty.
    if (plan->width <= 0 || plan->height <= 0) return false;
    plan->srcX += cutLeft;
    plan->srcY += cutTop;
    plan->dst = RECT{plan->dst.left + cutLeft, plan->dst.top + cutTop, plan->dst.left + cutLeft + plan->width,
                     plan->dst.top + cutTop + plan->height};
    return true;
}

int DxSurface::MaskOf(const BlendRecord& record, int32_t bitsPerPixel, BltPlan* plan, const uint8_t** mask,
                      int32_t* maskPitch) {
    *mask = nullptr;
    *maskPitch = 0;
    const uint32_t op = record.flags & 15;
    if (op != OpSoftRule && op != OpHardRule) return 1;
    const DxSurface* m = record.maskSurface;
    if (!m || !m->GetBits() || m->GetBitsPerPixel() != bitsPerPixel) return 0;
    // The mask is addressed with the source's coordinates, not the destination's, so mask and
    // source must share one layout. When nothing overlaps, the mask stays null and the result is
    // still 1: that is an empty blit, not a refused one.
    if (KeepInside(plan, m->GetBounds())) {
        *mask = m->PixelAddress(plan->srcX, plan->srcY);
        *maskPitch = m->GetPitch();
    }
    return 1;
}

bool DxSurface::FillRectOf(const RECT* rect, RECT* out) const {
    // The bounds are empty without a pixel store, so a fill then stops here even for a null
    // rectangle.
    const RECT bounds = GetBounds();
    *out = rect ? IntersectRect(*rect, bounds) : bounds;
    return !IsRectEmpty(*out);
}

int DxSurface::BltSprite(int32_t x, int32_t y, DxSurface* source, const SpriteFrame* frame, const RECT* clip,
                         const BlendRecord* record) {
    if (!frame) return Blt(x, y, source, nullptr, clip, record);
    // The size drawn comes from the frame's source rectangle; its width and height fields are not
    // read.
    return Blt(x - frame->originX, y - frame->originY, source, &frame->source, clip, record);
}

void DxSurface::StretchBlt(const RECT*, DxSurface*, const RECT*) {}

void DxSurface::FillXYWH(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, uint32_t opacity) {
    // The far edges are summed in 64 bits and clamped: x 2147483000 with width 1000 ends at
    // 2147483647 instead of wrapping to a negative edge.
    const RECT r{x, y, Clamp32(static_cast<int64_t>(x) + width), Clamp32(static_cast<int64_t>(y) + height)};
    Fill(&r, colour, opacity);
}

int DxSurface::DrawChar(TextState*, uint32_t) { return 0; }

// The caller owes one Release in every successful mode, DUP_SHARE included. Only DUP_COPY reads
// rect.
DxSurface* DxSurface::Duplicate(int mode, const RECT* rect) {
    switch (mode) {
    case DUP_SHARE: AddRef(); return this;
    case DUP_EMPTY: {
        DxSurface* s = CreateSurface(GetBitsPerPixel());
        // The signed height is passed on here, whereas DUP_COPY creates its surface with a
        // positive one.
        if (s) s->Create(GetWidth(), GetHeight());
        return s;
    }
    case DUP_COPY: {
        DxSurface* s = CreateSurface(GetBitsPerPixel());
        if (!s) return nullptr;
        if (rect) s->Create(rect->right - rect->left, rect->bottom - rect->top);
        else s->Create(GetWidth(), std::abs(GetHeight()));
        // The result is not checked, so a refused blit still hands back the new surface. The null
        // record makes it a plain copy.
        s->Blt(0, 0, this, rect, nullptr, nullptr);
        return s;
    }
    default: return nullptr;
    }
}

BlendRecord PrepareBlendRecord16(const BlendRecord* record) {
    // Works on a copy, so the caller's record keeps its flags and can be used for further blits.
    BlendRecord r = record ? *record : BlendRecord{};
    const bool invert = (r.flags & ModeInvertMask) != 0;
    r.flags &= ~ModeInvertMask;
    r.mask |= 0x8000;
    // Both words are overwritten whatever the caller stored in them: all ones to invert, zero
    // otherwise.
    r.invert1 = r.invert2 = invert ? 0xFFFFFFFFu : 0;
    return r;
}

BlendRecord PrepareBlendRecord32(const BlendRecord* record) {
    BlendRecord r = record ? *record : BlendRecord{};
    r.flags &= ~ModeInvertMask;
    r.mask |= 0xFF000000u;
    // Without a colour key this replaces the mask just combined, so a mask left in the caller's
    // record has no effect.
    if (!(r.flags & ModeColorKey)) r.mask = 0xFFFFFFFFu;
    return r;
}

DxSurface* CreateSurface(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 16: return new DxSurface16();
    case 32: return new DxSurface32();
    default: return nullptr;
    }
}

DxSurface* WidenTo32(DxSurface* source) {
    if (!source || source->GetBpp() != 16 || !source->GetBits()) return nullptr;
    // The bottom of the bounds is the absolute height, so the row loop also works for a source
    // with a negative one.
    const int32_t width = source->GetWidth(), height = source->GetBounds().bottom;
    DxSurface* wide = CreateSurface(32);
    // Create answers 1 even when the store cannot be made: the pixels tell.
    if (!wide->Create(width, height) || !wide->GetBits()) {
        wide->Release();
        return nullptr;
    }
    for (int32_t y = 0; y < height; ++y) {
        // Both addresses are looked up again for each row, so the two surfaces may differ in pitch
        // and row order.
        const uint8_t* in = source->PixelAddress(0, y);
        uint8_t* out = wide->PixelAddress(0, y);
        for (int32_t x = 0; x < width; ++x, in += 2, out += 4) {
            // The pixel is read as little-endian. 0x7C1F splits into 31, 0 and 31 for bytes 0, 1
            // and 2, and with bit 15 clear its T is 0.
            uint16_t p = platform::GetLe16(in);
            out[0] = Expand5To8(p & 31);
            out[1] = Expand5To8((p >> 5) & 31);
            out[2] = Expand5To8((p >> 10) & 31);
            out[3] = (p & kPixel16Transparent) ? 255 : 0;  // T: 255 is transparent
        }
    }
    return wide;
}

DxSurface* LoadSurfaceArchive_Dx(IArchive* archive, const char16_t* name) {
    DxSurface* s = CreateSurface(32);
    if (s->Load(archive, name, 0)) return s;
    // The surface is held by a plain pointer, so it has to be released before the throw or it
    // would leak.
    s->Release();
    // The record names the original source line, which the error reports quote.
    throw ExceptionHandle()
        .SetSource(u"dxdraw/dxdraw", 723)
        .Format(kErrorTypeError, nullptr, u"LoadSurfaceArchive_Dx: file not found '%s'.\n", name ? name : u"");
}

void InitBlendTables() {
    DetectMmx();
    BuildBlendTables();
}

}  // namespace DxDraw
