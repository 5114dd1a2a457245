// Device-independent bitmaps: the BMP file structures, the packed DIB that every picture
// decoder produces, its checked layout, and the standalone DibSection the dialogs draw
// previews into. DxImage (dximage.h) loads packed DIBs into images and surfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace DxDraw {

// The BMP file's structures, little-endian and byte-packed as they lie in a file, so a
// pointer to one may sit at any address of a file image.
#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    uint16_t bfType;  // "BM"
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: bottom-up rows; negative: top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
#pragma pack(pop)

static_assert(sizeof(BITMAPFILEHEADER) == 14, "BMP file header is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BMP info header is 40 bytes");

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t kBitmapInfoHeaderSize = 40;
constexpr uint32_t kBitmapCoreHeaderSize = 12;

// The largest picture any loader accepts. The game's pictures are 800 x 600; the cap keeps
// a damaged header from asking for gigabytes and keeps every size below in range of int.
constexpr int32_t kMaxPictureSide = 16384;
constexpr size_t kMaxPicturePixels = size_t(1) << 24;

// True when width x |height| is a picture the engine will hold.
bool IsSanePictureSize(int64_t width, int64_t height);

// Row size in bytes of a DIB row: whole 32-bit words (also right for 1 and 4 bits).
inline size_t DibStride(int32_t width, int32_t bitsPerPixel) {
    return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32 * 4;
}

// Size in bytes of a DIB's colour table: for a 40-byte header biClrUsed * 4 when biClrUsed
// is not 0, else 8, 64 or 1024 for 1, 4 and 8 bits and 0 above; for a 12-byte core header
// 6, 48 or 768 (3-byte entries). Any other header size gives 0.
uint32_t GetDibPaletteSize(const BITMAPINFOHEADER* header);

// One contiguous block: header, colour table, rows (bottom-up, rows padded to 4 bytes).
// Made zeroed by the decoders and AllocPackedDib; the caller owns it.
class PackedDib {
public:
    // A zeroed block of bytes (at least a header); null when memory is short.
    static std::unique_ptr<PackedDib> Allocate(size_t bytes);

    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(m_pData.get()); }
    const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_pData.get()); }
    // The colour table behind the header (GetDibPaletteSize bytes).
    RGBQUAD* ColorTable() { return reinterpret_cast<RGBQUAD*>(m_pData.get() + kBitmapInfoHeaderSize); }
    // The rows behind the colour table.
    uint8_t* Bits() { return m_pData.get() + kBitmapInfoHeaderSize + GetDibPaletteSize(Header()); }
    uint8_t* Data() { return m_pData.get(); }
    const uint8_t* Data() const { return m_pData.get(); }
    size_t Size() const { return m_nSize; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    PackedDib() = default;
    std::unique_ptr<uint8_t, FreeDeleter> m_pData;
    size_t m_nSize = 0;
};

// A DIB checked against the bytes it lies in: what a converter may read, and nothing
// beyond. Rows are given top row first through Row().
struct DibLayout {
    const BITMAPINFOHEADER* header = nullptr;
    const RGBQUAD* colors = nullptr;  // colorCount entries, null when there are none
    uint32_t colorCount = 0;
    const uint8_t* bits = nullptr;  // first row in memory
    int32_t width = 0;
    int32_t height = 0;  // |biHeight|
    int32_t bitsPerPixel = 0;
    size_t stride = 0;
    bool topDown = false;

    // Picture row y counted from the top.
    const uint8_t* Row(int32_t y) const { return bits + stride * static_cast<size_t>(topDown ? y : height - 1 - y); }
};

// Checks an uncompressed DIB: a 40-byte header, 1, 4, 8, 16, 24 or 32 bits, BI_RGB, a
// colour table of at most 256 entries, a sane size, and rows that lie inside the data.
// With bits null, header + colour table + rows must lie in the `bytes` bytes at header;
// with bits given, header and colour table are the caller's (a block it built) and the
// rows must lie in the `bytes` bytes at bits. False (layout untouched) on any failure.
bool CheckDib(const BITMAPINFOHEADER* header, const void* bits, size_t bytes, DibLayout* layout);

// The info header of a BMP file image (right behind the 14-byte file header), or null when
// the file is too short or its DIB fails CheckDib. bfOffBits is not read: the rows are
// taken to follow the colour table, as the engine's files have them.
const BITMAPINFOHEADER* GetBitmapInfo(const uint8_t* fileImage, size_t size);

// The block the TIFF loader fills: bitsPerPixel rounded up to 1, 4, 8, 24 or 32, the header
// filled (width, positive height, biSizeImage width * bits * height / 8, 72 dpi), colour
// table and rows zero. Null for a size the engine will not hold or when memory is short.
std::unique_ptr<PackedDib> AllocPackedDib(int32_t bitsPerPixel, int32_t height, int32_t width);

// A block for a decoder: header (width, positive height, bits, colorCount), colorCount
// zeroed entries and stride * height zeroed bytes. Null as for AllocPackedDib.
std::unique_ptr<PackedDib> MakePackedDib(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t colorCount);

// A bottom-up bitmap over its own pixel store, for previews drawn outside any surface.
class DibSection {
public:
    DibSection() = default;
    virtual ~DibSection() = default;
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // 1 << bitsPerPixel zeroed colour entries below 16 bits, none above; rows bottom-up.
    // False (bits and colour table null) for a bad size or depth or when memory is short.
    bool Create(int32_t width, int32_t height, int32_t bitsPerPixel);

    BITMAPINFOHEADER* GetInfo() { return reinterpret_cast<BITMAPINFOHEADER*>(m_pInfo.get()); }
    uint32_t GetInfoSize() const { return m_nInfoSize; }
    size_t GetStride() const { return m_nStride; }
    uint8_t* GetBits() { return m_pBits; }
    size_t GetImageSize() const { return m_nImageSize; }
    RGBQUAD* GetColorTable() { return m_pColorTable; }
    uint32_t GetColorCount() const { return m_nColors; }

private:
    std::unique_ptr<uint8_t[]> m_pInfo;  // header and colour table
    uint32_t m_nInfoSize = 0;
    size_t m_nStride = 0;
    uint8_t* m_pBits = nullptr;  // inside m_pSection
    size_t m_nImageSize = 0;
    RGBQUAD* m_pColorTable = nullptr;
    uint32_t m_nColors = 0;
    std::unique_ptr<uint8_t[]> m_pSection;  // the pixel store
};

}  // namespace DxDraw
