// The screen: one 32-bit back surface of the window's size below the root group. Each
// drawn frame it collects the rectangles that changed, clears them, draws the view tree
// into them and copies them to the window; DrawContext is what every Draw receives.
#pragma once

#include <cstdint>
#include <memory>

#include "dxdraw/dxdrawview.h"
#include "platform/types.h"

namespace platform {
class IPresentTarget;
}

class Display;

namespace DxDraw {
class DxSurface;
}

// The record handed to every Draw. The frame step fills the display part and the window;
// the screen fills the target and the clip.
struct DrawContext {
    void* pBackBuffer = nullptr;                  // the display's own back buffer; never drawn into
    Display* pDisplay = nullptr;                  // not read by the views
    DxDraw::DxSurface* pTarget = nullptr;         // what the views draw into
    platform::IPresentTarget* pWindow = nullptr;  // the window the screen copies to; may be null
    RECT rcClip{};                                // the part of the target being redrawn
    // The display's present flag: when 0 the screen draws but copies nothing to the window.
    int32_t nGdiPresent = 1;
};

// The rectangles to redraw. Mode 0 (the screen's) keeps one rectangle, the union of all
// added since the list was emptied; any other mode keeps them apart, up to the capacity.
struct DirtyRectList {
    static constexpr int32_t kCapacity = 500;

    DirtyRectList();
    // Mode 0: unites rect into the single rectangle (count 1). Other modes: appends it
    // while the count is below the capacity, else ignores it.
    void Add(const RECT& rect);
    // Count 0, first rectangle empty, the given mode.
    void Clear(int32_t mode);

    int32_t nCapacity = kCapacity;
    int32_t nCount = 0;
    std::unique_ptr<RECT[]> pRects;
    int32_t nMode = 0;
};

namespace DxDraw {

class DxScreenSurface : public DxDrawGroup {
public:
    // No cursor sprite of its own (the window shows the system cursor); at (0, 0), dirty,
    // an empty dirty list of mode 0, no frame skipping and no back surface yet.
    DxScreenSurface();
    // Releases the back surface.
    ~DxScreenSurface() override;

    // Makes the back surface (width x height) and the screen rectangle; 0 on success.
    virtual int CreateBackSurface(int32_t width, int32_t height) = 0;
    // A new surface with a copy of the whole back surface (the caller's one reference);
    // null without a back surface.
    virtual DxSurface* Snapshot() = 0;

    // VM_ADDDIRTYRECT (p1 RECT*) into the dirty list; VM_PAINT (p1 RECT*, p2
    // platform::IPresentTarget*) redraws that rectangle into the window at once, without
    // emptying the list or committing; the rest to DxDrawGroup.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;

    // Collects the dirty rectangles (the whole screen with full), then for each, clipped to
    // the screen: clears it to black at opacity 0, draws the tree into it and, with
    // copyToWindow and a window, copies it there. Nothing without a back surface.
    void Redraw(platform::IPresentTarget* window, int full, DrawContext* context, int copyToWindow);

    DxSurface* GetBackSurface() const { return m_pBackSurface; }
    const RECT& GetScreenRect() const { return m_rcScreen; }
    const DirtyRectList& GetDirtyList() const { return *m_pDirtyList; }

    std::unique_ptr<DirtyRectList> m_pDirtyList;
    int32_t m_nDirtyMode = 0;
    int32_t m_nSkipReload = 0;            // frames skipped after each drawn frame (the frame step sets it)
    int32_t m_nSkipCounter = 0;           // frames left to skip
    DxSurface* m_pBackSurface = nullptr;  // one reference, the screen's
    RECT m_rcScreen{};
};

class DxScreenSurface32 : public DxScreenSurface {
public:
    DxScreenSurface32() = default;
    ~DxScreenSurface32() override;

    // A 32-bit back surface whose drawing context is held for the screen's whole life.
    int CreateBackSurface(int32_t width, int32_t height) override;
    DxSurface* Snapshot() override;

    // When no frame is left to skip: redraws the dirty rectangles into the back surface,
    // copies them to the window (when the context's present flag is set), commits every
    // view's next rectangle, empties the dirty list and reloads the skip counter; else
    // counts it down. Returns the skip counter after the call: with reload
    // N the frames go N (drawn), N - 1, ..., 0, N (drawn), ...
    int Present(DrawContext* context);
    // The screen's Draw is its Present.
    void Draw(DrawContext* context) override { Present(context); }

private:
    bool m_bHoldsDC = false;  // the back surface's context, taken by CreateBackSurface
};

}  // namespace DxDraw
