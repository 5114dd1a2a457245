// DxImage: a picture in the engine's own pixel store (header, colour table, rows), the base
// of every surface and of the text engine's 8-bit scratch. Loads packed DIBs, BMP, PNG and
// HBM files, writes 24- and 32-bit BMP files, and lends its pixels out through GetDC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dxdraw/dib.h"

struct IArchive;
namespace platform {
class FontFace;
}

namespace DxDraw {

class DxImage;

// What drawing code holds between GetDC and ReleaseDC: the image whose pixels it may touch,
// and the face the text engine has selected into it (null: none).
struct ImageDC {
    DxImage* pImage;
    platform::FontFace* pFont = nullptr;
};

// 16-bit pixels: RGB555 with bit 15 set for a transparent pixel. 32-bit pixels: bytes blue,
// green, red, T with T = 255 - opacity (0 opaque). Files carry opacity, so every
// conversion between a file's fourth byte and T inverts it.
constexpr uint16_t kPixel16Transparent = 0x8000;

inline uint16_t Pixel16FromBgr(uint8_t b, uint8_t g, uint8_t r) {
    return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}
// A 5-bit channel widened to 8 bits: the low three bits repeated (not the high ones).
inline uint8_t Expand5To8(uint32_t c) { return static_cast<uint8_t>((c << 3) | (c & 7)); }

class DxImage {
public:
    // bitsPerPixel is fixed for the image's life: 16 and 32 for surfaces, 8 for the text
    // scratch; 1, 4 and 8 get a grey colour table.
    explicit DxImage(int32_t bitsPerPixel);
    virtual ~DxImage();
    DxImage(const DxImage&) = delete;
    DxImage& operator=(const DxImage&) = delete;

    // A new zeroed picture (a previous one is freed); a negative height makes a top-down
    // image. 1, or 0 (no picture) for a size the engine will not hold or short memory.
    virtual int Create(int32_t width, int32_t height);
    // Loads a DIB into a 16- or 32-bit image (any other depth: 0, nothing loaded). With bits
    // null the rows follow the colour table and `bytes` counts from dib; else `bytes` counts
    // from bits. 0 when the DIB fails CheckDib or the picture cannot be made. Sources of 1,
    // 4 and 8 bits go through their colour table (an index past its end reads black).
    virtual int LoadFromDib(const BITMAPINFOHEADER* dib, const void* bits, size_t bytes);
    // Reads the member (or, with no archive, the file at name) and loads it when it is a
    // BMP, PNG or (16-bit images only) HBM picture. 1, or 0. extra is not used.
    virtual int Load(IArchive* archive, const char16_t* name, int extra);
    // Write the picture as a BMP file; 0 when the file cannot be created or written.
    virtual int SaveBmp24(const char16_t* path);
    virtual int SaveBmp32(const char16_t* path);
    // The counted drawing lock: the first call makes the context, later ones count up.
    // Null when the image has no picture.
    virtual ImageDC* GetDC();
    // Counts down; the last release frees the context. Returns the count left (0 when
    // there was no context).
    virtual int ReleaseDC();

    // A whole packed block (rows behind its colour table).
    int LoadFromDib(const PackedDib& dib) { return LoadFromDib(dib.Header(), nullptr, dib.Size()); }
    // The format told by the first bytes ("BM", "PNG" at 1, "HBM"), as Load does. 1 or 0.
    int LoadFromMemory(const uint8_t* data, size_t size);
    // An HBM file image into a 16-bit image; 1, or 0 for a damaged file or another depth.
    int LoadHbm(const uint8_t* data, size_t size);

    // Each 0 while there is no picture.
    int32_t GetStride() const;
    int32_t GetPitch() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;  // as stored: negative for a top-down image
    int32_t GetBpp() const;
    // Address of pixel (x, y), y counted from the top. The caller keeps (x, y) inside.
    uint8_t* PixelAddress(int32_t x, int32_t y) const;

    uint8_t* GetBits() const { return m_pBits; }
    // Bytes of the pixel store (stride * |height|); 0 without a picture.
    size_t GetBitsSize() const { return m_nBitsSize; }
    const BITMAPINFOHEADER* GetBitmapInfo() const {
        return reinterpret_cast<const BITMAPINFOHEADER*>(m_pBitmapInfo.get());
    }
    // The grey table of a 1-, 4- or 8-bit image; null above.
    RGBQUAD* GetColorTable() const;
    int32_t GetBitsPerPixel() const { return m_nBpp; }
    int GetDCCount() const { return m_nDCCount; }

protected:
    // The two converters behind LoadFromDib, over a checked DIB.
    void LoadDib16(const DibLayout& dib);
    void LoadDib32(const DibLayout& dib);
    // Frees pixels and header; the image has no picture afterwards. A held context stays.
    void FreePicture();

    std::unique_ptr<uint8_t[]> m_pSection;     // the pixel store (the image owns it)
    std::unique_ptr<uint8_t[]> m_pBitmapInfo;  // 40-byte header + colour table
    uint8_t* m_pBits = nullptr;                // first row in memory, 16-byte aligned
    std::unique_ptr<ImageDC> m_pDC;            // while someone draws
    int32_t m_nDCCount = 0;
    const int32_t m_nBpp;
    size_t m_nBitsSize = 0;
};

}  // namespace DxDraw
