// The PNG, JPEG and TIFF decoders: small pictures made with the libraries' encoders,
// decoded and compared pixel by pixel; library errors in message boxes; damaged and cut
// pictures refused without a fault.
#include "dxdraw/loaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dxdraw/dximage.h"
#include "lib/archive.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "tests/dxdraw/picture_fixtures.h"

using namespace DxDraw;
using namespace velm_test;

namespace {

// Records the boxes the decoders show, so tests see them and nothing reaches stderr.
class RecordingBoxHost : public platform::IMessageBoxHost {
public:
    // The caption and the text are pushed in the same call, so captions[i] and texts[i] belong to
    // the same box. Returning IDOK lets the decoder go on as if the user had pressed OK.
    int Show(void*, const std::u16string& caption, const std::u16string& text, uint32_t /*style*/) override {
        captions.push_back(caption);
        texts.push_back(text);
        return platform::IDOK;
    }
    std::vector<std::u16string> captions, texts;
};

// The host registered here is a member of the fixture, so it must be unregistered before the
// fixture is destroyed; TearDown does that, and later boxes cannot reach a dead object. GoogleTest
// builds a new fixture for each test, so box counts start at zero every time.
class Decoders : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessageBoxHost(&m_boxes); }
    void TearDown() override { platform::SetMessageBoxHost(nullptr); }
    RecordingBoxHost m_boxes;
};

// Every pixel of a 32-bit image as 0xTTRRGGBB, top row first.
std::vector<uint32_t> Pixels(const DxImage& image) {
    // PixelAddress deals with the image's row order, so the loops can count from the top left. The
    // four bytes are copied with memcpy because the address has no uint32_t type or alignment to
    // rely on.
    std::vector<uint32_t> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            uint32_t v;
            std::memcpy(&v, image.PixelAddress(x, y), 4);
            out.push_back(v);
        }
    return out;
}

// A null DIB or a failed load gives an empty vector. Compared with a non-empty expectation, that
// fails the test cleanly instead of dereferencing null.
std::vector<uint32_t> DecodeToPixels(const std::unique_ptr<PackedDib>& dib) {
    DxImage image(32);
    if (!dib || !image.LoadFromDib(*dib)) return {};
    return Pixels(image);
}

// A picture made by an encoder, the depth its DIB must have and its pixels at 32 bits.
template <typename Picture>
struct DecodeCase {
    const char* what;
    Picture picture;
    // Raw sample bytes, one vector per row, packed as the encoder wants them. They are not pixels:
    // a single byte holds four 2-bit samples.
    std::vector<std::vector<uint8_t>> rows;
    // Not necessarily the depth of the file: a 2-bit grey PNG must come out as an 8-bit DIB, and a
    // palette with tRNS as a 32-bit one.
    int dibBits;
    // The top byte is transparency, the reverse of the file's opacity: opacity 200 becomes 255 -
    // 200 = 55 = 0x37, and opacity 0 becomes 0xFF.
    std::vector<uint32_t> pixels;
};

// The array is taken by reference so that N is deduced from the table. The encoder and decoder are
// passed in, so PNG and TIFF share the same checks.
template <typename Picture, size_t N, typename Encode, typename Decode>
void ExpectDecodes(const DecodeCase<Picture> (&cases)[N], Encode encode, Decode decode) {
    for (const DecodeCase<Picture>& c : cases) {
        std::vector<uint8_t> file = encode(c.picture, c.rows);
        // An empty file means the encoder failed, which would otherwise look like a decoder fault.
        // ASSERT leaves only this helper, so the calling test still runs what follows.
        ASSERT_FALSE(file.empty()) << c.what;
        std::unique_ptr<PackedDib> dib = decode(file.data(), file.size());
        ASSERT_NE(dib, nullptr) << c.what;
        // The depth is checked on its own because DecodeToPixels converts everything to 32 bits,
        // which would hide a DIB of the wrong depth.
        EXPECT_EQ(dib->Header()->biBitCount, c.dibBits) << c.what;
        EXPECT_EQ(DecodeToPixels(dib), c.pixels) << c.what;
    }
}

}  // namespace

TEST_F(Decoders, PngPicturesOfEveryKind) {
    png_color red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255};
    using Case = DecodeCase<PngPicture>;
    PngPicture rgb;
    rgb.width = 2;
    PngPicture rgba = rgb;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    PngPicture palette = rgb;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {red, green, blue};
    PngPicture paletteTrns = palette;
    // Two opacities for three palette entries: entry 0 is opaque, entry 1 fully transparent, and
    // entry 2, having none, counts as opaque. Pixel 1 therefore becomes 0xFF00FF00, green with
    // full transparency.
    paletteTrns.trns = {255, 0};
    PngPicture palette4 = palette;
    // Two pixels share a byte with the left one in the high half, so 0x21 is entry 2 (blue) and
    // then entry 1 (green).
    palette4.depth = 4;
    PngPicture palette4Trns = palette4;
    palette4Trns.trns = {255, 0};
    PngPicture palette1 = palette;
    palette1.depth = 1;
    // One bit can address only two entries, so the three-colour palette is replaced. The top bits
    // of 0x40 are 0 and 1, giving blue and then red.
    palette1.palette = {blue, red};
    PngPicture grey = rgb;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    PngPicture grey2 = grey;
    grey2.depth = 2;
    // Four 2-bit samples fill exactly one byte: 0x1B is 00 01 10 11, levels 0 to 3, which scale by
    // 85 to 0x00, 0x55, 0xAA and 0xFF.
    grey2.width = 4;
    PngPicture grey1 = grey;
    grey1.depth = 1;
    PngPicture greyAlpha = grey;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    PngPicture deep = rgb;
    // Samples are big-endian and the decoder keeps the high byte: 0x1234 becomes 0x12, and 0x8000
    // becomes 0x80.
    deep.depth = 16;
    PngPicture keyed = rgb;
    // The key is the exact colour 1, 2, 3. The first pixel matches and becomes fully transparent;
    // the second differs by one in blue and stays opaque.
    keyed.trnsColor = true;
    keyed.trnsValue.red = 1;
    keyed.trnsValue.green = 2;
    keyed.trnsValue.blue = 3;
    const Case cases[] = {
        {"RGB", rgb, {{10, 20, 30, 40, 50, 60}}, 24, {0x000A141E, 0x0028323C}},
        {"RGBA, opacity 200 and 0", rgba, {{10, 20, 30, 200, 1, 2, 3, 0}}, 32, {0x370A141E, 0xFF010203}},
        {"palette", palette, {{2, 1}}, 8, {0x000000FF, 0x0000FF00}},
        {"palette with tRNS", paletteTrns, {{0, 1}}, 32, {0x00FF0000, 0xFF00FF00}},
        {"4-bit palette", palette4, {{0x21}}, 4, {0x000000FF, 0x0000FF00}},
        {"4-bit palette with tRNS", palette4Trns, {{0x21}}, 32, {0x000000FF, 0xFF00FF00}},
        {"1-bit palette", palette1, {{0x40}}, 1, {0x000000FF, 0x00FF0000}},
        {"grey 8-bit", grey, {{0x80, 0xFF}}, 8, {0x00808080, 0x00FFFFFF}},
        {"grey 2-bit at its real levels", grey2, {{0x1B}}, 8, {0x00000000, 0x00555555, 0x00AAAAAA, 0x00FFFFFF}},
        {"grey 1-bit", grey1, {{0x40}}, 1, {0x00000000, 0x00FFFFFF}},
        {"grey with alpha", greyAlpha, {{0x40, 255, 0x50, 100}}, 32, {0x00404040, 0x9B505050}},
        {"16-bit samples",
         deep,
         {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0, 0, 0x80, 0x00}},
         24,
         {0x0012569A, 0x00FF0080}},
        {"RGB with a tRNS colour", keyed, {{1, 2, 3, 1, 2, 4}}, 32, {0xFF010203, 0x00010204}},
    };
    ExpectDecodes(cases, EncodePng, DecodePng);
    // The same files through the engine's format dispatch, which writes the true-colour
    // ones into the image without a DIB: the same pixels either way, interlaced too.
    for (const Case& c : cases) {
        // Interlacing changes only the order in which pixels are stored, so the expected pixels
        // are those of the plain file. A one-row picture also leaves some interlace passes empty.
        for (bool interlaced : {false, true}) {
            PngPicture picture = c.picture;
            picture.interlaced = interlaced;
            std::vector<uint8_t> file = EncodePng(picture, c.rows);
            DxImage image(32);
            EXPECT_EQ(image.LoadFromMemory(file.data(), file.size()), 1) << c.what;
            EXPECT_EQ(Pixels(image), c.pixels) << c.what << (interlaced ? ", interlaced" : "");
        }
    }
    EXPECT_TRUE(m_boxes.captions.empty());
}

TEST_F(Decoders, PaletteAndGreyPngsKeepTheirTables) {
    PngPicture palette;
    palette.width = 1;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{1, 2, 3}, {4, 5, 6}};
    std::vector<uint8_t> file = EncodePng(palette, {{1}});
    std::unique_ptr<PackedDib> dib = DecodePng(file.data(), file.size());
    ASSERT_NE(dib, nullptr);
    // The table keeps the palette's own two entries and is not padded to 256.
    EXPECT_EQ(dib->Header()->biClrUsed, 2u);
    // png_color lists red, green, blue, so {4, 5, 6} must arrive with blue 6 and red 4; swapped
    // channels would show here.
    EXPECT_EQ(dib->ColorTable()[1].rgbBlue, 6);
    EXPECT_EQ(dib->ColorTable()[1].rgbRed, 4);

    PngPicture grey2;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.depth = 2;
    file = EncodePng(grey2, {{0xC0}});
    dib = DecodePng(file.data(), file.size());
    ASSERT_NE(dib, nullptr);
    // A 2-bit grey picture is widened to 8 bits, so its table is a full grey ramp in which entry
    // 200 is grey 200, not just the four levels the file can hold.
    EXPECT_EQ(dib->Header()->biClrUsed, 256u);
    EXPECT_EQ(dib->ColorTable()[200].rgbGreen, 200);
}

TEST_F(Decoders, InterlacedPngGivesTheSamePixels) {
    PngPicture picture;
    // Neither side is a multiple of 8, the size of an Adam7 block, so the passes end in partial
    // blocks at the right and bottom edges.
    picture.width = 11;
    picture.height = 9;
    std::vector<std::vector<uint8_t>> rows(9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11 * 3; ++x) rows[y].push_back(static_cast<uint8_t>(y * 31 + x * 7));
    std::vector<uint8_t> plain = EncodePng(picture, rows);
    picture.interlaced = true;
    std::vector<uint8_t> interlaced = EncodePng(picture, rows);
    // Proves that the encoder really interlaced the second file; with identical files the
    // comparison below would show nothing.
    ASSERT_NE(plain, interlaced);
    std::vector<uint32_t> expect = DecodeToPixels(DecodePng(plain.data(), plain.size()));
    // 11 x 9 pixels. Without this check, two failed decodes would both give empty vectors and
    // compare equal.
    ASSERT_EQ(expect.size(), 99u);
    EXPECT_EQ(DecodeToPixels(DecodePng(interlaced.data(), interlaced.size())), expect);
    DxImage image(32);
    ASSERT_EQ(image.LoadFromMemory(interlaced.data(), interlaced.size()), 1);
    EXPECT_EQ(Pixels(image), expect);
}

TEST_F(Decoders, PngErrorsShowTheLibraryBox) {
    PngPicture picture;
    std::vector<uint8_t> file = EncodePng(picture, {{1, 2, 3}});
    // The last 12 bytes are the IEND chunk and the 4 before them the IDAT checksum, so cutting 20
    // also takes 4 bytes of the compressed data.
    file.resize(file.size() - 20);  // into the image data
    EXPECT_EQ(DecodePng(file.data(), file.size()), nullptr);
    ASSERT_FALSE(m_boxes.captions.empty());
    EXPECT_EQ(m_boxes.captions[0], u"libpng error");
    EXPECT_NE(m_boxes.texts[0].find(u"\n\nOnMemory:\n"), std::u16string::npos);

    // Through the format dispatch: an empty image stays empty, one with a picture keeps it.
    DxImage empty(32);
    EXPECT_EQ(empty.LoadFromMemory(file.data(), file.size()), 0);
    EXPECT_EQ(empty.GetBits(), nullptr);
    std::vector<uint8_t> whole = EncodePng(picture, {{1, 2, 3}});
    DxImage held(32);
    // The same object first loads a whole file and then the cut one, so the check below can tell a
    // kept picture from one that was cleared or half overwritten.
    ASSERT_EQ(held.LoadFromMemory(whole.data(), whole.size()), 1);
    EXPECT_EQ(held.LoadFromMemory(file.data(), file.size()), 0);
    EXPECT_EQ(Pixels(held), std::vector<uint32_t>{0x00010203});
    // Three decodes of the cut file, one direct and two through LoadFromMemory, show one box each;
    // the good load shows none.
    EXPECT_EQ(m_boxes.captions.size(), 3u);
}

namespace {

// Interleaved samples, row by row, in the layout EncodeJpeg reads. Values wrap at 256, which puts
// sharp steps in larger pictures, and the channels are shifted by 70 so that swapping them changes
// the result.
std::vector<uint8_t> Gradient(int width, int height, int components) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) pixels.push_back(static_cast<uint8_t>(x * 13 + y * 5 + c * 70));
    return pixels;
}

}  // namespace

// JPEG is lossy, so the source samples cannot serve as the expected pixels. The reference is a
// plain libjpeg decode of the same file, which the loader must match exactly.
TEST_F(Decoders, JpegMatchesTheLibrarysOwnDecode) {
    struct Case {
        const char* what;
        int components;
        bool progressive;
    } cases[] = {{"baseline", 3, false}, {"progressive", 3, true}, {"greyscale", 1, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = EncodeJpeg(19, 13, c.components, Gradient(19, 13, c.components), c.progressive);
        int width = 0, height = 0;
        // The helper asks for RGB by default, so the greyscale file also yields three equal bytes
        // per pixel and the loop below can step by 3 in every case.
        std::vector<uint8_t> rgb = DecodeJpegWithLibrary(file, &width, &height);
        std::unique_ptr<PackedDib> dib = LoadJpegToDib(file.data(), file.size());
        ASSERT_NE(dib, nullptr) << c.what;
        EXPECT_EQ(dib->Header()->biBitCount, 24);
        // 19 pixels take 57 bytes and DIB rows are rounded up to a multiple of four, so a row has
        // 60 bytes and the picture 13 * 60 = 780.
        EXPECT_EQ(dib->Header()->biSizeImage, 13u * DibStride(19, 24));
        std::vector<uint32_t> expect;
        for (size_t i = 0; i < rgb.size(); i += 3)
            expect.push_back(static_cast<uint32_t>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        EXPECT_EQ(DecodeToPixels(dib), expect) << c.what;
        // The row padding is zero.
        EXPECT_EQ(dib->Bits()[19 * 3], 0);
    }
    EXPECT_TRUE(m_boxes.captions.empty());
}

TEST_F(Decoders, JpegRefusesCmykAndReportsDamage) {
    // Four components make EncodeJpeg write a CMYK file. The file itself is valid, so the refusal
    // is the loader's decision and not the result of damage.
    std::vector<uint8_t> cmyk = EncodeJpeg(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 0x40));
    ASSERT_FALSE(cmyk.empty());
    EXPECT_EQ(LoadJpegToDib(cmyk.data(), cmyk.size()), nullptr);

    // Starts with the JPEG start marker, but no further marker follows, so the library itself has
    // to report the error.
    const uint8_t notJpeg[] = {0xFF, 0xD8, 0x00, 0x00, 0x12};
    EXPECT_EQ(LoadJpegToDib(notJpeg, sizeof(notJpeg)), nullptr);
    ASSERT_FALSE(m_boxes.captions.empty());
    EXPECT_EQ(m_boxes.captions.back(), u"JPEG Library Error");

    // A file cut inside its data ends the picture at the cut instead of reading it again.
    std::vector<uint8_t> file = EncodeJpeg(32, 32, 3, Gradient(32, 32, 3));
    file.resize(file.size() / 2);
    std::unique_ptr<PackedDib> partial = LoadJpegToDib(file.data(), file.size());
    // Both outcomes are accepted, null or a picture. If there is a picture, it must have the width
    // from the header even though part of its data was cut off.
    if (partial) {
        EXPECT_EQ(partial->Header()->biWidth, 32);
    }
}

TEST_F(Decoders, TiffPicturesOfEveryHandledLayout) {
    using Case = DecodeCase<TiffPicture>;
    TiffPicture rgb;
    rgb.width = 2;
    TiffPicture rgba = rgb;
    // With four samples EncodeTiff also marks the last one as unassociated alpha, so it is
    // opacity, inverted as in the PNG cases: 200 gives 0x37.
    rgba.samples = 4;
    TiffPicture strips = rgb;
    strips.width = 1;
    strips.height = 3;
    strips.rowsPerStrip = 1;
    TiffPicture lzw = strips;
    lzw.compression = COMPRESSION_LZW;
    // Three rows at two per strip leave a last strip with a single row, so the loader must not
    // assume that all strips are full.
    lzw.rowsPerStrip = 2;
    TiffPicture map16 = rgb;
    map16.samples = 1;
    map16.photometric = PHOTOMETRIC_PALETTE;
    // libtiff reads 2 to the power of bitsPerSample values from each channel, so 8-bit pixels need
    // 256 entries in all three vectors.
    map16.red.assign(256, 0);
    map16.green.assign(256, 0);
    map16.blue.assign(256, 0);
    map16.red[1] = 65535;
    // TIFF map entries run to 65535. 65535 must become 0xFF and 32896 must become 0x80, so pixel 1
    // is 0x00FF8000.
    map16.green[1] = 32896;  // 128 * 257
    map16.blue[2] = 65535;
    TiffPicture map8 = map16;
    // The map has the same 16-bit type, but no value exceeds 255, so the loader must take the
    // values as they are: 200 stays 0xC8. All three non-zero entries copied from map16 must be
    // replaced, since one large value left over would make it a 16-bit map again.
    map8.red[1] = 200;
    map8.green[1] = 100;
    map8.blue[2] = 255;
    TiffPicture grey = rgb;
    grey.samples = 1;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    TiffPicture white = grey;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    TiffPicture grey4 = grey;
    // The byte 0x1F holds levels 1 and 15, which scale by 17 to 0x11 and 0xFF.
    grey4.bitsPerSample = 4;
    const Case cases[] = {
        {"RGB", rgb, {{10, 20, 30, 40, 50, 60}}, 24, {0x000A141E, 0x0028323C}},
        {"RGBA, opacity 200", rgba, {{10, 20, 30, 200, 1, 2, 3, 255}}, 32, {0x370A141E, 0x00010203}},
        {"several strips", strips, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 24, {0x00010203, 0x00040506, 0x00070809}},
        {"LZW strips", lzw, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 24, {0x00010203, 0x00040506, 0x00070809}},
        {"palette, 16-bit map", map16, {{1, 2}}, 8, {0x00FF8000, 0x000000FF}},
        {"palette, 8-bit map", map8, {{1, 2}}, 8, {0x00C86400, 0x000000FF}},
        {"grey at its real levels", grey, {{0x40, 0xFF}}, 8, {0x00404040, 0x00FFFFFF}},
        {"min-is-white", white, {{0x00, 0xFF}}, 8, {0x00FFFFFF, 0x00000000}},
        {"4-bit grey", grey4, {{0x1F}}, 4, {0x00111111, 0x00FFFFFF}},
    };
    ExpectDecodes(cases, EncodeTiff, LoadTiffToDib);
    EXPECT_TRUE(m_boxes.captions.empty());
}

namespace {

// Renames the first directory entry with the tag to an unknown private tag.
bool HideTiffTag(std::vector<uint8_t>& file, uint16_t tag) {
    auto u16 = [&file](size_t at) { return platform::GetLe16(file.data() + at); };
    // A little-endian TIFF keeps the offset of its first directory at byte 4. The directory starts
    // with a 2-byte entry count, followed by 12-byte entries that each begin with their tag.
    // Nothing is checked against the file size, so the file must be complete.
    size_t ifd = platform::GetLe32(file.data() + 4);
    for (size_t i = 0, n = u16(ifd); i < n; ++i) {
        size_t entry = ifd + 2 + 12 * i;
        if (u16(entry) == tag) {
            // 65000 is 0xFDE8, stored low byte first. Only the tag number changes: the entry keeps
            // its place, type and value, so no offset in the file moves.
            file[entry] = 0xE8;  // 65000
            file[entry + 1] = 0xFD;
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(Decoders, TiffWithoutRowsPerStripIsOneStrip) {
    TiffPicture picture;
    picture.height = 3;
    std::vector<uint8_t> file = EncodeTiff(picture, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // HideTiffTag reads little-endian fields only, and libtiff writes in the machine's own byte
    // order, so the mark is checked first.
    ASSERT_EQ(file[0], 'I');
    // EncodeTiff always writes the tag, here with the value 3, so it has to be hidden afterwards.
    // A false result would mean that the test is decoding an ordinary file.
    ASSERT_TRUE(HideTiffTag(file, TIFFTAG_ROWSPERSTRIP));
    EXPECT_EQ(DecodeToPixels(LoadTiffToDib(file.data(), file.size())),
              (std::vector<uint32_t>{0x00010203, 0x00040506, 0x00070809}));
}

TEST_F(Decoders, TiffLayoutsTheLoaderDoesNotHandleAreRefused) {
    TiffPicture deep;
    // One RGB pixel of 16-bit samples, hence six bytes in the row.
    deep.bitsPerSample = 16;
    EXPECT_TRUE(LoadTiffToDib(nullptr, 0) == nullptr);
    std::vector<uint8_t> file = EncodeTiff(deep, {{1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(LoadTiffToDib(file.data(), file.size()), nullptr);
    TiffPicture twoSamples;
    // Grey plus one more sample. EncodeTiff describes the extra sample only when there are four,
    // so the file does not say what the second one is.
    twoSamples.samples = 2;
    twoSamples.photometric = PHOTOMETRIC_MINISBLACK;
    file = EncodeTiff(twoSamples, {{1, 2}});
    EXPECT_EQ(LoadTiffToDib(file.data(), file.size()), nullptr);

    // A valid little-endian TIFF header whose directory offset, 0x7FFFFFFF, lies far beyond the
    // eight bytes, so libtiff fails while opening it.
    const uint8_t garbage[] = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(LoadTiffToDib(garbage, sizeof(garbage)), nullptr);
    ASSERT_FALSE(m_boxes.captions.empty());
    EXPECT_EQ(m_boxes.captions.back(), u"libtiff error");
}

TEST_F(Decoders, LoadReadsAPictureFromAnArchive) {
    std::string folder = ::testing::TempDir() + "velm_image_archive";
    ASSERT_TRUE(platform::CreateDirectories(folder + "/bg"));
    PngPicture picture;
    std::vector<uint8_t> png = EncodePng(picture, {{7, 8, 9}});
    platform::File file;
    ASSERT_TRUE(file.Open(folder + "/bg/PIC.png", platform::File::Mode::WriteCreate));
    ASSERT_TRUE(file.Write(png.data(), png.size()));
    // Closed before the archive opens the folder, so that the whole picture is on disk when it is
    // read.
    file.Close();

    std::u16string wideFolder = platform::Utf8ToUtf16(folder);
    IArchive* archive = OpenFolderArchive(wideFolder.c_str());
    ASSERT_NE(archive, nullptr);
    DxImage image(32);
    // The file was written as bg/PIC.png and is asked for as BG/pic.png: the lookup must ignore
    // case in both the folder and the file name, even on a case-sensitive file system.
    EXPECT_EQ(image.Load(archive, u"BG/pic.png", 0), 1);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>{0x00070809});
    EXPECT_EQ(image.Load(archive, u"bg/missing.png", 0), 0);
    // Released only after the last load, since both Load calls read through this pointer.
    archive->Release();
    std::remove((folder + "/bg/PIC.png").c_str());
}
