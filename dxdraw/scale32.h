// The two passes of the 32-bit stretch blit over raw pixel rows: along the rows and along
// the columns. Enlarging picks the nearest sample; shrinking averages each byte (blue,
// green, red, T) over a box of samples, truncated. Used by ScaleSurfaceX and ScaleSurfaceY.
#pragma once

#include <cstdint>

namespace DxDraw {

// Each of rows rows of w pixels (from src, srcPitch bytes apart) becomes n pixels at dst.
// w, n and rows at least 1.
void ScaleRows32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t rows, uint8_t* dst,
                 int32_t dstPitch, int32_t n);

// The h rows of w pixels from src become n rows at dst. w, h and n at least 1.
void ScaleColumns32(const uint8_t* src, int32_t srcPitch, int32_t w, int32_t h, uint8_t* dst,
                    int32_t dstPitch, int32_t n);

}  // namespace DxDraw
