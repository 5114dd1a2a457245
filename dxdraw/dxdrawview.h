// Display views: the transform views with what the screen's dirty rectangles need. A
// DxDrawView remembers where it was last drawn, where it will be drawn next and why it must
// be redrawn; a DxDrawGroup passes the dirty-rectangle messages down under its transform.
// The sprites (sprite.h) and the screen (screen.h) are built on them.
#pragma once

#include <cstdint>

#include "dxdraw/drawview.h"
#include "platform/types.h"

struct DirtyRectList;

namespace DxDraw {

class DxScreenSurface;

// Dirty bits: why a display view must be redrawn.
enum : uint32_t {
    DIRTY_MOVED = 1,
    DIRTY_CONTENT = 8,  // only its surface's pixels changed (sprites)
    DIRTY_WHOLE = 16,   // attached, shown, hidden, or its picture or frame changed
};

class DxDrawView : public DrawView {
public:
    // Clean, never drawn.
    explicit DxDrawView(uint32_t userWord = 0) : DrawView(userWord) {}

    // Each moves the view and sets DIRTY_MOVED.
    void SetPos(const POINT* pt) override;
    void SetPosXY(int x, int y) override;
    void SetPosF(float x, float y) override;

    // The position truncated to integers, as the empty rectangle {x, y, x, y}.
    virtual void GetPosRect(RECT* out);
    // Where the view will be drawn under the current transforms; a plain display view
    // draws nothing and leaves out as it is.
    virtual void GetDrawRect(DxScreenSurface* screen, RECT* out);
    // ORs bits into the dirty bits.
    virtual void SetDirty(uint32_t bits);

    // VM_ATTACH, VM_DETACH (the last rectangle goes to the parent for redrawing),
    // VM_COLLECTDIRTY, VM_COMMIT and VM_SETDIRTY; the rest to DrawView.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;
    // A change of VF_VISIBLE alone (Show, Hide) makes the view dirty.
    void SetFlags(uint16_t mask, int on) override;

    uint32_t GetDirty() const { return m_nDirty; }
    const RECT& GetLastRect() const { return m_rcLast; }
    const RECT& GetNextRect() const { return m_rcNext; }

    uint32_t m_nDirty = 0;
    RECT m_rcLast{};  // where it was drawn at the last committed frame
    RECT m_rcNext{};  // where it will be drawn, from the last dirty-rectangle walk
};

class DxDrawGroup : public DrawGroup {
public:
    DxDrawGroup() = default;

    // Moving a group dirties its children (DIRTY_MOVED), not itself.
    void SetPos(const POINT* pt) override;
    void SetPosXY(int x, int y) override;
    void SetPosF(float x, float y) override;

    // VM_COLLECTDIRTY under the group's transform (its visibility is not tested), VM_COMMIT
    // and VM_SETDIRTY to every child, VM_ADDDIRTYRECT to the parent; the rest to DrawGroup.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;
    // A change of VF_VISIBLE alone dirties every child with DIRTY_WHOLE.
    void SetFlags(uint16_t mask, int on) override;

protected:
    // Every child's OnMessage, first to last.
    void SendToChildren(uint32_t msg, ViewParam p1, ViewParam p2);
};

}  // namespace DxDraw
