// Sprites: the display views that draw. DxSprite shows one frame of a surface at its
// position with its own blend record; DxSurfaceSprite32 is a sprite that is its own 32-bit
// surface (the message view draws its text into it) and lives by its reference count.
#pragma once

#include <cstdint>

#include "dxdraw/blend.h"
#include "dxdraw/dxdrawview.h"
#include "dxdraw/spriteframe.h"
#include "dxdraw/surface.h"

namespace DxDraw {

class DxSprite : public DxDrawView {
public:
    // The frame is copied when given; else a surface gives its whole-surface frame. The
    // blend record gets blendFlags and level 32. Not owned: the surface's count is left as
    // it is. Starts at (0, 0), dirty.
    DxSprite(DxSurface* surface, const SpriteFrame* frame, uint32_t blendFlags);
    // Releases the surface when owned.
    ~DxSprite() override;

    // Releases the old surface when owned; the new one is not owned. Dirty (DIRTY_WHOLE).
    void SetSurface(DxSurface* surface);
    // Copies frame, or with null takes the surface's whole frame; with neither returns 0
    // and changes nothing. Otherwise the VM_SETDIRTY (DIRTY_WHOLE) result.
    int SetFrame(const SpriteFrame* frame);
    // Copies the frame into out (nothing when out is null).
    void GetFrame(SpriteFrame* out) const;

    // Nothing while hidden; else the frame placed with its origin on the position through
    // the current matrix (the sprite's own rotation, scale and pivot are not applied).
    void GetDrawRect(DxScreenSurface* screen, RECT* out) override;
    // Blits the part of the next rectangle inside the context's clip into its target.
    void Draw(DrawContext* context) override;
    // VM_COLLECTDIRTY (a content-only change reports just the changed part), VM_COMMIT
    // (also empties the surface's changed area), VM_HITTEST; the rest to DxDrawView.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;

    DxSurface* GetSurface() const { return m_pSurface; }

    DxSurface* m_pSurface = nullptr;  // may be null: nothing is drawn
    SpriteFrame m_Frame;
    int32_t m_bOwned = 0;  // when set the sprite releases its surface
    BlendRecord m_Blend;

private:
    // Adds to list where the sprite's dirty bits say: the changed part of the surface for a
    // content-only change, else the whole of at (the last or the next rectangle).
    void AddDirty(DirtyRectList* list, const RECT& at) const;
};

// A sprite over its own 32-bit surface part. Its Close is its Release: dropping the last
// reference deletes it; dropping another one takes it off the screen.
class DxSurfaceSprite32 : public DxSprite, public DxSurface32 {
public:
    // A width x height surface filled with black at opacity 0, shown whole, all changed.
    DxSurfaceSprite32(int32_t width, int32_t height);

    // Clears the owned flag. At a count of 1 or less: closed (detached and deleted), 0.
    // Otherwise detached from its parent and the new count returned.
    int Release() override;
    int Close() override { return Release(); }

    using DxSprite::GetBounds;
    using DxSurface::GetBounds;
};

}  // namespace DxDraw

// Releases the held message view, if any, through its reference count, and clears the
// holder (for unwinding out of a screen).
void ReleaseMessViewHolder(DxDraw::DxSurfaceSprite32** holder);
