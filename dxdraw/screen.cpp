// The screen view: the dirty list, the redraw of the changed rectangles into the back
// surface, the copy to the window and the frame skip.
#include "dxdraw/screen.h"

#include "dxdraw/rect.h"
#include "dxdraw/surface.h"
#include "platform/present.h"

DirtyRectList::DirtyRectList() : pRects(new RECT[kCapacity]()) {}

void DirtyRectList::Add(const RECT& rect) {
    if (nMode == 0) {
        pRects[0] = DxDraw::UnionRect(pRects[0], rect);
        nCount = 1;
        return;
    }
    if (nCount < nCapacity) pRects[nCount++] = rect;
}

void DirtyRectList::Clear(int32_t mode) {
    nMode = mode;
    nCount = 0;
    pRects[0] = RECT{};
}

namespace DxDraw {

DxScreenSurface::DxScreenSurface() {
    SetPosXY(0, 0);  // which also sends VM_SETDIRTY (DIRTY_MOVED) to itself
    m_pDirtyList = std::make_unique<DirtyRectList>();
}

DxScreenSurface::~DxScreenSurface() {
    if (m_pBackSurface) m_pBackSurface->Release();
}

int DxScreenSurface::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    switch (msg) {
    case VM_ADDDIRTYRECT:
        if (m_pDirtyList && p1) m_pDirtyList->Add(*reinterpret_cast<const RECT*>(p1));
        return 1;
    case VM_PAINT:
        // The window lost part of its picture: show it again now. The list keeps the
        // rectangle, so the next drawn frame redraws it once more with everything else.
        if (m_pDirtyList && p1) {
            m_pDirtyList->Add(*reinterpret_cast<const RECT*>(p1));
            Redraw(reinterpret_cast<platform::IPresentTarget*>(p2), 0, nullptr, 1);
        }
        return 1;
    default: return DxDrawGroup::OnMessage(msg, p1, p2);
    }
}

void DxScreenSurface::Redraw(platform::IPresentTarget* window, int full, DrawContext* context, int copyToWindow) {
    DxSurface* back = m_pBackSurface;
    if (!back || !back->GetBits()) return;
    DrawContext local;
    if (!context) {
        local.pTarget = back;
        context = &local;
    }
    if (full) {
        m_pDirtyList->Clear(m_pDirtyList->nMode);
        m_pDirtyList->Add(m_rcScreen);
    }
    OnMessage(VM_COLLECTDIRTY, reinterpret_cast<ViewParam>(this), reinterpret_cast<ViewParam>(m_pDirtyList.get()));

    back->GetDC();
    const DirtyRectList& list = *m_pDirtyList;
    for (int32_t i = 0; i < list.nCount; ++i) {
        const RECT r = IntersectRect(list.pRects[i], m_rcScreen);
        if (IsRectEmpty(r)) continue;
        context->rcClip = r;
        back->Fill(&r, 0, 0);
        DrawGroup::Draw(context);
        if (copyToWindow && window)
            window->CopyRect(back->PixelAddress(0, 0), back->GetPitch(), back->GetWidth(), back->GetHeight(), r);
    }
    back->ReleaseDC();
}

DxScreenSurface32::~DxScreenSurface32() {
    if (m_pBackSurface && m_bHoldsDC) m_pBackSurface->ReleaseDC();
}

int DxScreenSurface32::CreateBackSurface(int32_t width, int32_t height) {
    if (m_pBackSurface) {
        if (m_bHoldsDC) m_pBackSurface->ReleaseDC();
        m_pBackSurface->Release();
    }
    m_pBackSurface = CreateSurface(32);
    m_pBackSurface->Create(width, height);
    // Held for the screen's life, so the drawing code's GetDC and ReleaseDC pairs never
    // make and free a context each frame.
    m_bHoldsDC = m_pBackSurface->GetDC() != nullptr;
    m_rcScreen = RECT{0, 0, width, height};
    return 0;
}

DxSurface* DxScreenSurface32::Snapshot() {
    return m_pBackSurface ? m_pBackSurface->Duplicate(DUP_COPY, nullptr) : nullptr;
}

int DxScreenSurface32::Present(DrawContext* context) {
    if (m_nSkipCounter <= 0) {
        DrawContext copy;
        if (context) copy = *context;
        copy.pTarget = m_pBackSurface;
        Redraw(copy.pWindow, 0, &copy, copy.nGdiPresent);
        OnMessage(VM_COMMIT, 0, 0);
        m_pDirtyList->Clear(m_nDirtyMode);
        m_nSkipCounter = m_nSkipReload > 0 ? m_nSkipReload : 0;
    } else {
        --m_nSkipCounter;
    }
    return m_nSkipCounter;
}

}  // namespace DxDraw
