// DxSprite and DxSurfaceSprite32.
#include "dxdraw/sprite.h"

#include <cstdlib>

#include "dxdraw/rect.h"
#include "dxdraw/screen.h"

namespace DxDraw {
namespace {

// The height is taken as its absolute value because a surface can carry a negative one. The origin
// stays (0, 0), so the surface's top-left corner lands on the sprite's position.
SpriteFrame WholeFrame(const DxSurface* surface) {
    const int32_t w = surface->GetWidth(), h = std::abs(surface->GetHeight());
    SpriteFrame f;
    f.width = static_cast<int16_t>(w);
    f.height = static_cast<int16_t>(h);
    f.source = RECT{0, 0, w, h};
    return f;
}

}  // namespace

DxSprite::DxSprite(DxSurface* surface, const SpriteFrame* frame, uint32_t blendFlags) : m_pSurface(surface) {
    if (frame) m_Frame = *frame;
    else if (surface) m_Frame = WholeFrame(surface);
    m_Blend.flags = blendFlags;
    m_Blend.level = 32;
    SetPosXY(0, 0);
}

DxSprite::~DxSprite() {
    if (m_bOwned && m_pSurface) m_pSurface->Release();
}

void DxSprite::SetSurface(DxSurface* surface) {
    // Passing the surface already held skips the release, so the pointer stored next is not
    // dropped by its own replacement.
    if (m_bOwned && m_pSurface && m_pSurface != surface) m_pSurface->Release();
    m_pSurface = surface;
    SetDirty(DIRTY_WHOLE);
    m_bOwned = 0;
}

int DxSprite::SetFrame(const SpriteFrame* frame) {
    if (frame) m_Frame = *frame;
    else if (m_pSurface) m_Frame = WholeFrame(m_pSurface);
    else return 0;
    return OnMessage(VM_SETDIRTY, DIRTY_WHOLE, 0);
}

void DxSprite::GetFrame(SpriteFrame* out) const {
    if (out) *out = m_Frame;
}

void DxSprite::GetDrawRect(DxScreenSurface*, RECT* out) {
    if (!IsVisible()) return;
    int16_t at[2];
    TransformPoint(m_pMatrix, m_fPos, at);
    // The origin is subtracted, so that point of the frame lands on the position. At (100, 50), a
    // 32 x 16 frame with origin (8, 4) covers (92, 46, 124, 62).
    const int32_t left = at[0] - m_Frame.originX, top = at[1] - m_Frame.originY;
    *out = RECT{left, top, left + m_Frame.width, top + m_Frame.height};
}

void DxSprite::Draw(DrawContext* context) {
    if (!IsVisible() || !m_pSurface || !context || !context->pTarget) return;
    // m_rcNext comes from the last VM_COLLECTDIRTY, so a moved sprite draws at its new place only
    // after a collection. Blt gets the uncut corner and takes r as the clip, which keeps the
    // source pixels aligned when the left or top is cut off.
    const RECT r = IntersectRect(m_rcNext, context->rcClip);
    if (IsRectEmpty(r)) return;
    context->pTarget->Blt(m_rcNext.left, m_rcNext.top, m_pSurface, &m_Frame.source, &r, &m_Blend);
}

void DxSprite::AddDirty(DirtyRectList* list, const RECT& at) const {
    // The test is for equality: with another dirty bit set as well, the whole rectangle is
    // reported.
    if (m_nDirty == DIRTY_CONTENT && m_pSurface) {
        // Only pixels changed: report just that part, moved to where the frame lies.
        const RECT& src = m_Frame.source;
        const RECT c = IntersectRect(m_pSurface->GetChangedRect(), src);
        if (IsRectEmpty(c)) return;
        // With source (32, 0, 64, 32), changed part (40, 8, 48, 16) and at starting at (100, 50),
        // this adds (108, 58, 116, 66).
        list->Add(RECT{at.left + c.left - src.left, at.top + c.top - src.top, at.left + c.right - src.left,
                       at.top + c.bottom - src.top});
        return;
    }
    list->Add(at);
}

int DxSprite::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    switch (msg) {
    case VM_COLLECTDIRTY: {
        DirtyRectList* list = reinterpret_cast<DirtyRectList*>(p2);
        if (m_pSurface && !IsRectEmpty(m_pSurface->GetChangedRect())) SetDirty(DIRTY_CONTENT);
        if (m_nDirty && !IsRectEmpty(m_rcLast)) AddDirty(list, m_rcLast);
        InheritTransform();
        // GetDrawRect leaves its output alone while the sprite is hidden, so the rectangle is
        // emptied first. A sprite just hidden then reports only its old place, which gets cleared.
        m_rcNext = RECT{};
        GetDrawRect(reinterpret_cast<DxScreenSurface*>(p1), &m_rcNext);
        if (m_nDirty && !IsRectEmpty(m_rcNext)) AddDirty(list, m_rcNext);
        return 1;
    }
    case VM_COMMIT:
        m_rcLast = m_rcNext;
        m_nDirty = 0;
        // The changed area is emptied here and not while collecting, because both AddDirty calls
        // of a collection read it.
        if (m_pSurface) m_pSurface->ClearChangedRect();
        return 1;
    case VM_HITTEST: {
        if (!IsVisible() || !m_pSurface || !p1 || !p2) return 0;
        const POINT* pt = reinterpret_cast<const POINT*>(p1);
        const RECT& r = m_rcNext;
        if (pt->x < r.left || pt->x >= r.right || pt->y < r.top || pt->y >= r.bottom) return 0;
        *reinterpret_cast<ssView**>(p2) = this;
        return 1;
    }
    default: return DxDrawView::OnMessage(msg, p1, p2);
    }
}

// The sprite base is constructed before the surface base, so it starts with a null surface and the
// pointer to this object's own surface part is set in the body. WholeFrame has to follow Create,
// whose size it reads.
DxSurfaceSprite32::DxSurfaceSprite32(int32_t width, int32_t height) : DxSprite(nullptr, nullptr, 0) {
    DxSurface32::Create(width, height);
    Fill(nullptr, 0, 0);
    m_pSurface = static_cast<DxSurface32*>(this);
    m_Frame = WholeFrame(m_pSurface);
    AddChangedRect(nullptr);
}

int DxSurfaceSprite32::Release() {
    // The surface is this object itself; with the flag set, the sprite's destructor would call
    // Release on an object already being destroyed.
    m_bOwned = 0;
    if (m_nRefCount <= 1) {
        // The base Close is named explicitly because this class's Close calls Release and would
        // recurse without end.
        ssView::Close();
        return 0;
    }
    Detach();
    return --m_nRefCount;
}

}  // namespace DxDraw

void ReleaseMessViewHolder(DxDraw::DxSurfaceSprite32** holder) {
    if (!holder || !*holder) return;
    // The pointer is copied and the holder cleared before the release, so the holder never points
    // at a deleted view.
    DxDraw::DxSurfaceSprite32* view = *holder;
    *holder = nullptr;
    view->Release();
}
