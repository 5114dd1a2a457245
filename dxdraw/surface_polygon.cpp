// Textured triangles and quadrilaterals on both surface depths: the span scan of polygon.cpp
// hands each covered pixel to one call of the depth's scalar kernel, one pixel wide.
#include <algorithm>

#include "dxdraw/pixelop16.h"
#include "dxdraw/pixelop32.h"
#include "dxdraw/polygon.h"
#include "dxdraw/rect.h"
#include "dxdraw/surface.h"

namespace DxDraw {
namespace {

bool Inside(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

struct PolygonPlot {
    DxSurface* target;
    const DxSurface* source;
    const DxSurface* mask;  // ops 5 and 6 only
    PixelOpFunc kernel;
    const BlendRecord* record;
    RECT sourceBounds;
    RECT maskBounds;
};

// Texels outside the source (or its mask) are not drawn.
void PlotTexel(void* context, int32_t x, int32_t y, int32_t u, int32_t v) {
    const PolygonPlot& p = *static_cast<const PolygonPlot*>(context);
    if (!Inside(p.sourceBounds, u, v)) return;
    const uint8_t* mask = nullptr;
    if (p.mask) {
        if (!Inside(p.maskBounds, u, v)) return;
        mask = p.mask->PixelAddress(u, v);
    }
    p.kernel(p.target->PixelAddress(x, y), p.source->PixelAddress(u, v), mask, 1, p.record, 0, 0, 0, 1);
}

using Scanner = RECT (*)(const POINTS*, const POINTS*, const RECT&, TexelPlot, void*);

// The shared body of DrawTriangle and DrawQuad: the record prepared as a blit prepares it
// (no short cuts), the scalar kernel of the depth, one call per pixel.
int DrawPolygon(DxSurface* target, Scanner scan, const POINTS* dst, DxSurface* source, const POINTS* src,
                const RECT* clip, const BlendRecord* record) {
    const int32_t bpp = target->GetBitsPerPixel();
    const BlendRecord copy = bpp == 16 ? PrepareBlendRecord16(record) : PrepareBlendRecord32(record);
    const uint32_t index = copy.flags & kBlendOpByteMask;
    if (index >= kPixelOpTableSize) return 0;
    const PixelOpFunc kernel = (bpp == 16 ? PixelOpTable16 : PixelOpTable32)[index];
    if (!kernel || !dst || !src || !source || source->GetBitsPerPixel() != bpp) return 0;

    PolygonPlot plot{target, source, nullptr, kernel, &copy, source->GetBounds(), RECT{}};
    const uint32_t op = index & 0xF;
    if (op == OpSoftRule || op == OpHardRule) {
        if (!copy.maskSurface || copy.maskSurface->GetBitsPerPixel() != bpp) return 0;
        plot.mask = copy.maskSurface;
        plot.maskBounds = copy.maskSurface->GetBounds();
    }
    // A clip larger than the surface is kept to the pixels that exist.
    const RECT area = IntersectRect(clip ? *clip : target->GetClipRect(), target->GetBounds());
    const RECT changed = scan(dst, src, area, PlotTexel, &plot);
    target->AddChangedRect(&changed);
    return 1;
}

}  // namespace

int DxSurface16::DrawTriangle(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                              const BlendRecord* record) {
    return DrawPolygon(this, ScanTriangle, dst, source, src, clip, record);
}

int DxSurface16::DrawQuad(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                          const BlendRecord* record) {
    return DrawPolygon(this, ScanQuad, dst, source, src, clip, record);
}

int DxSurface32::DrawTriangle(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                              const BlendRecord* record) {
    return DrawPolygon(this, ScanTriangle, dst, source, src, clip, record);
}

int DxSurface32::DrawQuad(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                          const BlendRecord* record) {
    return DrawPolygon(this, ScanQuad, dst, source, src, clip, record);
}

}  // namespace DxDraw
