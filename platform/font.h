// Fonts: finding faces by name (fontconfig) and rendering glyphs (FreeType) the way the
// text engine expects of a GDI font: a face opened at a cell height h has ascent plus
// descent equal to h, with the glyph's cell top at the y given, and glyphs are drawn
// bilevel (every covered pixel gets one value). A face keeps the glyphs it rendered, so
// repeated characters cost one render. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Where a face lives: a font file and the face's index in it.
struct FontLocation {
    std::string path;
    int index = 0;
};

// Finds the face for a name as the settings store it ("ＭＳ 明朝", "IPAゴシック", ...):
// an installed family of that name; else, for names of the Mincho or Gothic kind, an
// installed Japanese Mincho or Gothic face; else the system's Japanese default; else any
// face. False only when no face at all can be found. This is the face the text engine
// draws with.
bool ResolveFontFace(const std::u16string& faceName, FontLocation* out);
// The family of the face ResolveFontFace finds for a name, as ListFixedPitchJapaneseFaces
// names families: what a font box shows for a name that is not installed. Empty when no
// face is found or it names no family.
std::u16string ResolveFontFamily(const std::u16string& faceName);

// True when the face has a glyph for every character of text; false when it lacks one or
// does not open as a font.
bool FaceCoversText(const FontLocation& location, const std::u16string& text);

// The fixed-pitch Japanese families installed, by their Japanese names where they have
// one, without duplicates, sorted.
std::vector<std::u16string> ListFixedPitchJapaneseFaces();

class FontFace {
public:
    // Opens a face at a cell height in pixels; null when the file is not a font or the
    // height is not positive.
    static std::unique_ptr<FontFace> Open(const FontLocation& location, int cellHeight);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int GetCellHeight() const { return m_nCellHeight; }
    // The advance of a code point in pixels (what a text extent measures); 0 when the
    // face has no glyph and no fallback glyph.
    int MeasureAdvance(uint32_t codePoint);
    // Sets value in every pixel the glyph covers, the cell's top-left corner at (x, y) of
    // an 8-bit buffer of width x height pixels (pitch bytes per row, may be negative for
    // bottom-up rows when pixels points at the top row). Clipped to the buffer. Returns
    // false when the glyph could not be rendered.
    bool DrawGlyphMask(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                       uint8_t value);
    // The same over a buffer of 32-bit pixels: value is written whole into each covered pixel.
    bool DrawGlyphMask32(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                         uint32_t value);

private:
    FontFace() = default;
    template <typename Pixel>
    bool DrawGlyphPixels(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                         Pixel value);
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    int m_nCellHeight = 0;
};

}  // namespace platform
