// Glyph drawing on the surfaces: DxSurface32::DrawChar places a character in the text box
// (wrap, scroll), PutGlyph draws its passes (shadow, outline, text, each with its bold twin)
// and moves the pen, DrawGlyphAt draws one pass through the font.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dxdraw/font.h"
#include "dxdraw/surface.h"
#include "dxdraw/text_assert.h"
#include "dxdraw/textstate.h"

namespace DxDraw {
namespace {

constexpr char kSource[] = "dxdraw/dxsurface";

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

struct Offset {
    int8_t dx, dy;
};

enum PassColour { kShadowColour, kOutlineColour, kTextColour };

// The passes of one character in drawing order: a group is drawn when the flags hold all
// of `all`, at least one of `any` (when not 0) and none of `none`.
struct PassGroup {
    uint32_t all, any, none;
    PassColour colour;
    const Offset* offsets;
    int count;
};

constexpr uint32_t kRim = TS_OUTLINE | TS_HOLLOW;
constexpr Offset kShadow[] = {{1, 1}};
// With an outline the shadow fills the 3 x 3 block around it (its centre drawn above).
constexpr Offset kShadowRim[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
constexpr Offset kShadowRimBold[] = {{3, 0}, {3, 1}, {3, 2}};
constexpr Offset kShadowBold[] = {{2, 1}};
constexpr Offset kRimPasses[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kRimBold[] = {{2, -1}, {2, 0}, {2, 1}};
constexpr Offset kText[] = {{0, 0}};
constexpr Offset kTextBold[] = {{1, 0}};

constexpr PassGroup kPasses[] = {
    {TS_SHADOW, 0, 0, kShadowColour, kShadow, 1},
    {TS_SHADOW, kRim, 0, kShadowColour, kShadowRim, 8},
    {TS_SHADOW | TS_BOLD, kRim, 0, kShadowColour, kShadowRimBold, 3},
    {TS_SHADOW | TS_BOLD, 0, kRim, kShadowColour, kShadowBold, 1},
    {0, kRim, 0, kOutlineColour, kRimPasses, 8},
    {TS_BOLD, kRim, 0, kOutlineColour, kRimBold, 3},
    {0, 0, TS_HOLLOW, kTextColour, kText, 1},
    {TS_BOLD, 0, TS_HOLLOW, kTextColour, kTextBold, 1},
};

bool Applies(const PassGroup& g, uint32_t flags) {
    return (flags & g.all) == g.all && (!g.any || (flags & g.any)) && !(flags & g.none);
}

uint32_t ColourOf(const TextState& ts, PassColour c) {
    switch (c) {
    case kShadowColour: return ts.m_crShadow;
    case kOutlineColour: return ts.m_crOutline;
    default: return ts.m_crText;
    }
}

// The window system's ScrollDC over the box with the box as clip: the rows move up by
// shift pixels (down when negative) and what is uncovered keeps its old pixels.
void ScrollRows(DxSurface& surface, const RECT& box, int32_t shift) {
    const RECT bounds = surface.GetBounds();
    const int32_t left = std::max(box.left, bounds.left), right = std::min(box.right, bounds.right);
    const int32_t top = std::max(box.top, bounds.top), bottom = std::min(box.bottom, bounds.bottom);
    const int64_t rows = static_cast<int64_t>(bottom) - top - std::abs(static_cast<int64_t>(shift));
    if (right <= left || rows <= 0 || shift == 0) return;
    const size_t bytes = static_cast<size_t>(right - left) * 4;
    for (int64_t i = 0; i < rows; ++i) {
        // Upwards the top row is written first, downwards the bottom one, so no row is read
        // after it was overwritten.
        const int32_t dst = static_cast<int32_t>(shift > 0 ? top + i : bottom - 1 - i);
        std::memmove(surface.PixelAddress(left, dst), surface.PixelAddress(left, dst + shift), bytes);
    }
}

}  // namespace

int DxSurface32::DrawChar(TextState* ts, uint32_t code) {
    if (ts->Notify(this, CE_BEFORE, code) == 1) return 1;
    ts->Begin(this);
    SIZE size;
    ts->GetCharSize(&size, ts->m_Selection.m_hDC, code);
    const int64_t width = static_cast<int64_t>(size.cx) + ts->m_nCharSpacing;
    const int32_t lineHeight = Clamp32(static_cast<int64_t>(size.cy) + ts->m_nLineSpacing);
    const RECT& box = ts->m_rcBox;

    if (ts->m_nPenX + width > static_cast<int64_t>(box.right) - box.left) {
        ts->m_nPenY = Clamp32(static_cast<int64_t>(ts->m_nPenY) + lineHeight);
        ts->m_nPenX = 0;
        ts->Notify(this, CE_WRAP, code);
    }
    if (ts->m_nPenY >= static_cast<int64_t>(box.bottom) - box.top) {
        // Refused or not, the pen goes up a line and the bottom strip is cleared.
        if (ts->Notify(this, CE_SCROLL, 0) == 0) ScrollRows(*this, box, lineHeight);
        ts->m_nPenY = Clamp32(static_cast<int64_t>(ts->m_nPenY) - lineHeight);
        const RECT strip{box.left, std::max<int32_t>(0, Clamp32(static_cast<int64_t>(box.bottom) - lineHeight)),
                         box.right, box.bottom};
        Fill(&strip, 0, 0);
        AddChangedRect(&box);
    }
    VELM_TEXT_ASSERT(ts->m_pFont, "pData->pFont", kSource);
    const int result = PutGlyph(ts, code, size);
    ts->End();
    return result;
}

int DxSurface::PutGlyph(TextState* ts, uint32_t code, SIZE size) {
    if (!GetDC()) return 0;
    if (code == 10) {
        ts->m_nPenX = 0;
        ts->m_nPenY = Clamp32(static_cast<int64_t>(ts->m_nPenY) + size.cy);
        ts->Notify(this, CE_NEWLINE, 10);
        ReleaseDC();
        return 1;
    }
    const uint32_t flags = ts->m_dwFlags;
    const int32_t x = Clamp32(static_cast<int64_t>(ts->m_rcBox.left) + ts->m_nPenX);
    const int32_t y = Clamp32(static_cast<int64_t>(ts->m_rcBox.top) + ts->m_nPenY);
    for (const PassGroup& g : kPasses) {
        if (!Applies(g, flags)) continue;
        for (int i = 0; i < g.count; ++i)
            DrawGlyphAt(ts, Clamp32(static_cast<int64_t>(x) + g.offsets[i].dx),
                        Clamp32(static_cast<int64_t>(y) + g.offsets[i].dy), code, ColourOf(*ts, g.colour), size);
    }
    ts->m_nPenX = Clamp32(static_cast<int64_t>(ts->m_nPenX) + size.cx);

    const int64_t w2 = static_cast<int64_t>(size.cx) + ((flags & TS_BOLD) ? 1 : 0) + ((flags & TS_SHADOW) ? 1 : 0);
    const int64_t h2 = static_cast<int64_t>(size.cy) + ((flags & TS_SHADOW) ? 1 : 0);
    const int rim = (flags & kRim) ? 1 : 0;
    const RECT changed{Clamp32(static_cast<int64_t>(x) - rim), Clamp32(static_cast<int64_t>(y) - rim),
                       Clamp32(x + w2 + rim), Clamp32(y + h2 + rim)};
    AddChangedRect(&changed);
    ts->Notify(this, CE_DRAWN, code);
    ReleaseDC();
    return 1;
}

void DxSurface::DrawGlyphAt(TextState* ts, int32_t x, int32_t y, uint32_t code, uint32_t colour, SIZE size) {
    if (!ts->m_pFont) {
        AssertBox("pData->pFont", kSource, __LINE__, nullptr);
        // Retry in a debugger may have set it.
        if (!ts->m_pFont) {
            AssertBox("0", kSource, __LINE__, nullptr);
            return;
        }
    }
    ts->Begin(this);
    RECT r;
    ts->m_pFont->DrawGlyph(&ts->m_Selection, x, y, code, colour, size, &r);
    ts->End();
    AddChangedRect(&r);
}

}  // namespace DxDraw
