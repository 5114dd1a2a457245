// The picture decoders over libjpeg, libpng and libtiff. Each takes a whole file image in
// memory and returns a new packed DIB (bottom-up rows) that the caller owns, or null: a
// damaged or unsupported picture never raises. Library errors are shown in a message box
// (headless runs log it); library warnings go to the debug output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dxdraw/dib.h"

namespace DxDraw {

// A 24-bit DIB (colour and greyscale JPEGs; CMYK ones are refused), or null.
std::unique_ptr<PackedDib> LoadJpegToDib(const uint8_t* data, size_t size);

// A DIB of 8, 24 or 32 bits (1 or 4 bits for such palette files), or null. Pictures with
// transparency come out 32-bit with opacity in the fourth byte.
std::unique_ptr<PackedDib> DecodePng(const uint8_t* data, size_t size);

// A DIB from a strip-organised TIFF: 8-bit RGB or RGBA, palette or greyscale of 1, 4 or
// 8 bits. Other layouts are refused. Null on failure.
std::unique_ptr<PackedDib> LoadTiffToDib(const uint8_t* data, size_t size);

}  // namespace DxDraw
