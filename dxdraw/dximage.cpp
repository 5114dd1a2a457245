// DxImage: the pixel store, the DIB converters into 16 and 32 bits, the format dispatch of
// Load, and HBM pictures. The BMP writers are in bmp_writer.cpp.
#include "dxdraw/dximage.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <zlib.h>

#include "dxdraw/loaders.h"
#include "lib/archive.h"
#include "lib/misc.h"
#include "platform/bytes.h"

namespace DxDraw {
namespace {

// Builds pictures in memory from bitmap, PNG and HBM data and lends out their pixels. Load fetches
// the bytes, LoadFromMemory picks the decoder by the first bytes, and the rows land in a store
// that Create has just allocated. Create frees the former picture first, so the DIB and HBM paths
// check their input before calling it. The converters write through PixelAddress, which hides
// whether the store runs bottom-up or top-down.
uint32_t GreyTableEntries(int32_t bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

// Index of pixel x in a row of 1, 4 or 8 bits (the leftmost pixel in the high bits).
inline uint32_t IndexAt(const uint8_t* row, int32_t x, int32_t bits) {
    // At 4 bits, x = 5 is the low half of byte 2; at 1 bit, x = 10 is byte 1 shifted right by 5.
    switch (bits) {
    case 8: return row[x];
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// The colour table widened to 256 entries, so that an index past a short table reads black
// instead of whatever follows the table.
void FullColorTable(const DibLayout& dib, RGBQUAD* table) {
    std::memset(table, 0, 256 * sizeof(RGBQUAD));
    if (dib.colors) std::memcpy(table, dib.colors, (dib.colorCount < 256 ? dib.colorCount : 256) * sizeof(RGBQUAD));
}

// One zlib stream that must inflate to exactly `expected` bytes: a stream that ends early,
// runs over, or is cut off is refused.
bool InflateExactly(const uint8_t* in, uint32_t inBytes, size_t expected, std::vector<uint8_t>* out) {
    // zlib counts output space in 32 bits, so the cast below would cut a larger size short.
    if (expected > UINT32_MAX) return false;
    try {
        out->assign(expected, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    z_stream zs = {};
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = inBytes;
    zs.next_out = out->data();
    zs.avail_out = static_cast<uInt>(expected);
    if (inflateInit(&zs) != Z_OK) return false;
    int result;
    // inflate stops returning Z_OK at the end of the stream, on an error, or with Z_BUF_ERROR once
    // it can make no progress, so a truncated stream ends the loop too.
    do {
        result = inflate(&zs, Z_NO_FLUSH);
    } while (result == Z_OK);
    // Both tests are needed: a short stream can end properly with too few bytes, and an overlong
    // one fills the buffer without reaching its end. Input left over after the stream's end is not
    // refused.
    bool whole = result == Z_STREAM_END && zs.total_out == expected;
    inflateEnd(&zs);
    return whole;
}

}  // namespace

DxImage::DxImage(int32_t bitsPerPixel) : m_nBpp(bitsPerPixel) {}

DxImage::~DxImage() {
    FreePicture();
    m_pDC.reset();
}

// A context that is held stays valid: it names the image, not its old pixels.
void DxImage::FreePicture() {
    m_pSection.reset();
    m_pBitmapInfo.reset();
    m_pBits = nullptr;
    m_nBitsSize = 0;
}

// The old picture goes before the size is even looked at, so a failure leaves the image empty. The
// members are set after both allocations have succeeded, which keeps the rows, the header and
// m_nBitsSize in step.
int DxImage::Create(int32_t width, int32_t height) {
    FreePicture();
    if (!IsSanePictureSize(width, height)) return 0;
    uint32_t entries = GreyTableEntries(m_nBpp);
    if (!entries && m_nBpp != 16 && m_nBpp != 24 && m_nBpp != 32) return 0;
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kBitmapInfoHeaderSize + 4 * entries]());
    size_t bytes = DibStride(width, m_nBpp) * static_cast<size_t>(height < 0 ? -height : height);
    std::unique_ptr<uint8_t[]> section(new (std::nothrow) uint8_t[bytes]());
    if (!info || !section) return 0;

    BITMAPINFOHEADER h = {};
    h.biSize = kBitmapInfoHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(m_nBpp);
    h.biCompression = BI_RGB;
    std::memcpy(info.get(), &h, sizeof(h));
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(info.get() + kBitmapInfoHeaderSize);
    // Spreads the greys over 0 to 255: 2 entries give 0 and 255, 16 entries give 0, 17, 34 up to
    // 15 * 17 = 255, and 256 entries count by 1.
    uint32_t step = entries == 2 ? 255 : entries == 16 ? 17 : 1;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t v = static_cast<uint8_t>(i * step);
        table[i] = RGBQUAD{v, v, v, 0};
    }
    m_pBitmapInfo = std::move(info);
    m_pSection = std::move(section);
    m_pBits = m_pSection.get();
    m_nBitsSize = bytes;
    return 1;
}

int32_t DxImage::GetStride() const {
    return m_pBits ? static_cast<int32_t>(DibStride(GetBitmapInfo()->biWidth, GetBitmapInfo()->biBitCount)) : 0;
}

// Bytes from a row to the one below it on screen. A bottom-up store keeps its top row last in
// memory, so the step is negative there.
int32_t DxImage::GetPitch() const {
    if (!m_pBits) return 0;
    return GetBitmapInfo()->biHeight < 0 ? GetStride() : -GetStride();
}

int32_t DxImage::GetWidth() const { return m_pBits ? GetBitmapInfo()->biWidth : 0; }
int32_t DxImage::GetHeight() const { return m_pBits ? GetBitmapInfo()->biHeight : 0; }
int32_t DxImage::GetBpp() const { return m_pBits ? GetBitmapInfo()->biBitCount : 0; }

RGBQUAD* DxImage::GetColorTable() const {
    if (!m_pBitmapInfo || !GreyTableEntries(m_nBpp)) return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_pBitmapInfo.get() + kBitmapInfoHeaderSize);
}

// With a stored height of 10, y = 0 is memory row 9; with -10 it is row 0. Multiplying x by the
// depth before dividing by 8 makes depths below a byte work: at 4 bits, x = 5 gives 20 / 8 = byte
// 2, shared with pixel 4.
uint8_t* DxImage::PixelAddress(int32_t x, int32_t y) const {
    if (!m_pBits) return nullptr;
    int32_t height = GetBitmapInfo()->biHeight;
    size_t stride = static_cast<size_t>(GetStride());
    size_t row = height < 0 ? static_cast<size_t>(y) : static_cast<size_t>(height - 1 - y);
    return m_pBits + row * stride + static_cast<size_t>(x) * static_cast<size_t>(m_nBpp) / 8;
}

ImageDC* DxImage::GetDC() {
    if (!m_pBits) return nullptr;
    if (!m_pDC) {
        m_pDC.reset(new (std::nothrow) ImageDC{this});
        if (!m_pDC) return nullptr;
        m_nDCCount = 0;
    }
    ++m_nDCCount;
    return m_pDC.get();
}

int DxImage::ReleaseDC() {
    if (!m_pDC) return 0;
    if (--m_nDCCount > 0) return m_nDCCount;
    m_pDC.reset();
    m_nDCCount = 0;
    return 0;
}

int DxImage::LoadFromDib(const BITMAPINFOHEADER* dib, const void* bits, size_t bytes) {
    if (m_nBpp != 16 && m_nBpp != 32) return 0;
    DibLayout layout;
    // Checked before Create, so a DIB refused here leaves the present picture alone.
    if (!CheckDib(dib, bits, bytes, &layout)) return 0;
    // Through the virtual slot, so that a surface also sets its clip rectangle.
    if (!Create(layout.width, layout.height) || !m_pBits) return 0;
    if (m_nBpp == 16) LoadDib16(layout);
    else LoadDib32(layout);
    return 1;
}

void DxImage::LoadDib16(const DibLayout& dib) {
    RGBQUAD table[256];
    FullColorTable(dib, table);
    const int32_t w = dib.width, bits = dib.bitsPerPixel;
    for (int32_t y = 0; y < dib.height; ++y) {
        const uint8_t* s = dib.Row(y);
        uint16_t* d = reinterpret_cast<uint16_t*>(PixelAddress(0, y));
        switch (bits) {
        case 16: std::memcpy(d, s, static_cast<size_t>(w) * 2); break;
        case 24:
            // Keeps the top five bits of a channel: blue 255, green 128, red 0 becomes 16 << 5 |
            // 31 = 0x021F, with bit 15 clear for opaque.
            for (int32_t x = 0; x < w; ++x, s += 3) d[x] = Pixel16FromBgr(s[0], s[1], s[2]);
            break;
        case 32:
            // One bit cannot hold partial opacity: a fourth byte of 0 sets the transparent mark,
            // while 1 to 255 count as opaque.
            for (int32_t x = 0; x < w; ++x, s += 4)
                d[x] = static_cast<uint16_t>(Pixel16FromBgr(s[0], s[1], s[2]) | (s[3] == 0 ? kPixel16Transparent : 0));
            break;
        default:
            for (int32_t x = 0; x < w; ++x) {
                const RGBQUAD& c = table[IndexAt(s, x, bits)];
                d[x] = Pixel16FromBgr(c.rgbBlue, c.rgbGreen, c.rgbRed);
            }
            break;
        }
    }
}

void DxImage::LoadDib32(const DibLayout& dib) {
    RGBQUAD table[256];
    FullColorTable(dib, table);
    const int32_t w = dib.width, bits = dib.bitsPerPixel;
    for (int32_t y = 0; y < dib.height; ++y) {
        const uint8_t* s = dib.Row(y);
        uint8_t* d = PixelAddress(0, y);
        switch (bits) {
        case 16:
            for (int32_t x = 0; x < w; ++x, s += 2, d += 4) {
                // Read low byte first. For 0xFC00, red is 31 and widens to 255, blue and green are
                // 0, and bit 15 gives T = 255.
                uint32_t p = s[0] | s[1] << 8;
                d[0] = Expand5To8(p & 31);
                d[1] = Expand5To8((p >> 5) & 31);
                d[2] = Expand5To8((p >> 10) & 31);
                d[3] = (p & kPixel16Transparent) ? 255 : 0;
            }
            break;
        case 24:
            for (int32_t x = 0; x < w; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0;
            }
            break;
        case 32:
            for (int32_t x = 0; x < w; ++x, s += 4, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                // Turns opacity into T: 255 becomes 0, 64 becomes 191.
                d[3] = static_cast<uint8_t>(255 - s[3]);
            }
            break;
        default:
            for (int32_t x = 0; x < w; ++x, d += 4) {
                const RGBQUAD& c = table[IndexAt(s, x, bits)];
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
                d[3] = 0;
            }
            break;
        }
    }
}

int DxImage::Load(IArchive* archive, const char16_t* name, int /*extra*/) {
    if (!name) return 0;
    // With an archive given, a missing member is a failure; name is not tried as a plain file
    // afterwards.
    if (archive) {
        uint64_t size = 0;
        std::unique_ptr<uint8_t, void (*)(void*)> member(
            static_cast<uint8_t*>(ReadArchiveMember(archive, name, nullptr, 0, &size)), std::free);
        if (!member || size == 0) return 0;
        return LoadFromMemory(member.get(), static_cast<size_t>(size));
    }
    std::vector<uint8_t> data;
    if (!ReadWholeFile(name, &data) || data.empty()) return 0;
    return LoadFromMemory(data.data(), data.size());
}

int DxImage::LoadFromMemory(const uint8_t* data, size_t size) {
    if (!data) return 0;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        // The qualifier selects the free function, which the member of the same name would
        // otherwise hide.
        const BITMAPINFOHEADER* header = DxDraw::GetBitmapInfo(data, size);
        if (!header) return 0;
        return LoadFromDib(header, nullptr, size - sizeof(BITMAPFILEHEADER));
    }
    if (size >= 4 && std::memcmp(data + 1, "PNG", 3) == 0) {
        // An empty 32-bit image takes the rows straight from the decoder: no DIB to fill and
        // copy. One that holds a picture keeps it when the file turns out damaged.
        if (m_nBpp == 32 && !m_pBits) {
            // The decoder gets its target rows from this callback, listed from the top down, so
            // the order of the store does not matter to it. Returning false tells it that there is
            // no picture to write into.
            PngTo32 result = DecodePngTo32(data, size, [this](int32_t width, int32_t height, uint8_t** row) {
                if (!Create(width, height) || !m_pBits) return false;
                for (int32_t y = 0; y < height; ++y) row[y] = PixelAddress(0, y);
                return true;
            });
            if (result == PngTo32::Done) return 1;
            // Some rows may be written already, so the partial picture is dropped and the image is
            // empty again. A result other than Done or Failed goes on to the DIB route below.
            if (result == PngTo32::Failed) {
                FreePicture();
                return 0;
            }
        }
        std::unique_ptr<PackedDib> dib = DecodePng(data, size);
        return dib ? LoadFromDib(*dib) : 0;
    }
    if (size >= 3 && std::memcmp(data, "HBM", 3) == 0) return m_nBpp == 16 ? LoadHbm(data, size) : 0;
    return 0;
}

// The header takes 16 bytes: width at 4, height at 8, flags at 12. Plain rows start at 16;
// compressed data has its packed length at 16 and the zlib stream at 20. The file's sizes and
// stream are checked before Create, so damage found there does not cost the image its present
// picture.
int DxImage::LoadHbm(const uint8_t* data, size_t size) {
    constexpr uint32_t kCompressed = 0x10, kBottomUp = 0x20;
    if (m_nBpp != 16 || !data || size < 16 || std::memcmp(data, "HBM", 3) != 0) return 0;
    int32_t width = static_cast<int32_t>(platform::GetLe32(data + 4));
    int32_t height = static_cast<int32_t>(platform::GetLe32(data + 8));
    uint32_t flags = platform::GetLe32(data + 12);
    if (height <= 0 || !IsSanePictureSize(width, height)) return 0;
    // Stored rows are padded to 4 bytes: width 3 needs 6 bytes, and (6 + 3) & ~3 = 8.
    const size_t rowBytes = (2 * static_cast<size_t>(width) + 3) & ~size_t(3);
    const size_t total = rowBytes * static_cast<size_t>(height);
    const uint8_t* rows = data + 16;
    std::vector<uint8_t> inflated;
    if (flags & kCompressed) {
        if (size < 20) return 0;
        uint32_t packed = platform::GetLe32(data + 16);
        // The subtraction cannot wrap, as at least 20 bytes are known to be there.
        if (packed > size - 20) return 0;
        if (!InflateExactly(data + 20, packed, total, &inflated)) return 0;
        rows = inflated.data();
    } else if (total > size - 16) {
        return 0;
    }
    if (!Create(width, height) || !m_pBits) return 0;
    // The image is bottom-up; rows stored top-down are reversed on the way in.
    const bool reverse = !(flags & kBottomUp);
    const size_t stride = static_cast<size_t>(GetStride());
    // A single block copy needs both the row order and the row length to match the store, whose
    // stride can differ from rowBytes.
    if (!reverse && stride == rowBytes) {
        std::memcpy(m_pBits, rows, total);
    } else {
        for (int32_t i = 0; i < height; ++i) {
            // With height 10, a top-down file's row 0 goes to memory row 9, the top of the
            // bottom-up picture.
            size_t target = reverse ? static_cast<size_t>(height - 1 - i) : static_cast<size_t>(i);
            std::memcpy(m_pBits + target * stride, rows + static_cast<size_t>(i) * rowBytes, rowBytes);
        }
    }
    return 1;
}

}  // namespace DxDraw
