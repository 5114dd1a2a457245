// DxDrawView and DxDrawGroup: dirty bits, the last and next rectangles and the walk of the
// dirty-rectangle messages through the tree.
#include "dxdraw/dxdrawview.h"

#include "dxdraw/rect.h"
#include "dxdraw/screen.h"

namespace DxDraw {
namespace {

// Tracks which screen areas must be repainted when views move, change or go away. Setters merely
// gather bits in m_nDirty; a later VM_COLLECTDIRTY adds the old and new rectangles to the
// DirtyRectList carried in p2, with the surface in p1. VM_COMMIT has to follow, since it turns
// m_rcNext into m_rcLast and clears the bits. Groups relay these messages down to their children,
// and a detached view's rectangle up.
DirtyRectList* ListOf(ViewParam p) { return reinterpret_cast<DirtyRectList*>(p); }

}  // namespace

void DxDrawView::SetPos(const POINT* pt) { SetPosF(static_cast<float>(pt->x), static_cast<float>(pt->y)); }

void DxDrawView::SetPosXY(int x, int y) {
    DrawView::SetPosXY(x, y);
    SetDirty(DIRTY_MOVED);
}

void DxDrawView::SetPosF(float x, float y) {
    DrawView::SetPosF(x, y);
    SetDirty(DIRTY_MOVED);
}

void DxDrawView::GetPosRect(RECT* out) {
    const int32_t x = TruncateToInt(m_fPos[0]), y = TruncateToInt(m_fPos[1]);
    *out = RECT{x, y, x, y};
}

void DxDrawView::GetDrawRect(DxScreenSurface*, RECT*) {}

void DxDrawView::SetDirty(uint32_t bits) { m_nDirty |= bits; }

int DxDrawView::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    switch (msg) {
    case VM_ATTACH: SetDirty(DIRTY_WHOLE); return 1;
    case VM_DETACH:
        if (!IsRectEmpty(m_rcLast) && m_pParent)
            m_pParent->OnMessage(VM_ADDDIRTYRECT, reinterpret_cast<ViewParam>(&m_rcLast), 0);
        return 1;
    case VM_COLLECTDIRTY:
        // The old place and the new one both need repainting: a view moved from {0, 0, 10, 10} to
        // {50, 0, 60, 10} adds both rectangles.
        if (m_nDirty && !IsRectEmpty(m_rcLast)) ListOf(p2)->Add(m_rcLast);
        InheritTransform();
        // Cleared first because a GetDrawRect that draws nothing leaves the rectangle as it is,
        // and a stale one would be added again. Clean views recompute it too, as VM_COMMIT copies
        // it regardless of the dirty bits.
        m_rcNext = RECT{};
        GetDrawRect(reinterpret_cast<DxScreenSurface*>(p1), &m_rcNext);
        if (m_nDirty && !IsRectEmpty(m_rcNext)) ListOf(p2)->Add(m_rcNext);
        return 1;
    case VM_COMMIT:
        m_rcLast = m_rcNext;
        m_nDirty = 0;
        return 1;
    case VM_SETDIRTY: SetDirty(static_cast<uint32_t>(p1)); return 1;
    default: return DrawView::OnMessage(msg, p1, p2);
    }
}

void DxDrawView::SetFlags(uint16_t mask, int on) {
    ssView::SetFlags(mask, on);
    if (mask == VF_VISIBLE) SetDirty(DIRTY_WHOLE);
}

void DxDrawGroup::SetPos(const POINT* pt) { SetPosF(static_cast<float>(pt->x), static_cast<float>(pt->y)); }

void DxDrawGroup::SetPosXY(int x, int y) {
    DrawView::SetPosXY(x, y);
    // Sent as a message so that nested groups pass it on until it reaches the views.
    OnMessage(VM_SETDIRTY, DIRTY_MOVED, 0);
}

void DxDrawGroup::SetPosF(float x, float y) {
    DrawView::SetPosF(x, y);
    OnMessage(VM_SETDIRTY, DIRTY_MOVED, 0);
}

void DxDrawGroup::SendToChildren(uint32_t msg, ViewParam p1, ViewParam p2) {
    ForEachChild([&](ssView* child) { child->OnMessage(msg, p1, p2); });
}

int DxDrawGroup::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    switch (msg) {
    case VM_COLLECTDIRTY:
        // The children's rectangles are computed under the same transforms as their drawing.
        InheritTransform();
        AccumulateTransform(&m_Sum);
        // Without the matching pop, siblings visited later would be measured under this group's
        // transform too.
        PushMatrix(m_pMatrix);
        ApplyTransform(m_pMatrix);
        SendToChildren(msg, p1, p2);
        PopMatrix(m_pMatrix);
        return 1;
    case VM_COMMIT:
    case VM_SETDIRTY: SendToChildren(msg, p1, p2); return 1;
    case VM_ADDDIRTYRECT:
        if (m_pParent) m_pParent->OnMessage(msg, p1, p2);
        return 1;
    default: return DrawGroup::OnMessage(msg, p1, p2);
    }
}

void DxDrawGroup::SetFlags(uint16_t mask, int on) {
    ssView::SetFlags(mask, on);
    if (mask == VF_VISIBLE) OnMessage(VM_SETDIRTY, DIRTY_WHOLE, 0);
}

}  // namespace DxDraw
