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
#include <unordered_map>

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

bool Contains(const std::u16string& text, const std::u16string& part) {
    return text.find(part) != std::u16string::npos;
}

std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

// A family name as a Japanese system lists it: the one given in Japanese, else the first.
std::u16string ListedFamily(FcPattern* font) {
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
    return chosen ? Utf8ToUtf16(reinterpret_cast<const char*>(chosen)) : std::u16string();
}

// The first face fontconfig matches for a pattern string, or false; with listed, its
// family as the list names it.
bool MatchPattern(const std::string& pattern, bool requireFamily, const std::string& family, FontLocation* out,
                  std::u16string* listed) {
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
            if (listed) *listed = ListedFamily(match);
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

// The walk of ResolveFontFace; with listed, the found face's family too.
bool Resolve(const std::u16string& faceName, FontLocation* out, std::u16string* listed) {
    if (!FcInit()) return false;
    std::string family = Utf16ToUtf8(faceName);
    if (!family.empty() && MatchPattern(EscapeFamily(family), true, family, out, listed)) return true;

    // Names of the Windows Japanese faces: the same kind of face from what is installed.
    std::u16string lower = Lower(faceName);
    bool proportional = Contains(faceName, u"Ｐ") || Contains(lower, u" p") || Contains(lower, u"pgothic") ||
                        Contains(lower, u"pmincho");
    bool mincho = Contains(faceName, u"明朝") || Contains(lower, u"mincho") || Contains(lower, u"serif");
    bool gothic = Contains(faceName, u"ゴシック") || Contains(lower, u"gothic") || Contains(lower, u"sans");
    if (mincho || gothic) {
        const char* kinds[2][2] = {{"IPAMincho", "IPAPMincho"}, {"IPAGothic", "IPAPGothic"}};
        const char* named = kinds[mincho ? 0 : 1][proportional ? 1 : 0];
        if (MatchPattern(named, true, named, out, listed)) return true;
        if (MatchPattern(mincho ? "serif:lang=ja" : "sans-serif:lang=ja", false, "", out, listed)) return true;
    }
    if (MatchPattern(":lang=ja", false, "", out, listed)) return true;
    return MatchPattern("", false, "", out, listed);
}

}  // namespace

bool ResolveFontFace(const std::u16string& faceName, FontLocation* out) { return Resolve(faceName, out, nullptr); }

std::u16string ResolveFontFamily(const std::u16string& faceName) {
    FontLocation location;
    std::u16string family;
    return Resolve(faceName, &location, &family) ? family : std::u16string();
}

bool FaceCoversText(const FontLocation& location, const std::u16string& text) {
    FT_Face face = nullptr;
    if (!Library() || location.path.empty() ||
        FT_New_Face(Library(), location.path.c_str(), location.index, &face) != 0)
        return false;
    bool covered = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    for (size_t i = 0; covered && i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        covered = FT_Get_Char_Index(face, code) != 0;
    }
    FT_Done_Face(face);
    return covered;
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
        std::u16string name = ListedFamily(font);
        if (!name.empty()) names.insert(name);
    }
    if (set) FcFontSetDestroy(set);
    if (os) FcObjectSetDestroy(os);
    if (pat) FcPatternDestroy(pat);
    return std::vector<std::u16string>(names.begin(), names.end());
}

// A rendered glyph as drawing needs it: the bilevel rows and where they lie relative to
// the cell's top-left corner. Kept per face, so that the many passes of one character (and
// the characters a page repeats) are rendered once.
struct CachedGlyph {
    bool drawable = false;  // false: no bilevel picture (only the advance is known)
    int advance = 0;
    int left = 0, top = 0;
    int width = 0, rows = 0, pitch = 0;
    std::vector<uint8_t> bits;
};

// Enough for the kana, punctuation and kanji of many pages; past it the cache starts over.
constexpr size_t kMaxCachedGlyphs = 1024;

struct FontFace::Impl {
    FT_Face face = nullptr;
    int ascent = 0;  // pixels from the cell top to the baseline
    std::unordered_map<uint32_t, CachedGlyph> glyphs;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
    const CachedGlyph& Glyph(uint32_t codePoint);
};

const CachedGlyph& FontFace::Impl::Glyph(uint32_t codePoint) {
    auto found = glyphs.find(codePoint);
    if (found != glyphs.end()) return found->second;
    if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();
    CachedGlyph g;
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            g.drawable = true;
            g.left = slot->bitmap_left;
            g.top = ascent - slot->bitmap_top;
            g.width = static_cast<int>(bm.width);
            g.rows = static_cast<int>(bm.rows);
            g.pitch = (g.width + 7) / 8;
            g.bits.resize(static_cast<size_t>(g.pitch) * g.rows);
            for (int row = 0; row < g.rows; ++row)
                std::memcpy(g.bits.data() + static_cast<size_t>(row) * g.pitch,
                            bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch, static_cast<size_t>(g.pitch));
        }
    } else if (FT_Load_Char(face, codePoint, FT_LOAD_TARGET_MONO) == 0) {
        g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    return glyphs.emplace(codePoint, std::move(g)).first->second;
}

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

int FontFace::MeasureAdvance(uint32_t codePoint) { return m_pImpl->Glyph(codePoint).advance; }

template <typename Pixel>
bool FontFace::DrawGlyphPixels(uint32_t codePoint, uint8_t* pixels, int pitch, int width, int height, int x, int y,
                               Pixel value) {
    const CachedGlyph& g = m_pImpl->Glyph(codePoint);
    if (!g.drawable) return false;
    // The glyph's rows and columns that land inside the buffer; far-away origins stay far
    // away instead of wrapping.
    const int64_t left = static_cast<int64_t>(x) + g.left;
    const int64_t top = static_cast<int64_t>(y) + g.top;
    const int64_t rowBegin = std::max<int64_t>(0, -top), rowEnd = std::min<int64_t>(g.rows, height - top);
    const int64_t colBegin = std::max<int64_t>(0, -left), colEnd = std::min<int64_t>(g.width, width - left);
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const uint8_t* src = g.bits.data() + row * g.pitch;
        uint8_t* dst = pixels + static_cast<ptrdiff_t>(top + row) * pitch + left * static_cast<int64_t>(sizeof(Pixel));
        for (int64_t col = colBegin; col < colEnd;) {
            const uint8_t bits = src[col >> 3];
            if (bits == 0) {  // eight blank columns at once
                col = (col | 7) + 1;
                continue;
            }
            if constexpr (sizeof(Pixel) == 1) {
                // A whole byte of the mask at once: its eight bits as eight byte masks.
                if ((col & 7) == 0 && col + 8 <= colEnd) {
                    uint64_t mask = 0;
                    for (int b = 0; b < 8; ++b)
                        mask |= static_cast<uint64_t>(((bits >> (7 - b)) & 1) * 0xFF) << (8 * b);
                    uint64_t old;
                    std::memcpy(&old, dst + col, 8);
                    const uint64_t merged = (old & ~mask) | (value * 0x0101010101010101ull & mask);
                    std::memcpy(dst + col, &merged, 8);
                    col += 8;
                    continue;
                }
            }
            // Without a branch per pixel: glyph edges make the bits unpredictable.
            const int64_t stop = std::min<int64_t>(colEnd, (col | 7) + 1);
            for (; col < stop; ++col) {
                const Pixel mask = static_cast<Pixel>(0) - static_cast<Pixel>((bits >> (7 - (col & 7))) & 1);
                uint8_t* at = dst + col * static_cast<int64_t>(sizeof(Pixel));
                Pixel old;
                std::memcpy(&old, at, sizeof(Pixel));
                const Pixel merged = static_cast<Pixel>((old & ~mask) | (value & mask));
                std::memcpy(at, &merged, sizeof(Pixel));
            }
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
