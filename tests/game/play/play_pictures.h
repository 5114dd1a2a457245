// Pictures of one design written in each format a player's artwork comes in: JPEG (colour
// and one-component grey), TIFF, PNG (true colour, and palettes of 1 and 4 bits as PNG
// optimisers write them for pictures of few colours) and BMP. A design is one colour, or
// two with the rows from a height on in the second; what the game must show of it follows
// from the format (a grey JPEG shows the colours' grey levels).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/dxdraw/picture_fixtures.h"

namespace play {

// An opaque picture: `colour` above row `splitY`, `lower` from there down (0xRRGGBB).
struct PictureDesign {
    int width, height;
    uint32_t colour;
    int splitY = 1 << 30;
    uint32_t lower = 0;

    uint32_t At(int y) const { return y < splitY ? colour : lower; }
    std::vector<uint32_t> Colours() const {
        std::vector<uint32_t> used = {colour};
        if (splitY < height && lower != colour) used.push_back(lower);
        return used;
    }
};

enum class PictureFormat { Jpeg, GreyJpeg, Tiff, Png, Png1, Png4, Bmp };

struct PictureFormatInfo {
    PictureFormat format;
    const char* name;  // in row names
    const char* extension;
};

constexpr PictureFormatInfo kPictureFormats[] = {
    {PictureFormat::Jpeg, "Jpeg", ".jpg"},        {PictureFormat::GreyJpeg, "GreyJpeg", ".jpg"},
    {PictureFormat::Tiff, "Tiff", ".tif"},        {PictureFormat::Png, "Png", ".png"},
    {PictureFormat::Png1, "PalettePng1", ".png"}, {PictureFormat::Png4, "PalettePng4", ".png"},
    {PictureFormat::Bmp, "Bmp", ".bmp"},
};

inline const PictureFormatInfo& InfoOf(PictureFormat format) {
    for (const PictureFormatInfo& info : kPictureFormats)
        if (info.format == format) return info;
    return kPictureFormats[0];
}

inline uint8_t Channel(uint32_t rgb, int shift) { return static_cast<uint8_t>(rgb >> shift & 255); }

inline uint8_t GreyLevel(uint32_t rgb) {
    return static_cast<uint8_t>((299 * Channel(rgb, 16) + 587 * Channel(rgb, 8) + 114 * Channel(rgb, 0) + 500) / 1000);
}

// The colour a picture of this format shows for a colour of its design.
inline uint32_t ShownColour(PictureFormat format, uint32_t rgb) {
    if (format != PictureFormat::GreyJpeg) return rgb;
    const uint32_t g = GreyLevel(rgb);
    return g << 16 | g << 8 | g;
}

// A palette colour no design uses, in the entries a picture does not need: a decoder that
// reads the wrong entry shows it.
constexpr png_color kUnusedEntry = {255, 0, 255};

// The palette index of the design's k-th colour: 1-bit pictures use both indices, 4-bit ones
// indices with both nibbles' bits set and clear.
inline int PaletteIndex(int depth, size_t k, size_t colours) {
    if (depth == 1) return colours == 1 ? 1 : static_cast<int>(k);
    return 15 - 5 * static_cast<int>(k);
}

inline std::vector<uint8_t> EncodePalettePng(const PictureDesign& d, int depth) {
    const std::vector<uint32_t> used = d.Colours();
    velm_test::PngPicture picture;
    picture.width = d.width;
    picture.height = d.height;
    picture.depth = depth;
    picture.colorType = PNG_COLOR_TYPE_PALETTE;
    picture.palette.assign(depth == 1 ? 2 : 16, kUnusedEntry);
    for (size_t k = 0; k < used.size(); ++k) {
        const size_t index = static_cast<size_t>(PaletteIndex(depth, k, used.size()));
        picture.palette[index] = {Channel(used[k], 16), Channel(used[k], 8), Channel(used[k], 0)};
    }
    const int perByte = 8 / depth;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(d.height));
    for (int y = 0; y < d.height; ++y) {
        const size_t k = std::find(used.begin(), used.end(), d.At(y)) - used.begin();
        const int index = PaletteIndex(depth, k, used.size());
        rows[static_cast<size_t>(y)].assign(static_cast<size_t>((d.width + perByte - 1) / perByte), 0);
        for (int x = 0; x < d.width; ++x)
            rows[static_cast<size_t>(y)][static_cast<size_t>(x / perByte)] |=
                static_cast<uint8_t>(index << (8 - depth - depth * (x % perByte)));
    }
    return velm_test::EncodePng(picture, rows);
}

// Rows of samples top first: red, green, blue (or one grey sample) per pixel.
inline std::vector<std::vector<uint8_t>> DesignRows(const PictureDesign& d, bool grey, bool bgr = false) {
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(d.height));
    for (int y = 0; y < d.height; ++y) {
        const uint32_t c = d.At(y);
        std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < d.width; ++x) {
            if (grey) {
                row.push_back(GreyLevel(c));
            } else if (bgr) {
                row.insert(row.end(), {Channel(c, 0), Channel(c, 8), Channel(c, 16)});
            } else {
                row.insert(row.end(), {Channel(c, 16), Channel(c, 8), Channel(c, 0)});
            }
        }
    }
    return rows;
}

inline std::vector<uint8_t> EncodeDesign(const PictureDesign& d, PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg:
    case PictureFormat::GreyJpeg: {
        const bool grey = format == PictureFormat::GreyJpeg;
        std::vector<uint8_t> samples;
        for (const std::vector<uint8_t>& row : DesignRows(d, grey))
            samples.insert(samples.end(), row.begin(), row.end());
        return velm_test::EncodeJpeg(d.width, d.height, grey ? 1 : 3, samples, false, 95);
    }
    case PictureFormat::Tiff: {
        velm_test::TiffPicture picture;
        picture.width = d.width;
        picture.height = d.height;
        picture.rowsPerStrip = 16;
        picture.compression = COMPRESSION_LZW;
        return velm_test::EncodeTiff(picture, DesignRows(d, false));
    }
    case PictureFormat::Png: {
        velm_test::PngPicture picture;
        picture.width = d.width;
        picture.height = d.height;
        return velm_test::EncodePng(picture, DesignRows(d, false));
    }
    case PictureFormat::Png1: return EncodePalettePng(d, 1);
    case PictureFormat::Png4: return EncodePalettePng(d, 4);
    case PictureFormat::Bmp: return velm_test::MakeBmp(d.width, d.height, 24, {}, DesignRows(d, false, true));
    }
    return {};
}

}  // namespace play
