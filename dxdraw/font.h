// Fonts of the text engine: a Font holds one face description in two sizes (the cell height
// and four times it, for antialiased glyphs) and the 8-bit scratch the large glyphs are drawn
// into; a FontSelection is one font selected into a drawing context. TextState (textstate.h)
// and the surfaces' glyph drawing build on them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "dxdraw/dximage.h"
#include "platform/font.h"
#include "platform/types.h"

namespace DxDraw {

class DxSurface;

// The font description, laid out as the settings and the game keep it. Only the height
// and the face choose what is drawn; the other fields are kept as given.
struct LOGFONTW {
    int32_t lfHeight;  // the cell height in pixels (ascent plus descent)
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32];  // at most 31 units and a NUL
};

constexpr int kFontFaceNameUnits = 31;
// Cell heights above this make no faces and no scratch: the font then draws nothing.
constexpr int32_t kMaxFontHeight = 1024;

// One font selected into a context for drawing.
struct FontSelection {
    int32_t m_nAntialias;            // 1: glyphs go through the scratch
    DxSurface* m_pSurface;           // the surface glyphs are drawn into
    ImageDC* m_hDC;                  // the scratch's context (antialias) or the surface's; null: none
    platform::FontFace* m_pOldFont;  // what the context had selected before
};

class Font {
public:
    // Count 1, height 16, weight 400, character set 1, pitch and family 1, face "ＭＳ 明朝";
    // no faces yet.
    Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int AddRef() { return ++m_nRefCount; }
    // The new count. At 0 the faces and the scratch are deleted and the font frees itself; a
    // font released while a selection is open goes at that selection's last Deselect. A
    // count of 0 returns 0 and does nothing.
    int Release();

    // A fresh description (the face cut to 31 units), then CreateObjects. 1, or 0 when no
    // face could be opened.
    int Create(const char16_t* face, int32_t height);
    // Makes the two faces (the face name found through fontconfig) and the scratch of
    // (h + h / 2) * 4 by h * 4 pixels. 1, or 0 when no face could be opened or a selection
    // is open (the objects are then left as they were).
    int CreateObjects(const LOGFONTW& logFont);
    // The same with the face taken from a font file rather than looked up by name.
    int CreateObjects(const LOGFONTW& logFont, const platform::FontLocation& location);

    // Opens the selection (the outermost call takes the context: the scratch's with the
    // large face, or the surface's with the normal one) or nests it; counts up.
    void SelectInto(FontSelection* selection, DxSurface* surface, int antialias);
    // Counts down; the last one selects the old face back and gives the context back.
    void Deselect(FontSelection* selection);
    // Draws one glyph with its cell (size) at (x, y) of the selection's surface, clipped to
    // it; out (when given) receives the rectangle drawn over, empty when nothing was left.
    // Antialiased selections mix the glyph in by coverage, plain ones write the colour
    // (0x00BBGGRR) straight into the pixels it covers. Only 32-bit surfaces are drawn into.
    void DrawGlyph(FontSelection* selection, int32_t x, int32_t y, uint32_t code, uint32_t colour, SIZE size,
                   RECT* out);

    int32_t GetHeight() const { return m_LogFont.lfHeight; }
    const LOGFONTW& GetLogFont() const { return m_LogFont; }
    const DxImage* GetScratch() const { return m_pScratch.get(); }
    int GetRefCount() const { return m_nRefCount; }
    int GetBeginCount() const { return m_nBeginCount; }

private:
    ~Font();
    // Deletes the faces and the scratch; refused (with the assertion) while selected.
    bool DeleteObjects();
    // The large glyph drawn bilevel with level 15 over black at the scratch's corner.
    void RenderScratch(platform::FontFace* face, uint32_t code);

    LOGFONTW m_LogFont;
    std::unique_ptr<DxImage> m_pScratch;
    ImageDC* m_pScratchDC = nullptr;  // taken when the scratch is made, kept while it lives
    std::unique_ptr<platform::FontFace> m_pNormalFont;
    std::unique_ptr<platform::FontFace> m_pLargeFont;
    int32_t m_nRefCount = 1;
    int32_t m_nBeginCount = 0;
    // What the scratch holds, so the passes of one character render it once.
    const platform::FontFace* m_pScratchFace = nullptr;
    uint32_t m_nScratchCode = 0;
};

// Mixes colour (0x00BBGGRR) into rows x width 32-bit pixels by coverage: each pixel's
// coverage b is the sum of the 4 x 4 scratch bytes under it (0..240 for a level-15 glyph;
// larger sums count as 255), pixels with b = 0 stay as they are, the others take
// (text * g + old * (255 - g)) / 255 per channel with g = min(255, b + T) and the opacity
// composited with b. The scratch holds rows * 4 rows of width * 4 bytes.
void BlendGlyphAlpha(uint32_t colour, int32_t rows, uint8_t* target, int32_t targetPitch, const uint8_t* scratch,
                     int32_t scratchPitch, int32_t width);

}  // namespace DxDraw
