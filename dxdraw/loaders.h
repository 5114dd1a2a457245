// The picture decoders over libjpeg, libpng and libtiff. Each takes a whole file image in
// memory and returns a new packed DIB (bottom-up rows) that the caller owns, or null: a
// damaged or unsupported picture never raises. Library errors are shown in a message box
// (headless runs log it); library warnings go to the debug output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "dxdraw/dib.h"

namespace DxDraw {

// A 24-bit DIB (colour and greyscale JPEGs; CMYK ones are refused), or null.
std::unique_ptr<PackedDib> LoadJpegToDib(const uint8_t* data, size_t size);

// A DIB of 8, 24 or 32 bits (1 or 4 bits for such palette files), or null. Pictures with
// transparency come out 32-bit with opacity in the fourth byte.
std::unique_ptr<PackedDib> DecodePng(const uint8_t* data, size_t size);

// A PNG of true colour (RGB, grey with alpha, or any with tRNS) decoded straight into 32-bit
// rows, with the bytes LoadFromDib makes of DecodePng's DIB (B, G, R, then 0, or 255 less the
// opacity), without the DIB between. rows(width, height, row) is asked once for the place
// of each row, top row first, and returns false when there is none.
using Png32Rows = std::function<bool(int32_t width, int32_t height, uint8_t** row)>;
enum class PngTo32 {
    Done,
    Failed,         // the library's box shown; rows may have been asked for and half written
    NotTrueColour,  // palette or grey without alpha: nothing asked for, DecodePng takes it
};
PngTo32 DecodePngTo32(const uint8_t* data, size_t size, const Png32Rows& rows);

// A DIB from a strip-organised TIFF: 8-bit RGB or RGBA, palette or greyscale of 1, 4 or
// 8 bits. Other layouts are refused. Null on failure.
std::unique_ptr<PackedDib> LoadTiffToDib(const uint8_t* data, size_t size);

}  // namespace DxDraw
