// Packed DIBs, their checks, and the standalone DibSection.
#include "dxdraw/dib.h"

#include <cstring>
#include <new>

namespace DxDraw {
namespace {

bool IsDibDepth(int32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Everything not set here stays zero, notably biClrUsed, so GetDibPaletteSize takes the palette
// from the depth unless the caller sets a count afterwards.
void FillStandardHeader(BITMAPINFOHEADER* h, int32_t width, int32_t height, int32_t bits) {
    std::memset(h, 0, sizeof(*h));
    h->biSize = kBitmapInfoHeaderSize;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<uint16_t>(bits);
    h->biCompression = BI_RGB;
}

}  // namespace

// Takes 64-bit values so that negating even the lowest 32-bit height is defined. A negative
// height, meaning top-down rows, passes by its magnitude; zero on either side fails. The sides are
// bounded before they are multiplied.
bool IsSanePictureSize(int64_t width, int64_t height) {
    if (height < 0) height = -height;
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxPicturePixels;
}

// Returns bytes, not entries, and 0 for a null header or an unknown header size.
uint32_t GetDibPaletteSize(const BITMAPINFOHEADER* header) {
    if (!header) return 0;
    if (header->biSize == kBitmapCoreHeaderSize) {
        // BITMAPCOREHEADER: size, 16-bit width, height, planes, then the bit count at 10.
        uint16_t bits;
        std::memcpy(&bits, reinterpret_cast<const uint8_t*>(header) + 10, 2);
        // Core-header palettes hold three bytes per entry, so 4 bits give 16 * 3 = 48.
        return bits == 1 ? 6 : bits == 4 ? 48 : bits == 8 ? 768 : 0;
    }
    if (header->biSize != kBitmapInfoHeaderSize) return 0;
    // An explicit count wins at every depth: a 24-bit picture with biClrUsed 3 still has 12 bytes
    // of colours before its rows.
    if (header->biClrUsed != 0) return header->biClrUsed * 4;
    switch (header->biBitCount) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
    }
}

std::unique_ptr<PackedDib> PackedDib::Allocate(size_t bytes) {
    // The block can hold a full info header even when fewer bytes are asked for, so callers may
    // write one without checking.
    if (bytes < kBitmapInfoHeaderSize) bytes = kBitmapInfoHeaderSize;
    // Zeroed memory, so palette and rows start as zeros. The block is freed by hand on failure
    // until m_pData takes it over.
    void* block = std::calloc(1, bytes);
    if (!block) return nullptr;
    std::unique_ptr<PackedDib> dib(new (std::nothrow) PackedDib);
    if (!dib) {
        std::free(block);
        return nullptr;
    }
    dib->m_pData.reset(static_cast<uint8_t*>(block));
    dib->m_nSize = bytes;
    return dib;
}

// With bits null, the rows follow header and palette in one block and bytes counts that whole
// block; otherwise bytes counts the rows alone. The layout is written only on success and points
// into the caller's memory.
bool CheckDib(const BITMAPINFOHEADER* header, const void* bits, size_t bytes, DibLayout* layout) {
    if (!header) return false;
    if (!bits && bytes < kBitmapInfoHeaderSize) return false;
    if (header->biSize != kBitmapInfoHeaderSize) return false;
    if (header->biCompression != BI_RGB || !IsDibDepth(header->biBitCount)) return false;
    if (!IsSanePictureSize(header->biWidth, header->biHeight)) return false;
    if (header->biClrUsed > 256) return false;

    DibLayout out;
    out.header = header;
    out.width = header->biWidth;
    out.height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    out.topDown = header->biHeight < 0;
    out.bitsPerPixel = header->biBitCount;
    out.stride = DibStride(out.width, out.bitsPerPixel);
    size_t paletteBytes = GetDibPaletteSize(header);
    out.colorCount = static_cast<uint32_t>(paletteBytes / 4);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(header);
    if (out.colorCount) out.colors = reinterpret_cast<const RGBQUAD*>(base + kBitmapInfoHeaderSize);
    size_t rowBytes = out.stride * static_cast<size_t>(out.height);
    if (bits) {
        if (rowBytes > bytes) return false;
        out.bits = static_cast<const uint8_t*>(bits);
    } else {
        size_t front = kBitmapInfoHeaderSize + paletteBytes;
        // Testing front first keeps the subtraction from wrapping. An 8-bit 10 x 10 picture with a
        // full palette has front = 40 + 1024 = 1064 and 120 bytes of rows, so it needs 1184.
        if (front > bytes || rowBytes > bytes - front) return false;
        out.bits = base + front;
    }
    *layout = out;
    return true;
}

// The result points into fileImage and lives no longer than it. Rows are expected right behind the
// palette; the file header's own fields are not read.
const BITMAPINFOHEADER* GetBitmapInfo(const uint8_t* fileImage, size_t size) {
    if (!fileImage || size < sizeof(BITMAPFILEHEADER) + kBitmapInfoHeaderSize) return nullptr;
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(fileImage + sizeof(BITMAPFILEHEADER));
    DibLayout layout;
    if (!CheckDib(header, nullptr, size - sizeof(BITMAPFILEHEADER), &layout)) return nullptr;
    return header;
}

std::unique_ptr<PackedDib> MakePackedDib(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t colorCount) {
    if (!IsSanePictureSize(width, height) || !IsDibDepth(bitsPerPixel) || colorCount > 256) return nullptr;
    size_t stride = DibStride(width, bitsPerPixel);
    std::unique_ptr<PackedDib> dib =
        PackedDib::Allocate(kBitmapInfoHeaderSize + 4 * colorCount + stride * static_cast<size_t>(height));
    if (!dib) return nullptr;
    FillStandardHeader(dib->Header(), width, height, bitsPerPixel);
    dib->Header()->biClrUsed = colorCount;
    return dib;
}

std::unique_ptr<PackedDib> AllocPackedDib(int32_t bitsPerPixel, int32_t height, int32_t width) {
    if (!IsSanePictureSize(width, height) || bitsPerPixel <= 0 || bitsPerPixel > 32) return nullptr;
    // Depths round up to 1, 4, 8, 24 or 32, so 5 becomes 8 and 16 becomes 24.
    int32_t bits = bitsPerPixel <= 1 ? 1 : bitsPerPixel <= 4 ? 4 : bitsPerPixel <= 8 ? 8 : bitsPerPixel <= 24 ? 24 : 32;
    BITMAPINFOHEADER h;
    FillStandardHeader(&h, width, height, bits);
    h.biSizeImage = static_cast<uint32_t>(static_cast<uint64_t>(width) * bits * height / 8);
    h.biXPelsPerMeter = 2834;  // 72 dots per inch
    h.biYPelsPerMeter = 2834;
    // Each row is padded to 4 bytes: 10 pixels of 24 bits give (240 + 31) >> 5 = 8 words, or 32
    // bytes.
    size_t rows = static_cast<size_t>(height) * ((static_cast<size_t>(width) * bits + 31) >> 5) * 4;
    std::unique_ptr<PackedDib> dib = PackedDib::Allocate(kBitmapInfoHeaderSize + GetDibPaletteSize(&h) + rows);
    if (!dib) return nullptr;
    std::memcpy(dib->Data(), &h, sizeof(h));
    return dib;
}

bool DibSection::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
    // The old section goes before the arguments are checked, so a failed call leaves the object
    // empty and earlier pixel or colour pointers invalid.
    m_pInfo.reset();
    m_pSection.reset();
    m_pBits = nullptr;
    m_pColorTable = nullptr;
    m_nColors = 0;
    m_nInfoSize = 0;
    m_nStride = 0;
    m_nImageSize = 0;
    if (!IsSanePictureSize(width, height) || height < 0 || !IsDibDepth(bitsPerPixel)) return false;
    uint32_t colors = bitsPerPixel < 16 ? 1u << bitsPerPixel : 0;
    size_t stride = DibStride(width, bitsPerPixel);
    size_t imageSize = stride * static_cast<size_t>(height);
    uint32_t infoSize = kBitmapInfoHeaderSize + 4 * colors;
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[infoSize]());
    std::unique_ptr<uint8_t[]> section(new (std::nothrow) uint8_t[imageSize]());
    // Both blocks stay in locals until here, so if one allocation fails the other is released and
    // no member is set.
    if (!info || !section) return false;
    BITMAPINFOHEADER h;
    FillStandardHeader(&h, width, height, bitsPerPixel);
    std::memcpy(info.get(), &h, sizeof(h));
    m_pInfo = std::move(info);
    m_pSection = std::move(section);
    m_nInfoSize = infoSize;
    m_nStride = stride;
    m_pBits = m_pSection.get();
    m_nImageSize = imageSize;
    m_nColors = colors;
    // The colour table lies inside m_pInfo, directly behind the header, and is not separately
    // owned; depths of 16 and above have none.
    m_pColorTable = colors ? reinterpret_cast<RGBQUAD*>(m_pInfo.get() + kBitmapInfoHeaderSize) : nullptr;
    return true;
}

}  // namespace DxDraw
