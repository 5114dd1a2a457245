// TextState: initialisation, the nesting of font selections, and character measuring.
#include "dxdraw/textstate.h"

#include <algorithm>

#include "dxdraw/text_assert.h"
#include "lib/misc.h"
#include "platform/font.h"

namespace DxDraw {
namespace {

// Keeps a font selected while text is drawn and measures characters in it. Begin and End count
// nested calls, so only the outermost pair touches m_Selection, whose context GetCharSize uses
// when the caller passes none. MeasureString adds up the widths GetCharSize returns. Init has to
// run first, because the others act on the count and pointers it zeroes.
constexpr char kSource[] = "dxdraw/dxdraw";

bool IsHalfWidth(uint32_t code) { return code < 0x100 || (code >= 0xFF61 && code <= 0xFF9F); }

}  // namespace

void TextState::Init() {
    *this = TextState{};
    m_crText = 0xFFFFFF;
}

void TextState::Begin(DxSurface* surface) {
    // TS_ANTIALIAS must not change before the matching End: GetCharSize reads it again and would
    // quarter, or fail to quarter, the wrong face.
    if (m_BeginCount == 0 && m_pFont) m_pFont->SelectInto(&m_Selection, surface, (m_dwFlags & TS_ANTIALIAS) ? 1 : 0);
    ++m_BeginCount;
}

void TextState::End() {
    VELM_TEXT_ASSERT(m_BeginCount, "m_BeginCount", kSource);
    // Ignoring the assertion continues here; a count of -1 would make the next Begin skip the
    // selection.
    if (m_BeginCount == 0) return;
    if (--m_BeginCount == 0 && m_pFont) m_pFont->Deselect(&m_Selection);
}

void TextState::GetCharSize(SIZE* out, ImageDC* hdc, uint32_t code) {
    VELM_TEXT_ASSERT(hdc || m_BeginCount, "hdc!=NULL || m_BeginCount!=0", kSource);
    ImageDC* dc = hdc ? hdc : m_Selection.m_hDC;
    const int32_t height = m_pFont ? m_pFont->GetHeight() : 0;
    int32_t width;
    if (m_dwFlags & TS_PROPORTIONAL) {
        // The extent of the character in the face selected into the context: the large one
        // while antialiasing, hence the quarter.
        const int32_t extent = dc && dc->pFont ? dc->pFont->MeasureAdvance(code) : 0;
        width = (m_dwFlags & TS_ANTIALIAS) ? extent / 4 : extent;
    } else {
        width = IsHalfWidth(code) ? height / 2 : height;
    }
    out->cx = width;
    out->cy = height;
}

int32_t TextState::MeasureString(ImageDC* hdc, const char16_t* text, int32_t length) {
    int64_t sum = 0;
    const char16_t* end = text && length > 0 ? text + length : text;
    for (const char16_t* p = text; p && p < end;) {
        uint32_t code = 0;
        p = DecodeUtf16(p, static_cast<int>(end - p), &code);
        SIZE size;
        GetCharSize(&size, hdc, code);
        // With height 16, spacing 2 and fixed widths, a Latin letter and an ideograph give (8 + 2)
        // + (16 + 2) = 28.
        sum += static_cast<int64_t>(size.cx) + m_nCharSpacing;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int TextState::Notify(DxSurface* surface, int event, uint32_t code) {
    return m_pfnCallback ? m_pfnCallback(this, surface, event, code) : 0;
}

}  // namespace DxDraw
