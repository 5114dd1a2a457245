// The 32-bit stretch blit: a pass along the rows into a temporary surface, one along the
// columns into a second, then a plain copy into place. Either pass is a copy when its size
// does not change.
#include "dxdraw/scale32.h"

namespace DxDraw {
namespace {

// The rectangle r (whole source when null) when it is non-empty and inside a 32-bit source.
bool SourceRect(DxSurface* source, const RECT* r, RECT* out) {
    if (!source || source->GetBitsPerPixel() != 32) return false;
    const RECT bounds = source->GetBounds();
    *out = r ? *r : bounds;
    return out->left < out->right && out->top < out->bottom && out->left >= bounds.left && out->top >= bounds.top &&
           out->right <= bounds.right && out->bottom <= bounds.bottom;
}

// A new 32-bit surface of width x height; null when it has no pixels.
DxSurface32* NewSurface32(int32_t width, int32_t height) {
    auto* surface = static_cast<DxSurface32*>(CreateSurface(32));
    surface->Create(width, height);
    if (!surface->GetBits()) {
        surface->Release();
        return nullptr;
    }
    return surface;
}

}  // namespace

DxSurface32* ScaleSurfaceX(int32_t newWidth, DxSurface* source, const RECT* r) {
    RECT rect;
    if (newWidth < 1 || !SourceRect(source, r, &rect)) return nullptr;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    DxSurface32* out = NewSurface32(newWidth, height);
    if (out)
        ScaleRows32(source->PixelAddress(rect.left, rect.top), source->GetPitch(), width, height,
                    out->PixelAddress(0, 0), out->GetPitch(), newWidth);
    return out;
}

DxSurface32* ScaleSurfaceY(const RECT* r, int32_t newHeight, DxSurface* source) {
    RECT rect;
    if (newHeight < 1 || !SourceRect(source, r, &rect)) return nullptr;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    DxSurface32* out = NewSurface32(width, newHeight);
    if (out)
        ScaleColumns32(source->PixelAddress(rect.left, rect.top), source->GetPitch(), width, height,
                       out->PixelAddress(0, 0), out->GetPitch(), newHeight);
    return out;
}

void DxSurface32::StretchBlt(const RECT* dstRect, DxSurface* source, const RECT* srcRect) {
    RECT from;
    if (!SourceRect(source, srcRect, &from)) return;
    const RECT to = dstRect ? *dstRect : GetBounds();
    const int32_t dw = to.right - to.left, dh = to.bottom - to.top;
    if (dw < 1 || dh < 1) return;
    const int32_t sw = from.right - from.left, sh = from.bottom - from.top;

    DxSurface* wide = dw == sw ? source->Duplicate(DUP_COPY, &from) : ScaleSurfaceX(dw, source, &from);
    if (!wide) return;
    DxSurface* done = dh == sh ? wide->Duplicate(DUP_SHARE, nullptr) : ScaleSurfaceY(nullptr, dh, wide);
    if (done) {
        Blt(to.left, to.top, done, nullptr, nullptr, nullptr);
        done->Release();
    }
    wide->Release();
}

}  // namespace DxDraw
