// TextState: everything about one text box (font, box, pen, spacing, colours, effects and the
// per-character callback) that the surfaces' glyph drawing (DxSurface32::DrawChar) reads and
// moves. Embedded in its owner, the message view, and initialised once. Main thread only.
#pragma once

#include <cstdint>

#include "dxdraw/font.h"
#include "platform/types.h"

namespace DxDraw {

class DxSurface;

enum TextStateFlags : uint32_t {
    TS_BOLD = 0x1,           // a second text pass one pixel to the right
    TS_SHADOW = 0x2,         // the shadow colour one pixel down and right
    TS_OUTLINE = 0x4,        // the outline colour in the eight neighbours
    TS_HOLLOW = 0x8,         // the outline without the text pass
    TS_PROPORTIONAL = 0x10,  // widths measured from the face, not by the width rule
    TS_ANTIALIAS = 0x8000,   // glyphs mixed in by coverage through the font's scratch
};

// The events of the character callback; its code argument and when its result counts.
enum TextEvent : int {
    CE_BEFORE = 0,   // the character, before anything: 1 skips it
    CE_DRAWN = 1,    // the character, after it was drawn
    CE_WRAP = 2,     // the character, after the pen moved to a new line for it
    CE_NEWLINE = 3,  // 10, after a newline moved the pen
    CE_SCROLL = 4,   // 0, the pen is below the box: non-zero keeps the box from scrolling
};

struct TextState;
using TextCallback = int (*)(TextState* state, DxSurface* surface, int event, uint32_t code);

struct TextState {
    int32_t m_nCharSpacing;  // extra width per character (edge test and measuring, not the pen)
    int32_t m_nLineSpacing;  // extra height per line (wraps and scrolls)
    int32_t m_BeginCount;
    FontSelection m_Selection;
    RECT m_rcBox;     // in surface pixels
    int32_t m_nPenX;  // the next character's position from the box's top-left corner
    int32_t m_nPenY;
    uint32_t m_crText;  // colours in the 0x00BBGGRR order
    uint32_t m_crShadow;
    uint32_t m_crOutline;
    uint32_t m_dwFlags;    // TS_*
    uint32_t m_dwUser[2];  // the owner's
    TextCallback m_pfnCallback;
    Font* m_pFont;  // counted; the owner releases it

    // Every field 0 or null, the text colour white (0xFFFFFF).
    void Init();
    // The outermost call selects the font into the surface (or the font's scratch with
    // TS_ANTIALIAS); calls nest.
    void Begin(DxSurface* surface);
    // The outermost call deselects the font.
    void End();
    // The cell of a character: the font's height, and the width rule (half the height below
    // 0x100 and for U+FF61..U+FF9F, else the height) or, with TS_PROPORTIONAL, the face's
    // advance (of the large face, quartered, with TS_ANTIALIAS). hdc null: the selection's.
    void GetCharSize(SIZE* out, ImageDC* hdc, uint32_t code);
    // The widths of the code points of length units of text, each with the extra width; 0
    // for a length of 0 or less.
    int32_t MeasureString(ImageDC* hdc, const char16_t* text, int32_t length);
    // The callback's answer to an event; 0 without a callback.
    int Notify(DxSurface* surface, int event, uint32_t code);
};

}  // namespace DxDraw
