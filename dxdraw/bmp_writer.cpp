// The two BMP writers of DxImage: 24 bits (rows padded with zeros) and 32 bits (the fourth
// byte is opacity in the file, so T is inverted on the way out). Files are replaced
// atomically.
#include <cstring>
#include <vector>

#include "dxdraw/dximage.h"
#include "lib/misc.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"

namespace DxDraw {
namespace {

using platform::PutLe16;
using platform::PutLe32;

// The 14-byte file header and the 40-byte info header in front of the rows.
void WriteHeaders(uint8_t* out, int32_t width, int32_t height, int32_t fileBits, uint32_t rowBytes) {
    // A top-down image (negative height) keeps its sign in the info header, which is how a
    // BMP says its rows run top-down; the file size counts |height| rows.
    uint32_t rows = static_cast<uint32_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    std::memset(out, 0, 54);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out + 2, rows * rowBytes + 54);
    PutLe32(out + 10, 54);
    PutLe32(out + 14, kBitmapInfoHeaderSize);
    PutLe32(out + 18, static_cast<uint32_t>(width));
    PutLe32(out + 22, static_cast<uint32_t>(height));
    PutLe16(out + 26, 1);
    PutLe16(out + 28, static_cast<uint32_t>(fileBits));
}

void ConvertRow(const uint8_t* src, int32_t width, int32_t imageBits, int32_t fileBits, uint8_t* out) {
    const int32_t step = fileBits / 8;
    for (int32_t x = 0; x < width; ++x, out += step) {
        if (imageBits == 16) {
            uint32_t p = src[2 * x] | src[2 * x + 1] << 8;
            out[0] = Expand5To8(p & 31);
            out[1] = Expand5To8((p >> 5) & 31);
            out[2] = Expand5To8((p >> 10) & 31);
            if (step == 4) out[3] = (p & kPixel16Transparent) ? 0 : 255;
        } else {
            const uint8_t* s = src + 4 * x;
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            if (step == 4) out[3] = static_cast<uint8_t>(255 - s[3]);
        }
    }
}

// Images of depths other than 16 and 32 get the two headers only (their file size still
// counts the rows, as the header describes them).
int SaveBmp(const DxImage& image, const char16_t* path, int32_t fileBits) {
    const int32_t width = image.GetWidth(), height = image.GetHeight(), bits = image.GetBpp();
    const uint32_t rowBytes =
        fileBits == 24 ? (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4 : static_cast<uint32_t>(width) * 4;
    const bool hasRows = bits == 16 || bits == 32;
    const size_t rows = hasRows ? static_cast<size_t>(height < 0 ? -height : height) : 0;
    std::vector<uint8_t> out;
    try {
        out.assign(54 + rows * rowBytes, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    WriteHeaders(out.data(), width, height, fileBits, rowBytes);
    // Rows in the image's memory order, from the bits, stepping by the stride.
    const size_t stride = static_cast<size_t>(image.GetStride());
    for (size_t i = 0; i < rows; ++i)
        ConvertRow(image.GetBits() + i * stride, width, bits, fileBits, out.data() + 54 + i * rowBytes);

    // Replaced atomically: a failed write leaves any old file whole and nothing new.
    return platform::ReplaceFileAtomically(PathToUtf8(path), out) ? 1 : 0;
}

}  // namespace

int DxImage::SaveBmp24(const char16_t* path) { return SaveBmp(*this, path, 24); }
int DxImage::SaveBmp32(const char16_t* path) { return SaveBmp(*this, path, 32); }

}  // namespace DxDraw
