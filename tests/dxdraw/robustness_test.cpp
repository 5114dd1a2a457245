// Damaged pictures: every cut and a few hundred seeded byte mutations of a small picture
// of each format go through every loader. Each must refuse or decode without a fault (the
// sanitizer build watches the memory accesses).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxdraw/dximage.h"
#include "dxdraw/loaders.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "tests/dxdraw/picture_fixtures.h"

using namespace DxDraw;
using namespace velm_test;

namespace {

// Answers each box with IDOK at once and shows nothing, so a loader that raises one for a damaged
// picture cannot hold up the run waiting for a click.
class QuietBoxHost : public platform::IMessageBoxHost {
public:
    int Show(void*, const std::u16string&, const std::u16string&, uint32_t) override { return platform::IDOK; }
};

// Feeds the same bytes to the format-neutral loader at both depths and to all three decoders, so a
// decoder also meets pictures of the other formats. The results of LoadFromMemory are ignored
// because refusing and decoding are equally good outcomes; only a decoder that returns a DIB is
// held to more.
void DecodeEveryWay(const std::vector<uint8_t>& bytes) {
    // The cut of length 0 goes in as a null pointer with size 0.
    const uint8_t* data = bytes.empty() ? nullptr : bytes.data();
    // Both images are reused for each DIB below, so loading over the remains of an earlier load,
    // failed or not, is exercised too.
    DxImage image16(16), image32(32);
    image16.LoadFromMemory(data, bytes.size());
    image32.LoadFromMemory(data, bytes.size());
    std::unique_ptr<PackedDib> dibs[] = {LoadJpegToDib(data, bytes.size()), LoadTiffToDib(data, bytes.size()),
                                         DecodePng(data, bytes.size())};
    for (const std::unique_ptr<PackedDib>& dib : dibs) {
        // Null is a decoder's refusal.
        if (!dib) continue;
        // What a decoder hands out always passes the DIB check and loads.
        EXPECT_EQ(image16.LoadFromDib(*dib), 1);
        EXPECT_EQ(image32.LoadFromDib(*dib), 1);
    }
}

struct Sample {
    const char* name;
    std::vector<uint8_t> bytes;
};

// The variants are chosen to reach different decoder paths: direct and palette colour, interlaced
// PNG, progressive JPEG, and TIFF in strips.
std::vector<Sample> Samples() {
    std::vector<std::vector<uint8_t>> rgbRows(3, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    PngPicture png;
    png.width = 3;
    png.height = 3;
    png.colorType = PNG_COLOR_TYPE_RGB;
    PngPicture palette = png;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{1, 2, 3}, {4, 5, 6}};
    // One alpha for two palette entries, so the second entry has none of its own.
    palette.trns = {128};
    palette.interlaced = true;
    TiffPicture tiff;
    tiff.width = 3;
    tiff.height = 3;
    // Three rows at two per strip give two strips, the last one short.
    tiff.rowsPerStrip = 2;
    TiffPicture tiffPalette = tiff;
    tiffPalette.samples = 1;
    tiffPalette.photometric = PHOTOMETRIC_PALETTE;
    tiffPalette.red.assign(256, 1000);
    tiffPalette.green.assign(256, 2000);
    tiffPalette.blue.assign(256, 3000);
    std::vector<uint8_t> jpegPixels(8 * 8 * 3);
    // The cast wraps at 256: byte 36 is 252, byte 37 is 3.
    for (size_t i = 0; i < jpegPixels.size(); ++i) jpegPixels[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> hbm = {'H', 'B', 'M', 0, 2, 0, 0, 0, 2, 0, 0, 0, 0x20, 0, 0, 0};
    hbm.insert(hbm.end(), 16, 0x11);
    return {
        {"bmp", MakeBmp(3, 3, 24, {}, rgbRows, 4)},
        {"bmp8", MakeBmp(3, 2, 8, {{1, 2, 3, 0}}, {{0, 1, 2}, {3, 4, 5}})},
        {"png", EncodePng(png, rgbRows)},
        {"png palette", EncodePng(palette, {{0x00, 0x01, 0x01}, {0, 0, 0}, {1, 1, 1}})},
        {"jpeg", EncodeJpeg(8, 8, 3, jpegPixels)},
        {"jpeg progressive", EncodeJpeg(8, 8, 3, jpegPixels, true)},
        {"tiff", EncodeTiff(tiff, rgbRows)},
        {"tiff palette", EncodeTiff(tiffPalette, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}})},
        {"hbm", hbm},
    };
}

}  // namespace

TEST(DamagedPictures, EveryCutAndSeededMutationsAreSurvived) {
    QuietBoxHost quiet;
    platform::SetMessageBoxHost(&quiet);
    platform::SetDebugCapture([](const std::u16string&) {});
    // A fixed seed repeats the same mutants on each run, so a failure can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps (the lowest just
        // alternates), and the callers use small moduli, so the low eight are dropped.
        return seed >> 8;
    };
    for (const Sample& sample : Samples()) {
        // An empty sample would make the modulo by mutant.size() below divide by zero.
        ASSERT_FALSE(sample.bytes.empty()) << sample.name;
        // The bound is inclusive, so the last pass decodes the undamaged picture.
        for (size_t n = 0; n <= sample.bytes.size(); ++n)
            DecodeEveryWay(std::vector<uint8_t>(sample.bytes.begin(), sample.bytes.begin() + n));
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> mutant = sample.bytes;
            int flips = 1 + static_cast<int>(next() % 4);
            // Positions may repeat and a new byte may equal the old one, so a mutant differs from
            // the sample in at most four bytes.
            for (int i = 0; i < flips; ++i) {
                size_t at = next() % mutant.size();
                // Half the time a field-sized value that damages lengths and sizes.
                mutant[at] = (next() & 1) ? static_cast<uint8_t>(next()) : static_cast<uint8_t>(0xFF);
            }
            DecodeEveryWay(mutant);
        }
    }
    platform::SetDebugCapture(nullptr);
    // The host is a pointer to a local object, so it is taken out before that object goes.
    platform::SetMessageBoxHost(nullptr);
}
