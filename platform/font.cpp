// FreeType renders, fontconfig finds. GDI sizes a font by its cell (the Windows ascent
// plus descent of the OS/2 table), so the pixel size is chosen to make that sum the
// requested height, and the baseline sits at the scaled Windows ascent below the cell top.
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/text.h"

namespace platform {
namespace {

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

bool Contains(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

// The first face fontconfig matches for a pattern string, or false.
bool MatchPattern(const std::string& pattern, bool requireFamily, const std::string& family, FontLocation* out) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return false;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    bool ok = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        ok = true;
        if (requireFamily) {
            // Only a face that really carries this family name counts as found.
            ok = false;
            FcChar8* name = nullptr;
            std::u16string want = Lower(Utf8ToUtf16(family));
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (Lower(Utf8ToUtf16(reinterpret_cast<const char*>(name))) == want) ok = true;
        }
        if (ok) {
            out->path = reinterpret_cast<const char*>(file);
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            out->index = index;
        }
    }
    FcPatternDestroy(match);
    return ok;
}

// fontconfig's name syntax gives '-', ':', ',' and '\' a meaning; escape them.
std::string EscapeFamily(const std::string& family) {
    std::string out;
    for (char c : family) {
        if (c == '-' || c == ':' || c == ',' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

bool ResolveFontFace(const std::u16string& faceName, FontLocation* out) {
    if (!FcInit()) return false;
    std::string family = Utf16ToUtf8(faceName);
    if (!family.empty() && MatchPattern(EscapeFamily(family), true, family, out)) return true;

    // Names of the Windows Japanese faces: the same kind of face from what is installed.
    std::u16string lower = Lower(faceName);
    bool proportional = Contains(faceName, u"Ｐ") || Contains(lower, u" p") || Contains(lower, u"pgothic") ||
                        Contains(lower, u"pmincho");
    bool mincho = Contains(faceName, u"明朝") || Contains(lower, u"mincho") || Contains(lower, u"serif");
    bool gothic = Contains(faceName, u"ゴシック") || Contains(lower, u"gothic") || Contains(lower, u"sans");
    if (mincho || gothic) {
        const char* kinds[2][2] = {{"IPAMincho", "IPAPMincho"}, {"IPAGothic", "IPAPGothic"}};
        const char* named = kinds[mincho ? 0 : 1][proportional ? 1 : 0];
        if (MatchPattern(named, true, named, out)) return true;
        if (MatchPattern(mincho ? "serif:lang=ja" : "sans-serif:lang=ja", false, "", out)) return true;
    }
    if (MatchPattern(":lang=ja", false, "", out)) return true;
    return MatchPattern("", false, "", out);
}

std::vector<std::u16string> ListFixedPitchJapaneseFaces() {
    std::set<std::u16string> names;
    if (!FcInit()) return {};
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
    FcFontSet* set = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
        if (spacing != FC_MONO && spacing != FC_DUAL) continue;
        // Prefer the family name given in Japanese, as a Japanese system lists it.
        FcChar8* name = nullptr;
        FcChar8* first = nullptr;
        FcChar8* japanese = nullptr;
        for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
            if (!first) first = name;
            FcChar8* lang = nullptr;
            if (FcPatternGetString(font, FC_FAMILYLANG, k, &lang) == FcResultMatch &&
                std::string(reinterpret_cast<const char*>(lang)) == "ja")
                japanese = name;
        }
        FcChar8* chosen = japanese ? japanese : first;
        if (chosen) names.insert(Utf8ToUtf16(reinterpret_cast<const char*>(chosen)));
    }
    if (set) FcFontSetDestroy(set);
    if (os) FcObjectSetDestroy(os);
    if (pat) FcPatternDestroy(pat);
    return std::vector<std::u16string>(names.begin(), names.end());
}

struct FontFace::Impl {
    FT_Face face = nullptr;
    int ascent = 0;  // pixels from the cell top to the baseline
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const FontLocation& location, int cellHeight) {
    if (cellHeight <= 0 || !Library()) return nullptr;
    std::unique_ptr<FontFace> font(new FontFace);
    font->m_pImpl = std::make_unique<Impl>();
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), location.path.c_str(), location.index, &face) != 0) return nullptr;
    font->m_pImpl->face = face;
    if (!FT_IS_SCALABLE(face)) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The cell in font units: the Windows metrics where the face has them.
    int ascentUnits = face->ascender;
    int cellUnits = face->ascender - face->descender;
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            cellUnits = os2->usWinAscent + os2->usWinDescent;
        }
    }
    if (cellUnits <= 0) return nullptr;
    double ppem = static_cast<double>(cellHeight) * face->units_per_EM / cellUnits;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0) return nullptr;
    font->m_pImpl->ascent = static_cast<int>(std::lround(static_cast<double>(ascentUnits) * cellHeight / cellUnits));
    font->m_nCellHeight = cellHeight;
    return font;
}

int FontFace::MeasureAdvance(uint32_t codePoint) {
    FT_Face face = m_pImpl->face;
    if (FT_Load_Char(face, codePoint, FT_LOAD_TARGET_MONO) != 0) return 0;
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

template <typename Pixel>
bool FontFace::DrawGlyphPixels(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                               Pixel value) {
    FT_Face face = m_pImpl->face;
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    // Far-away origins stay far away instead of wrapping.
    const int64_t left = static_cast<int64_t>(x) + face->glyph->bitmap_left;
    const int64_t top = static_cast<int64_t>(y) + m_pImpl->ascent - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
        const int64_t py = top + row;
        if (py < 0 || py >= height) continue;
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        uint8_t* dst = pixels + static_cast<ptrdiff_t>(py) * pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
            const int64_t px = left + col;
            if (px < 0 || px >= width) continue;
            if (src[col >> 3] & (0x80 >> (col & 7))) std::memcpy(dst + px * sizeof(Pixel), &value, sizeof(Pixel));
        }
    }
    return true;
}

bool FontFace::DrawGlyphMask(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                             uint8_t value) {
    return DrawGlyphPixels<uint8_t>(codePoint, pixels, pitch, width, height, x, y, value);
}

bool FontFace::DrawGlyphMask32(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                               uint32_t value) {
    return DrawGlyphPixels<uint32_t>(codePoint, pixels, pitch, width, height, x, y, value);
}

}  // namespace platform
