// DxImage: geometry, the drawing lock, DIB conversions into 16 and 32 bits, BMP and HBM
// files, and the two BMP writers.
#include "dxdraw/dximage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/misc.h"
#include "platform/text.h"
#include "tests/dxdraw/picture_fixtures.h"

using namespace DxDraw;
using velm_test::MakeBmp;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> out;
    platform::ReadFileBytes(path, &out);
    return out;
}

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

// Reads a pixel as 0xTTRRGGBB, where T is transparency: 0 is opaque and 255 fully transparent. Row
// 0 is the top one whatever the order in memory, because PixelAddress resolves that. The copy
// avoids reading the bytes through a pointer of another type.
uint32_t Pixel32(const DxImage& image, int x, int y) {
    uint32_t v;
    std::memcpy(&v, image.PixelAddress(x, y), 4);
    return v;
}

// Reads a pixel as one transparency bit (0x8000), then five bits each of red, green and blue, blue
// lowest.
uint16_t Pixel16(const DxImage& image, int x, int y) {
    uint16_t v;
    std::memcpy(&v, image.PixelAddress(x, y), 2);
    return v;
}

}  // namespace

// The depth given to the constructor is not reported until Create succeeds; before that the
// geometry reads 0 and there is no context. Afterwards the sign of the height decides the row
// order, and the pitch takes the opposite sign, so adding the pitch to an address moves one row
// down the picture in both orders.
TEST(DxImage, GeometryIsZeroUntilCreatedAndFollowsTheRowOrder) {
    DxImage image(32);
    EXPECT_EQ(image.GetStride(), 0);
    EXPECT_EQ(image.GetPitch(), 0);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetBpp(), 0);
    EXPECT_EQ(image.GetDC(), nullptr);

    ASSERT_EQ(image.Create(5, 3), 1);
    EXPECT_EQ(image.GetStride(), 20);
    EXPECT_EQ(image.GetPitch(), -20);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetBpp(), 32);
    // Bottom-up: the top row is the last one in memory.
    EXPECT_EQ(image.PixelAddress(0, 0), image.GetBits() + 2 * 20);
    // The bottom row of a bottom-up picture starts the memory, so the last pixel of a 5-wide row
    // lies at 4 * 4 = 16.
    EXPECT_EQ(image.PixelAddress(4, 2), image.GetBits() + 16);
    EXPECT_EQ(image.PixelAddress(0, 1) - image.PixelAddress(0, 0), image.GetPitch());

    // A negative height stores the top row first and is reported back negative. Pixel (1, 2) is
    // then two strides and one pixel in: 2 * 20 + 4 = 44.
    ASSERT_EQ(image.Create(5, -3), 1);
    EXPECT_EQ(image.GetPitch(), 20);
    EXPECT_EQ(image.GetHeight(), -3);
    EXPECT_EQ(image.PixelAddress(1, 2), image.GetBits() + 2 * 20 + 4);

    DxImage narrow(16);
    ASSERT_EQ(narrow.Create(3, 2), 1);
    // Three 16-bit pixels take 6 bytes, and rows are padded to a multiple of 4, hence 8.
    EXPECT_EQ(narrow.GetStride(), 8);

    // Width must be positive, while height may be negative but not 0. The last size is about the
    // total: 16384 x 16384 at 4 bytes a pixel is 2^30 bytes.
    for (auto size : {std::pair<int, int>{0, 5}, {5, 0}, {-1, 5}, {kMaxPictureSide + 1, 1}, {16384, 16384}})
        EXPECT_EQ(image.Create(size.first, size.second), 0) << size.first << "x" << size.second;
    // A refused Create also drops the picture held before; the old one does not survive a failed
    // replacement.
    EXPECT_EQ(image.GetBits(), nullptr);
}

// The step is 255 / (entries - 1), so that the last entry is full white: 255 / 15 = 17 for 4 bits.
// Width 9 is chosen so that rows need padding: 9, 36 and 72 bits become 4, 8 and 12 bytes.
TEST(DxImage, SmallDepthsGetAGreyRamp) {
    struct Case {
        int bits, entries, step;
    } cases[] = {{1, 2, 255}, {4, 16, 17}, {8, 256, 1}};
    for (const Case& c : cases) {
        DxImage image(c.bits);
        ASSERT_EQ(image.Create(9, 2), 1);
        EXPECT_EQ(image.GetStride(), 4 * ((9 * c.bits + 31) / 32));
        const RGBQUAD* table = image.GetColorTable();
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < c.entries; ++i) {
            ASSERT_EQ(table[i].rgbBlue, i * c.step) << c.bits << " bits, entry " << i;
            ASSERT_EQ(table[i].rgbRed, i * c.step);
            ASSERT_EQ(table[i].rgbReserved, 0);
        }
    }
    EXPECT_EQ(DxImage(32).GetColorTable(), nullptr);
}

// GetDC hands out one object and counts; ReleaseDC returns the count that remains. A release
// without a matching GetDC returns 0 and does not push the count below zero, so a later GetDC
// still starts from a correct count.
TEST(DxImage, DeviceContextIsACountedLock) {
    DxImage image(32);
    ASSERT_EQ(image.Create(4, 4), 1);
    EXPECT_EQ(image.ReleaseDC(), 0);
    ImageDC* first = image.GetDC();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pImage, &image);
    EXPECT_EQ(image.GetDC(), first);
    EXPECT_EQ(image.ReleaseDC(), 1);
    EXPECT_EQ(image.GetDCCount(), 1);
    EXPECT_EQ(image.ReleaseDC(), 0);
    EXPECT_EQ(image.GetDCCount(), 0);
    EXPECT_EQ(image.ReleaseDC(), 0);

    // A context held across a new picture stays the same object, still counted.
    ImageDC* held = image.GetDC();
    ASSERT_EQ(image.Create(8, 8), 1);
    // This is the second hold, counted on top of the one taken before Create, which is why two
    // releases follow.
    EXPECT_EQ(image.GetDC(), held);
    EXPECT_EQ(image.ReleaseDC(), 1);
    EXPECT_EQ(image.ReleaseDC(), 0);
}

// One source pixel of each depth, and what it becomes at 16 and 32 bits.
TEST(DxImage, LoadFromDibConvertsEveryDepth) {
    struct Case {
        const char* what;
        int bits;
        std::vector<uint8_t> pixel;  // one pixel's bytes (8 bits: the index 1)
        // Five bits a channel, with 0x8000 set for a fully transparent pixel. Channels lose their
        // low three bits: blue 0x10, green 0x80, red 0xF8 become 2, 16 and 31, which is 0x7E02. An
        // opacity of 200 leaves the flag clear, since one bit cannot hold partial transparency.
        uint16_t expect16;
        // The top byte is 255 minus the file's opacity: 200 gives 55, or 0x37. Five-bit channels
        // widen as (v << 3) | (v & 7), so 1 becomes 9 and 31 becomes 255. Depths without opacity
        // get 0, that is opaque.
        uint32_t expect32;
    } cases[] = {
        {"8-bit palette entry", 8, {1}, 0x7C1F, 0x00FF00FF},
        {"16-bit white", 16, {0xFF, 0x7F}, 0x7FFF, 0x00FFFFFF},
        {"16-bit transparent black", 16, {0x00, 0x80}, 0x8000, 0xFF000000},
        {"16-bit low bits repeated", 16, {0x21, 0x04}, 0x0421, 0x00090909},
        {"24-bit", 24, {0x10, 0x80, 0xF8}, 0x7E02, 0x00F88010},
        {"32-bit opacity 200", 32, {0x10, 0x80, 0xF8, 200}, 0x7E02, 0x37F88010},
        {"32-bit opacity 0", 32, {0x10, 0x80, 0xF8, 0}, 0xFE02, 0xFFF88010},
        {"32-bit opaque", 32, {1, 2, 3, 255}, 0x0000, 0x00030201},
    };
    for (const Case& c : cases) {
        std::vector<RGBQUAD> palette;
        // Palette entries are in blue, green, red order. Entry 0 is black, so reading the wrong
        // index would show.
        if (c.bits == 8) palette = {{0, 0, 0, 0}, {0xFF, 0x00, 0xFF, 0}};
        std::vector<uint8_t> file = MakeBmp(1, 1, c.bits, palette, {c.pixel});
        DxImage image16(16), image32(32);
        ASSERT_EQ(image16.LoadFromMemory(file.data(), file.size()), 1) << c.what;
        ASSERT_EQ(image32.LoadFromMemory(file.data(), file.size()), 1) << c.what;
        EXPECT_EQ(Pixel16(image16, 0, 0), c.expect16) << c.what;
        EXPECT_EQ(Pixel32(image32, 0, 0), c.expect32) << c.what;
    }
}

// The expected values name the source bytes: the top left pixel is bytes 1, 2, 3 and the bottom
// right one 10, 11, 12, with blue in the lowest byte. The height is 2 for both files, so a
// top-down file is turned over on loading rather than kept with a negative height.
TEST(DxImage, LoadFromDibKeepsRowOrderAndRefusesOtherDepths) {
    // Rows given top first; a bottom-up and a top-down file show the same picture.
    std::vector<std::vector<uint8_t>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    for (bool topDown : {false, true}) {
        std::vector<uint8_t> file = MakeBmp(2, 2, 24, {}, rows, 0, topDown);
        DxImage image(32);
        ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(Pixel32(image, 0, 0), 0x00030201u) << topDown;
        EXPECT_EQ(Pixel32(image, 1, 1), 0x000C0B0Au) << topDown;
    }
    std::vector<uint8_t> file = MakeBmp(2, 2, 24, {}, rows);
    // DIBs are converted into 16 and 32 bits only, so an 8-bit image refuses a file that is valid
    // in itself and stays without a picture.
    DxImage grey(8);
    EXPECT_EQ(grey.LoadFromMemory(file.data(), file.size()), 0);
    EXPECT_EQ(grey.GetBits(), nullptr);
}

TEST(DxImage, SmallIndexDepthsAndShortPalettesConvert) {
    // 4-bit pixels 1, 2, 15: the third index is past the two-entry table and reads black.
    std::vector<RGBQUAD> palette = {{10, 20, 30, 0}, {40, 50, 60, 0}};
    std::vector<uint8_t> file = MakeBmp(3, 1, 4, palette, {{0x10, 0xF0}});
    DxImage image(32);
    ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1);
    // The high four bits are the left pixel: 0x10 gives index 1, then 0. Entry 1 has blue 40,
    // green 50, red 60, which reads as 0x003C3228.
    EXPECT_EQ(Pixel32(image, 0, 0), 0x003C3228u);
    EXPECT_EQ(Pixel32(image, 1, 0), 0x001E140Au);
    EXPECT_EQ(Pixel32(image, 2, 0), 0x00000000u);

    // The highest bit is the leftmost pixel. Nine pixels need a second byte, whose top bit is
    // pixel 8, so this checks the step across the byte boundary. The same image object is loaded
    // again and takes the new size.
    std::vector<uint8_t> mono = MakeBmp(9, 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {{0x80, 0x80}});
    ASSERT_EQ(image.LoadFromMemory(mono.data(), mono.size()), 1);
    EXPECT_EQ(Pixel32(image, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(Pixel32(image, 1, 0), 0u);
    EXPECT_EQ(Pixel32(image, 8, 0), 0x00FFFFFFu);
}

// The rows are taken from directly after the colour table, so the gap's 0xEE bytes are what must
// appear. At 32 bits the opacity 0xEE becomes 255 - 238 = 0x11. At 16 bits 0xEEEE splits into
// transparent, red 27, green 23, blue 14, which widen to 0xDB, 0xBF and 0x76.
TEST(DxImage, BmpRowsFollowTheColourTableWhateverBfOffBitsSays) {
    // The gap holds 0xEE bytes; the row the file points at holds 0x01 bytes.
    std::vector<RGBQUAD> palette(256, RGBQUAD{0, 0, 0, 0});
    // This grey would show up if the loader followed the file's own offset.
    palette[1] = {0x77, 0x77, 0x77, 0};
    palette[0xEE] = {0x11, 0x22, 0x33, 0};
    struct Case {
        int bits;
        uint32_t expect;
    } cases[] = {{8, 0x00332211}, {16, 0xFFDBBF76}, {24, 0x00EEEEEE}, {32, 0x11EEEEEE}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = MakeBmp(1, 1, c.bits, c.bits == 8 ? palette : std::vector<RGBQUAD>{},
                                            {std::vector<uint8_t>(4, 1)}, /*gap=*/16);
        DxImage image(32);
        ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1) << c.bits;
        EXPECT_EQ(Pixel32(image, 0, 0), c.expect) << c.bits;
    }
}

// Each case overwrites one header field of a file that loads, so a refusal can be blamed on that
// field. Offsets count from the start of the file: the 14-byte file header comes first, then the
// 40-byte info header, which puts the width at 18, the height at 22 and the colour count at 46.
TEST(DxImage, DamagedBmpHeadersAreRefused) {
    struct Case {
        const char* what;
        size_t offset;  // into the file
        uint32_t value;
        int bytes;
    } cases[] = {
        {"core header size", 14, 12, 4},
        {"V5 header size", 14, 124, 4},
        {"2 bits per pixel", 28, 2, 2},
        {"RLE compression", 30, 1, 4},
        {"300 colours", 46, 300, 4},
        {"width 0", 18, 0, 4},
        {"huge width", 18, 0x7FFFFFFF, 4},
        {"more rows than the file", 22, 40, 4},
        {"height INT_MIN", 22, 0x80000000u, 4},
        {"colour table past the file", 46, 200, 4},
    };
    // The smallest useful 8-bit file: a table of 4 entries and 4 rows of 4 bytes, 16 bytes each.
    // Against that, 40 rows would need 160 bytes and 200 colours 800, both more than there is.
    std::vector<uint8_t> good =
        MakeBmp(4, 4, 8, std::vector<RGBQUAD>(4), std::vector<std::vector<uint8_t>>(4, {0, 1, 2, 3}));
    DxImage probe(32);
    // Shows first that the unchanged file loads; otherwise the refusals below would prove nothing.
    ASSERT_EQ(probe.LoadFromMemory(good.data(), good.size()), 1);
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Written low byte first, as the header stores its numbers.
        for (int i = 0; i < c.bytes; ++i) bad[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        DxImage image(32);
        EXPECT_EQ(image.LoadFromMemory(bad.data(), bad.size()), 0) << c.what;
        // The header check on its own must refuse the same files, not just the loader built around
        // it.
        EXPECT_EQ(GetBitmapInfo(bad.data(), bad.size()), nullptr) << c.what;
    }
    // Cuts the file at every length from empty up to one byte short. The last row ends the file,
    // so even the longest cut lacks a pixel and must be refused.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_EQ(probe.LoadFromMemory(good.data(), n), 0) << n;
}

namespace {

// An HBM file of 3 x 2 pixels with the rows given top first.
std::vector<uint8_t> MakeHbm(bool compressed, bool bottomUp, size_t cutStream = 0) {
    const uint16_t top[3] = {0x001F, 0x03E0, 0x8000}, bottom[3] = {0x7C00, 0x7FFF, 0x0001};
    std::vector<uint8_t> rows;
    for (const uint16_t* row :
         bottomUp ? std::vector<const uint16_t*>{bottom, top} : std::vector<const uint16_t*>{top, bottom}) {
        for (int x = 0; x < 3; ++x) {
            rows.push_back(static_cast<uint8_t>(row[x]));
            rows.push_back(static_cast<uint8_t>(row[x] >> 8));
        }
        // Three pixels take 6 bytes. The padding is not zero, so a reader that took it for pixels
        // would give visibly wrong values.
        rows.insert(rows.end(), {0xAA, 0xAA});  // row padding to 8 bytes
    }
    std::vector<uint8_t> file = {'H', 'B', 'M', 0};
    velm_test::PutLe(file, 3, 4);
    velm_test::PutLe(file, 2, 4);
    velm_test::PutLe(file, (compressed ? 0x10 : 0) | (bottomUp ? 0x20 : 0), 4);
    if (!compressed) {
        file.insert(file.end(), rows.begin(), rows.end());
        return file;
    }
    // compressBound gives the worst case; compress then stores the real size in packedSize, and
    // the buffer is cut to it.
    uLongf packedSize = compressBound(rows.size());
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), rows.size());
    packed.resize(packedSize - cutStream);
    // The length is taken after the cut, so it agrees with the bytes present and a cut file can
    // fail only in the stream itself.
    velm_test::PutLe(file, static_cast<uint32_t>(packed.size()), 4);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

}  // namespace

// The same six pixels must come out of every form, with a positive height, so a top-down file is
// turned over on loading.
TEST(DxImage, HbmInAllFourStoredForms) {
    for (bool compressed : {false, true}) {
        for (bool bottomUp : {false, true}) {
            std::vector<uint8_t> file = MakeHbm(compressed, bottomUp);
            DxImage image(16);
            ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), 1) << compressed << bottomUp;
            EXPECT_EQ(image.GetHeight(), 2);
            EXPECT_EQ(Pixel16(image, 0, 0), 0x001F) << compressed << bottomUp;
            EXPECT_EQ(Pixel16(image, 2, 0), 0x8000);
            EXPECT_EQ(Pixel16(image, 1, 1), 0x7FFF);
            EXPECT_EQ(Pixel16(image, 2, 1), 0x0001);
            DxImage wide(32);
            // HBM pixels are 16-bit and are not converted, unlike DIBs, so a 32-bit image refuses
            // a file that is otherwise good.
            EXPECT_EQ(wide.LoadFromMemory(file.data(), file.size()), 0);
        }
    }
}

TEST(DxImage, DamagedHbmIsRefused) {
    DxImage image(16);
    // A zlib stream ends in a four-byte checksum. Taking 3 bytes off damages just that part, so a
    // loader that looked at the pixels alone could miss it.
    std::vector<uint8_t> cut = MakeHbm(true, false, 3);
    EXPECT_EQ(image.LoadFromMemory(cut.data(), cut.size()), 0);

    std::vector<uint8_t> stored = MakeHbm(false, false);
    // The file is 16 bytes of header and two 8-byte rows, so each shorter length lacks part of one
    // or the other.
    for (size_t n = 0; n < stored.size(); ++n) EXPECT_EQ(image.LoadFromMemory(stored.data(), n), 0) << n;

    std::vector<uint8_t> overflow = stored;
    // Bytes 4 to 7 end up as 0x3FFFFFFF. At 2 bytes a pixel and padded, a row is 0x80000000 bytes,
    // and two rows make 2^32, which is 0 in 32-bit arithmetic. The size must be worked out or
    // limited so that this cannot pass for a small picture.
    overflow[4] = overflow[5] = overflow[6] = 0xFF;  // width 0xFFFFFF03 x 2
    overflow[7] = 0x3F;
    EXPECT_EQ(image.LoadFromMemory(overflow.data(), overflow.size()), 0);

    // A stream that holds more than the rows.
    std::vector<uint8_t> packed = MakeHbm(true, false);
    // The header now promises one row of 8 bytes while the stream unpacks to 16. The unpacking has
    // to be bounded by the rows and the surplus treated as an error.
    packed[8] = 1;  // height 1: the stream overflows the rows
    EXPECT_EQ(image.LoadFromMemory(packed.data(), packed.size()), 0);
    std::vector<uint8_t> longer = MakeHbm(true, false);
    // Offset 16 is the low byte of the packed length, which now claims one byte more than the file
    // has.
    longer[16] += 1;  // packed length past the file
    EXPECT_EQ(image.LoadFromMemory(longer.data(), longer.size()), 0);
}

// Compares whole files, so the header, row order, padding and channel order are all fixed. The six
// pixels have different transparencies, 0xFF and 0x80 among them: the 24-bit writer drops that
// byte and the 32-bit writer turns it into opacity.
TEST(DxImage, BmpWritersAreByteExact) {
    DxImage image(32);
    ASSERT_EQ(image.Create(3, 2), 1);
    const uint32_t top[3] = {0x00102030, 0xFF405060, 0x37708090};
    const uint32_t bottom[3] = {0x01A0B0C0, 0x00D0E0F0, 0x80010203};
    for (int x = 0; x < 3; ++x) {
        std::memcpy(image.PixelAddress(x, 0), &top[x], 4);
        std::memcpy(image.PixelAddress(x, 1), &bottom[x], 4);
    }
    // The file size 78 is the 54 header bytes and two rows of 12.
    const std::vector<uint8_t> header24 = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                           3,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 0, 0,
                                           0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
    std::vector<uint8_t> expect24 = header24;
    // The bottom row first, then the top one, each padded to 12 bytes.
    expect24.insert(expect24.end(), {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01, 0, 0, 0,
                                     0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0});
    std::string path24 = TempPath("velm_save24.bmp"), path32 = TempPath("velm_save32.bmp");
    std::u16string wide24 = platform::Utf8ToUtf16(path24), wide32 = platform::Utf8ToUtf16(path32);
    ASSERT_EQ(image.SaveBmp24(wide24.c_str()), 1);
    EXPECT_EQ(ReadBytes(path24), expect24);

    std::vector<uint8_t> expect32 = header24;
    // Offset 28 is the bit depth. Nothing else differs: three 32-bit pixels also take 12 bytes a
    // row, so both files have the same size.
    expect32[28] = 32;
    // Opacity = 255 - T in the fourth byte.
    expect32.insert(expect32.end(), {0xC0, 0xB0, 0xA0, 0xFE, 0xF0, 0xE0, 0xD0, 0xFF, 0x03, 0x02, 0x01, 0x7F,
                                     0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0x00, 0x90, 0x80, 0x70, 0xC8});
    ASSERT_EQ(image.SaveBmp32(wide32.c_str()), 1);
    EXPECT_EQ(ReadBytes(path32), expect32);

    DxImage back(32);
    // Loading turns opacity back into transparency, so the round trip must restore the exact
    // bytes, the fourth one included.
    ASSERT_EQ(back.Load(nullptr, wide32.c_str(), 0), 1);
    ASSERT_EQ(back.GetBitsSize(), image.GetBitsSize());
    EXPECT_EQ(std::memcmp(back.GetBits(), image.GetBits(), image.GetBitsSize()), 0);

    // A file that cannot be opened is reported by the return value 0.
    EXPECT_EQ(image.SaveBmp24(u"/nonexistent-folder/x.bmp"), 0);
    std::remove(path24.c_str());
    std::remove(path32.c_str());
}

// Two pixels take 8 bytes a row in both formats, as 2 * 4 and as 2 * 3 plus padding, so the file
// size cannot tell them apart and the bytes are compared. A channel of 1 widens to 9, the same as
// on loading, and the transparency bit becomes opacity 0.
TEST(DxImage, BmpWritersWidenSixteenBitPixels) {
    DxImage image(16);
    ASSERT_EQ(image.Create(2, 1), 1);
    const uint16_t pixels[2] = {0x7FFF, 0x8421};  // white opaque; transparent (1, 1, 1)
    std::memcpy(image.PixelAddress(0, 0), pixels, 4);
    std::string path = TempPath("velm_save16.bmp");
    std::u16string wide = platform::Utf8ToUtf16(path);
    ASSERT_EQ(image.SaveBmp32(wide.c_str()), 1);
    std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 54u + 8);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x09, 0x09, 0x09, 0x00}));
    // Writes over the file just saved, so the writer has to replace the old contents.
    ASSERT_EQ(image.SaveBmp24(wide.c_str()), 1);
    file = ReadBytes(path);
    ASSERT_EQ(file.size(), 54u + 8);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x09, 0x09, 0x09, 0, 0}));
    std::remove(path.c_str());
}

// With a used count of 0 the table is full for up to 8 bits (2^bits entries of 4 bytes) and absent
// above that. A count that is given wins at any depth: 3 colours at 24 bits are 12 bytes.
TEST(PackedDib, PaletteSizesAndTheTiffBlock) {
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    struct Case {
        uint16_t bits;
        uint32_t used, expect;
    } cases[] = {{1, 0, 8}, {4, 0, 64}, {8, 0, 1024}, {16, 0, 0}, {24, 0, 0}, {8, 5, 20}, {24, 3, 12}};
    for (const Case& c : cases) {
        h.biBitCount = c.bits;
        h.biClrUsed = c.used;
        EXPECT_EQ(GetDibPaletteSize(&h), c.expect) << c.bits << "/" << c.used;
    }
    // The old 12-byte header, with 8 bits at offset 10. Its table entries are 3 bytes, so 256 * 3
    // = 768. The size field has to be looked at first: the colour count of the longer header would
    // lie beyond this array.
    uint8_t core[12] = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 8, 0};
    EXPECT_EQ(GetDibPaletteSize(reinterpret_cast<BITMAPINFOHEADER*>(core)), 768u);

    struct Round {
        // The asked depth goes up to the next of 1, 4, 8, 24 and 32; 9 becomes 24 and not 16.
        int asked, bits;
    } rounds[] = {{1, 1}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 24}, {24, 24}, {25, 32}, {32, 32}};
    for (const Round& r : rounds) {
        // The row count comes before the width: this is 3 rows of 5 pixels.
        std::unique_ptr<PackedDib> dib = AllocPackedDib(r.asked, 3, 5);
        ASSERT_NE(dib, nullptr);
        const BITMAPINFOHEADER* hd = dib->Header();
        EXPECT_EQ(hd->biBitCount, r.bits) << r.asked;
        // Counted without row padding, so it is no measure for the buffer: at 24 bits it says 45
        // where the padded rows take 48.
        EXPECT_EQ(hd->biSizeImage, static_cast<uint32_t>(5 * r.bits * 3 / 8));
        EXPECT_EQ(hd->biXPelsPerMeter, 2834);
        // The whole block is header, table and padded rows; at 1 bit that is 40 + 8 + 3 * 4 = 60.
        EXPECT_EQ(dib->Size(), 40 + GetDibPaletteSize(hd) + 3 * DibStride(5, r.bits));
    }
    // No rows, or a depth above 32, gives null rather than an empty block.
    EXPECT_EQ(AllocPackedDib(24, 0, 5), nullptr);
    EXPECT_EQ(AllocPackedDib(33, 1, 1), nullptr);
}

// One section is created three times, so the second layout must not keep anything of the first.
// Seven 24-bit pixels take 21 bytes, padded to 24, and three rows make 72.
TEST(DibSection, CreateLaysOutHeaderTableAndRows) {
    DibSection section;
    ASSERT_TRUE(section.Create(7, 3, 24));
    EXPECT_EQ(section.GetStride(), 24u);
    EXPECT_EQ(section.GetImageSize(), 72u);
    EXPECT_EQ(section.GetColorTable(), nullptr);
    EXPECT_EQ(section.GetInfoSize(), 40u);
    EXPECT_EQ(section.GetInfo()->biHeight, 3);
    ASSERT_TRUE(section.Create(7, 3, 8));
    EXPECT_EQ(section.GetColorCount(), 256u);
    // The info block grows by the table, 256 entries of 4 bytes.
    EXPECT_EQ(section.GetInfoSize(), 40u + 1024);
    // The new table is left at zero, unlike that of DxImage, which gets a grey ramp; a caller has
    // to fill in the colours.
    EXPECT_EQ(section.GetColorTable()[255].rgbRed, 0);
    // A refused size also releases the section created before, its rows and its table.
    EXPECT_FALSE(section.Create(0, 3, 24));
    EXPECT_EQ(section.GetBits(), nullptr);
    EXPECT_EQ(section.GetColorTable(), nullptr);
}
