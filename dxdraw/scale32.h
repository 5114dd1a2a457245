// The two passes of the 32-bit stretch blit over raw pixel rows: along the rows and along
// the columns. Enlarging picks the nearest sample; shrinking averages each byte (blue,
// green, red, T) over a box of samples, truncated. DxSurface32::StretchBlt runs them as
// ScaleSurfaceX and ScaleSurfaceY; the save slots make their thumbnails with it.
#pragma once

#include <cstdint>

#include "dxdraw/surface.h"
#include "platform/types.h"

namespace DxDraw {

// A new newWidth x height 32-bit surface (one reference, the caller's) holding source's
// rectangle r (whole source when null) scaled along the rows. Null for a rectangle that is
// empty or not inside the source, a 16-bit source or newWidth below 1.
DxSurface32* ScaleSurfaceX(int32_t newWidth, DxSurface* source, const RECT* r);
// The same along the columns: a new width x newHeight surface.
DxSurface32* ScaleSurfaceY(const RECT* r, int32_t newHeight, DxSurface* source);

// Each of rows rows of w pixels (from src, srcPitch bytes apart) becomes n pixels at dst.
// w, n and rows at least 1.
void ScaleRows32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t rows, uint8_t* dst, int32_t dstPitch,
                 int32_t n);

// The h rows of w pixels from src become n rows at dst. w, h and n at least 1.
void ScaleColumns32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t h, uint8_t* dst, int32_t dstPitch,
                    int32_t n);

}  // namespace DxDraw
