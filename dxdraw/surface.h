// The software drawing surfaces: DxSurface (reference counted, with a clip rectangle and a
// changed area) and its two depths, DxSurface16 (RGB555 + flag bit) and DxSurface32 (B, G, R,
// T). Blits clip, prepare a copy of the BlendRecord and hand the rectangle to one kernel of a
// table. Also the factory, the picture loader and the pixel layer's start-up.
#pragma once

#include <cstdint>

#include "dxdraw/blend.h"
#include "dxdraw/dximage.h"
#include "dxdraw/spriteframe.h"
#include "platform/types.h"

namespace DxDraw {

struct TextState;

// A vertex of a textured polygon (the POINTS layout: two int16).
struct POINTS {
    int16_t x, y;
};

enum DuplicateMode : int {
    DUP_SHARE = 0,  // the same surface, one more reference
    DUP_EMPTY = 1,  // a new surface of the same size and depth, fresh pixels
    DUP_COPY = 2,   // a new surface holding a copy of a rectangle
};

class DxSurface : public DxImage {
public:
    // Count 1, empty changed area, no pixels until Create.
    explicit DxSurface(int32_t bitsPerPixel);
    ~DxSurface() override;

    // The clip rectangle becomes (0, 0, width, |height|), then the pixel store is made.
    // Returns 1 even when the store cannot be made (the surface then draws nothing).
    int Create(int32_t width, int32_t height) override;

    virtual int AddRef();
    // The new count; at 0 the surface deleted itself. A count of 0 returns 0, does nothing.
    virtual int Release();
    // A surface whose one reference is the caller's; null for an unknown mode.
    virtual DxSurface* Duplicate(int mode, const RECT* rect);
    // Blt of the frame's source rectangle with the frame's origin landing on (x, y).
    virtual int BltSprite(int32_t x, int32_t y, DxSurface* source, const SpriteFrame* frame, const RECT* clip,
                          const BlendRecord* record);
    // Draws source's rectangle (whole source when null) at (x, y), clipped to clip (this
    // surface's clip rectangle when null) and to both surfaces. 1 when it ran (also when
    // nothing fell inside); 0 for no source, a rectangle outside the source, a source or mask
    // of another depth, or no kernel for the BlendOp byte. A null record is a plain copy.
    virtual int Blt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                    const BlendRecord* record) = 0;
    // Textured polygons through the scalar kernels; 0 when there is no kernel for the byte.
    virtual int DrawQuad(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                         const BlendRecord* record) = 0;
    virtual int DrawTriangle(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                             const BlendRecord* record) = 0;
    // Scales source's rectangle into dstRect; does nothing at this level.
    virtual void StretchBlt(const RECT* dstRect, DxSurface* source, const RECT* srcRect);
    // Fill of (x, y, x + width, y + height).
    virtual void FillXYWH(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, uint32_t opacity);
    // Fills rect (whole surface when null) with colour at the opacity's low byte; the
    // rectangle is kept inside the surface.
    virtual void Fill(const RECT* rect, uint32_t colour, uint32_t opacity) = 0;
    // Every pixel of rect (whole surface when null) takes the opacity's low byte; colours stay.
    virtual void SetOpacity(const RECT* rect, uint32_t opacity) = 0;
    // Draws one glyph; 0 at this level.
    virtual int DrawChar(TextState* state, uint32_t code);
    // Text (surface_text.cpp): one character at the state's pen with every pass its flags
    // ask for, the pen moved on; 0 when the surface has no pixels.
    int PutGlyph(TextState* state, uint32_t code, SIZE size);
    // One pass: the glyph with its cell (size) at (x, y) in colour (0x00BBGGRR).
    void DrawGlyphAt(TextState* state, int32_t x, int32_t y, uint32_t code, uint32_t colour, SIZE size);

    // Unites rect into the changed area, kept inside the clip rectangle; null: the whole surface.
    void AddChangedRect(const RECT* rect);
    const RECT& GetChangedRect() const { return m_rcChanged; }
    void ClearChangedRect() { m_rcChanged = RECT{}; }
    const RECT& GetClipRect() const { return m_rcClip; }
    int GetRefCount() const { return m_nRefCount; }
    // (0, 0, width, |height|): where pixels exist; empty without a pixel store.
    RECT GetBounds() const;

protected:
    // The clipped blit rectangle and its pointers, shared by both depths.
    struct BltPlan {
        RECT dst;      // in this surface
        int32_t srcX;  // source pixel under dst.left, dst.top
        int32_t srcY;
        int32_t width;
        int32_t height;
    };
    enum class BltStart { NoSource, Empty, Ready };
    // Steps 1-4 of a blit: source rectangle, clipping to the clip and to both surfaces.
    BltStart PlanBlt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                     BltPlan* plan) const;
    // Everything a blit of either depth does before its kernel call, over the prepared copy.
    struct BltCall {
        BltPlan plan;
        BlendRecord copy;
        uint32_t index;       // the BlendOp byte
        const uint8_t* mask;  // the mask surface's pixel under the source's (mask ops only)
        int32_t maskPitch;
    };
    enum class BltResult { Refused, Empty, Ready };
    // Plans and clips, checks the depths and the BlendOp byte and places the mask. Refused:
    // the blit returns 0; Empty: it returns 1 having drawn nothing.
    BltResult StartBlt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
                       BltCall* call) const;
    // Cuts the plan so that its source pixels lie inside bounds (a source or mask surface's);
    // false when nothing is left.
    static bool KeepInside(BltPlan* plan, const RECT& bounds);
    // The pixel layout of a kernel call: the mask surface's pixel under the source pixel for
    // the mask ops, else null and 0. 0 when a mask op has no usable mask surface.
    static int MaskOf(const BlendRecord& record, int32_t bitsPerPixel, BltPlan* plan, const uint8_t** mask,
                      int32_t* maskPitch);
    // The fill rectangle (whole surface when null) kept inside the surface; false when empty.
    bool FillRectOf(const RECT* rect, RECT* out) const;

    int32_t m_nRefCount = 1;
    RECT m_rcClip{};
    RECT m_rcChanged{};
};

class DxSurface16 : public DxSurface {
public:
    DxSurface16() : DxSurface(16) {}
    int Blt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
            const BlendRecord* record) override;
    int DrawQuad(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                 const BlendRecord* record) override;
    int DrawTriangle(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                     const BlendRecord* record) override;
    void Fill(const RECT* rect, uint32_t colour, uint32_t opacity) override;
    void SetOpacity(const RECT* rect, uint32_t opacity) override;
};

class DxSurface32 : public DxSurface {
public:
    DxSurface32() : DxSurface(32) {}
    int Blt(int32_t x, int32_t y, DxSurface* source, const RECT* srcRect, const RECT* clip,
            const BlendRecord* record) override;
    int DrawQuad(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                 const BlendRecord* record) override;
    int DrawTriangle(const POINTS* dst, DxSurface* source, const POINTS* src, const RECT* clip,
                     const BlendRecord* record) override;
    // Copies source's rectangle (whole source when null) scaled to dstRect's size (whole
    // surface when null) at dstRect's corner, clipped to this surface's clip rectangle.
    // Nothing for an empty rectangle, a rectangle outside the source or a 16-bit source.
    void StretchBlt(const RECT* dstRect, DxSurface* source, const RECT* srcRect) override;
    void Fill(const RECT* rect, uint32_t colour, uint32_t opacity) override;
    void SetOpacity(const RECT* rect, uint32_t opacity) override;
    // Places the character in the state's box (wrapping at its right edge, scrolling the
    // box up when the pen is below it) and draws it; 1, or 0 when there are no pixels.
    int DrawChar(TextState* state, uint32_t code) override;
};

// The copy of a record that a blit hands to its kernels (null: a plain copy, flags 0).
// 16-bit: ModeInvertMask turned into the invert words, mask bit 15 set.
BlendRecord PrepareBlendRecord16(const BlendRecord* record);
// 32-bit: ModeInvertMask removed, mask byte 3 set, all ones without ModeColorKey.
BlendRecord PrepareBlendRecord32(const BlendRecord* record);

// 16: a new DxSurface16, 32: a new DxSurface32 (count 1, no pixels), else null.
DxSurface* CreateSurface(int32_t bitsPerPixel);
// A 32-bit copy of a 16-bit surface, for the 32-bit-only scaler: each colour widened from
// five bits to eight, a set bit 15 (transparent) becoming T 255. One reference, the
// caller's; null for no source, a source of another depth or without pixels, or a copy
// that cannot be made.
DxSurface* WidenTo32(DxSurface* source);
// A 32-bit surface loaded from the archive member (or the file, with no archive); one
// reference, the caller's. Throws an ExceptionHandle when the picture cannot be loaded.
DxSurface* LoadSurfaceArchive_Dx(IArchive* archive, const char16_t* name);
// The pixel layer's start-up: DetectMmx, then the 16-bit blend tables.
void InitBlendTables();

}  // namespace DxDraw
