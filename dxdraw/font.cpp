// Font: the two faces and the scratch, selection into a context, and the glyph drawing of
// both paths. An antialiased glyph is drawn four times larger, bilevel with level 15, into
// the scratch; each target pixel then sums the 4 x 4 block under it (0..240) as coverage.
#include "dxdraw/font.h"

#include <algorithm>
#include <cstring>

#include "dxdraw/surface.h"
#include "dxdraw/text_assert.h"
#include "lib/misc.h"

namespace DxDraw {
namespace {

constexpr char kSource[] = "dxdraw/dxdraw";

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT{} : r;
}

LOGFONTW DefaultLogFont(const char16_t* face, int32_t height, uint8_t pitchAndFamily) {
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;  // DEFAULT_CHARSET
    lf.lfPitchAndFamily = pitchAndFamily;
    int n = 0;
    for (; face && face[n] && n < kFontFaceNameUnits; ++n) lf.lfFaceName[n] = face[n];
    lf.lfFaceName[n] = 0;
    return lf;
}

// The COLORREF order (0x00BBGGRR) as a 32-bit pixel (bytes blue, green, red, T), opaque.
uint32_t PixelFromColorRef(uint32_t colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

Font::Font() : m_LogFont(DefaultLogFont(u"ＭＳ 明朝", 16, 1)) {}

Font::~Font() = default;

int Font::Release() {
    if (m_nRefCount == 0) return 0;
    if (--m_nRefCount > 0) return m_nRefCount;
    if (DeleteObjects()) delete this;
    return 0;
}

bool Font::DeleteObjects() {
    VELM_TEXT_ASSERT(m_nBeginCount == 0, "m_nBeginCount==0", kSource);
    // The open selection still draws with these objects; its last Deselect frees them.
    if (m_nBeginCount != 0) return false;
    m_pNormalFont.reset();
    m_pLargeFont.reset();
    if (m_pScratchDC) {
        m_pScratchDC->pFont = nullptr;
        m_pScratch->ReleaseDC();
        m_pScratchDC = nullptr;
    }
    m_pScratch.reset();
    m_pScratchFace = nullptr;
    return true;
}

int Font::Create(const char16_t* face, int32_t height) {
    m_LogFont = DefaultLogFont(face, height, 0);
    return CreateObjects(m_LogFont);
}

int Font::CreateObjects(const LOGFONTW& logFont) {
    platform::FontLocation location;
    std::u16string name(logFont.lfFaceName,
                        std::find(logFont.lfFaceName, logFont.lfFaceName + kFontFaceNameUnits, u'\0'));
    if (!platform::ResolveFontFace(name, &location)) location = platform::FontLocation{};
    return CreateObjects(logFont, location);
}

int Font::CreateObjects(const LOGFONTW& logFont, const platform::FontLocation& location) {
    if (m_nBeginCount != 0) return 0;
    if (&logFont != &m_LogFont) m_LogFont = logFont;
    m_LogFont.lfFaceName[kFontFaceNameUnits] = 0;
    DeleteObjects();
    const int32_t h = m_LogFont.lfHeight;
    if (h <= 0 || h > kMaxFontHeight || location.path.empty()) return 0;
    m_pLargeFont = platform::FontFace::Open(location, h * 4);
    m_pNormalFont = platform::FontFace::Open(location, h);
    auto scratch = std::make_unique<DxImage>(8);
    if (scratch->Create((h + h / 2) * 4, h * 4)) {
        m_pScratch = std::move(scratch);
        m_pScratchDC = m_pScratch->GetDC();
    }
    return m_pLargeFont && m_pNormalFont ? 1 : 0;
}

void Font::SelectInto(FontSelection* selection, DxSurface* surface, int antialias) {
    if (m_nBeginCount == 0) {
        selection->m_nAntialias = antialias ? 1 : 0;
        selection->m_pSurface = surface;
        // The scratch's context is counted once more while selected, so that giving it back
        // leaves the one the font keeps.
        ImageDC* dc = nullptr;
        if (antialias) dc = m_pScratch ? m_pScratch->GetDC() : nullptr;
        else dc = surface ? surface->GetDC() : nullptr;
        selection->m_hDC = dc;
        selection->m_pOldFont = dc ? dc->pFont : nullptr;
        if (dc) dc->pFont = antialias ? m_pLargeFont.get() : m_pNormalFont.get();
    }
    ++m_nBeginCount;
}

void Font::Deselect(FontSelection* selection) {
    VELM_TEXT_ASSERT(m_nBeginCount, "m_nBeginCount", kSource);
    if (m_nBeginCount == 0) return;
    if (--m_nBeginCount != 0) return;
    if (ImageDC* dc = selection->m_hDC) {
        dc->pFont = selection->m_pOldFont;
        dc->pImage->ReleaseDC();
    }
    selection->m_hDC = nullptr;
    selection->m_pOldFont = nullptr;
    if (m_nRefCount == 0 && DeleteObjects()) delete this;
}

void Font::RenderScratch(platform::FontFace* face, uint32_t code) {
    if (m_pScratchFace == face && m_nScratchCode == code) return;
    std::memset(m_pScratch->GetBits(), 0, m_pScratch->GetBitsSize());
    face->DrawGlyphMask(code, m_pScratch->PixelAddress(0, 0), m_pScratch->GetPitch(), m_pScratch->GetWidth(),
                        std::abs(m_pScratch->GetHeight()), 0, 0, 15);
    m_pScratchFace = face;
    m_nScratchCode = code;
}

void Font::DrawGlyph(FontSelection* selection, int32_t x, int32_t y, uint32_t code, uint32_t colour, SIZE size,
                     RECT* out) {
    DxSurface* target = selection->m_pSurface;
    const RECT bounds = target && target->GetBpp() == 32 ? target->GetBounds() : RECT{};
    const RECT cell{x, y, Clamp32(static_cast<int64_t>(x) + size.cx), Clamp32(static_cast<int64_t>(y) + size.cy)};
    const RECT r = Intersect(cell, bounds);
    if (out) *out = r;
    if (IsEmpty(r)) return;
    ImageDC* dc = selection->m_hDC;
    platform::FontFace* face = dc ? dc->pFont : nullptr;
    if (!face) return;

    if (selection->m_nAntialias) {
        if (dc->pImage != m_pScratch.get()) return;
        RenderScratch(face, code);
        // A glyph cell wider (or taller) than the scratch holds is walked only as far as
        // the scratch reaches.
        const int64_t right = std::min<int64_t>(r.right, static_cast<int64_t>(x) + m_pScratch->GetWidth() / 4);
        const int64_t bottom =
            std::min<int64_t>(r.bottom, static_cast<int64_t>(y) + std::abs(m_pScratch->GetHeight()) / 4);
        if (right <= r.left || bottom <= r.top) return;
        BlendGlyphAlpha(colour, static_cast<int32_t>(bottom - r.top), target->PixelAddress(r.left, r.top),
                        target->GetPitch(), m_pScratch->PixelAddress((r.left - x) * 4, (r.top - y) * 4),
                        m_pScratch->GetPitch(), static_cast<int32_t>(right - r.left));
        return;
    }
    DxImage* image = dc->pImage;
    if (image->GetBpp() != 32) return;
    face->DrawGlyphMask32(code, image->PixelAddress(0, 0), image->GetPitch(), image->GetWidth(),
                          std::abs(image->GetHeight()), x, y, PixelFromColorRef(colour));
}

namespace {

// The sum of the 4 x 4 bytes at s (rows pitch apart): the bytes of each row word are added
// in two 16-bit lanes of even and odd bytes, exact for any byte values (at most 4080).
inline uint32_t BlockSum(const uint8_t* s, int32_t pitch) {
    uint32_t even = 0, odd = 0;
    for (int k = 0; k < 4; ++k) {
        uint32_t w;
        std::memcpy(&w, s + static_cast<ptrdiff_t>(k) * pitch, 4);
        even += w & 0x00FF00FFu;
        odd += (w >> 8) & 0x00FF00FFu;
    }
    const uint32_t lanes = even + odd;
    return (lanes & 0xFFFF) + (lanes >> 16);
}

}  // namespace

void BlendGlyphAlpha(uint32_t colour, int32_t rows, uint8_t* target, int32_t targetPitch, const uint8_t* scratch,
                     int32_t scratchPitch, int32_t width) {
    const uint32_t text[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};  // blue, green, red
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* d = target + static_cast<ptrdiff_t>(row) * targetPitch;
        const uint8_t* s = scratch + static_cast<ptrdiff_t>(row) * 4 * scratchPitch;
        for (int32_t px = 0; px < width; ++px, d += 4) {
            const uint32_t b = std::min<uint32_t>(BlockSum(s + px * 4, scratchPitch), 255);
            if (b == 0) continue;
            const uint32_t t = d[3];
            const uint32_t g = std::min<uint32_t>(255, b + t);
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((text[c] * g + d[c] * (255 - g)) / 255);
            d[3] = static_cast<uint8_t>(255 - (b * 255 + (255 - t) * (255 - b)) / 255);
        }
    }
}

}  // namespace DxDraw
