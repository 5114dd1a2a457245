// The view tree: ssView, the node every on-screen object derives from (virtually, so a
// view that is also a group has one ssView part), and ssGroup, a node with children in
// a ring. Views talk through numbered messages; groups route them to their children.
#pragma once

#include <cstdint>

struct DrawContext;

// Message parameters are pointer-sized.
using ViewParam = intptr_t;

// View flags (16-bit); bits other than these are free for derived classes.
enum : uint16_t {
    VF_VISIBLE = 1,
    VF_FOCUS = 4,
};

// View messages.
enum : uint32_t {
    VM_COUNT = 0,              // p1 int*: every view adds 1 (the subtree's size)
    VM_ATTACH = 1,             // sent by AddChild to the new child
    VM_DETACH = 2,             // sent by Detach to the view itself, first
    VM_CALLBACK = 0x4001,      // transform views call their callback
    VM_GETTRANSFORM = 0x4002,  // p1 Matrix**, p2 TransformSum*: a group copies out its own
    VM_BUILDMATRIX = 0x4003,   // p1 Matrix*, p2 TransformSum*: parents first, then own
    VM_HITTEST = 0x4004,       // p1 POINT*, p2 view** out
    VM_COLLECTDIRTY = 0x4065,  // p1 screen, p2 DirtyRectList*
    VM_COMMIT = 0x4066,        // the new rectangle becomes the drawn one
    VM_SETDIRTY = 0x4067,      // p1 dirty bits
    VM_ADDDIRTYRECT = 0x4068,  // p1 RECT*: a detaching view's last rectangle
    VM_PAINT = 0x4069,         // p1 RECT*, p2 platform::IPresentTarget*: repaint that rectangle
};

// Dispatch routes.
enum : int {
    ROUTE_SELF = 0,
    ROUTE_FOCUS = 1,
    ROUTE_FIRSTCHILD = 2,
    ROUTE_BROADCAST = 3,
    ROUTE_FIND = 4,
};

class ssGroup;

class ssView {
public:
    ssView() = default;
    // Views are always detached (Close) before they are deleted; the destructor never
    // unlinks.
    virtual ~ssView() = default;
    ssView(const ssView&) = delete;
    ssView& operator=(const ssView&) = delete;

    // Sends VM_DETACH to itself, hides, leaves the parent (passing the focus on to the
    // next sibling) and clears parent and next. The view stays alive.
    virtual void Detach();
    // Detach, then delete; returns 0.
    virtual int Close();
    // VM_COUNT adds 1 to *(int*)p1; every message returns 1.
    virtual int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2);
    // Routes 0-3: OnMessage's result; ROUTE_FIND: this view (as an integer) when
    // OnMessage returns 0, else 0; other routes 1.
    virtual intptr_t Dispatch(int route, uint32_t msg, ViewParam p1, ViewParam p2);
    virtual int Update();
    virtual void Draw(DrawContext* context);
    // On non-zero ORs the mask into the flags, else clears it.
    virtual void SetFlags(uint16_t mask, int on);
    // Through SetFlags, and only when the visibility changes.
    virtual void Show();
    virtual void Hide();

    // Null when this is the parent's last child.
    ssView* GetNextSibling() const;
    // Null for the first child.
    ssView* GetPrevSibling() const;
    ssGroup* GetParent() const { return m_pParent; }
    uint16_t GetFlags() const { return m_nFlags; }
    bool IsVisible() const { return (m_nFlags & VF_VISIBLE) != 0; }

    ssGroup* m_pParent = nullptr;
    ssView* m_pNext = nullptr;  // next sibling in the parent's ring
    uint16_t m_nFlags = VF_VISIBLE;
};

class ssGroup : public virtual ssView {
public:
    ssGroup() = default;

    // Hides and closes every child (last to first), clears the focus, then detaches
    // itself: closing a group closes its subtree, children before parents.
    void Detach() override;
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override;
    intptr_t Dispatch(int route, uint32_t msg, ViewParam p1, ViewParam p2) override;
    // Every child from first to last; a child may close itself meanwhile.
    int Update() override;
    void Draw(DrawContext* context) override;

    // Links a detached view on top of the others and sends it VM_ATTACH; returns that
    // message's result.
    int AddChild(ssView* view);
    // Unlinks a child from the ring (its own parent and next are left to Detach).
    void RemoveChild(ssView* view);
    // Moves the focus (and VF_FOCUS) to view, or to nobody.
    void SetFocus(ssView* view);

    ssView* GetFirstChild() const { return m_pLastChild ? m_pLastChild->m_pNext : nullptr; }
    ssView* GetLastChild() const { return m_pLastChild; }
    ssView* GetFocus() const { return m_pFocus; }

    ssView* m_pLastChild = nullptr;
    ssView* m_pFocus = nullptr;

protected:
    // Calls fn on every child from first to last, looking up the next child before the
    // current one runs and stopping after the child that was last when the walk began.
    template <class Fn>
    void ForEachChild(Fn fn);
};

template <class Fn>
void ssGroup::ForEachChild(Fn fn) {
    ssView* last = m_pLastChild;
    if (!last) return;
    ssView* child = last->m_pNext;
    for (;;) {
        ssView* next = child->m_pNext;
        bool wasLast = child == last;
        fn(child);
        if (wasLast || !next) return;
        child = next;
    }
}

// Closes the held view, if any, and clears the holder (for unwinding out of a screen).
void ReleaseViewHolder(ssView** holder);

// Owns one view and closes it (ssView::Close: detached and deleted, or the reference of a
// counted sprite released) when the holder goes, however the scope is left: screens leave
// by ScriptException from inside their waits.
template <class V>
class ViewHolder {
public:
    ViewHolder() = default;
    explicit ViewHolder(V* view) : m_p(view) {}
    ~ViewHolder() { Reset(); }
    ViewHolder(const ViewHolder&) = delete;
    ViewHolder& operator=(const ViewHolder&) = delete;
    ViewHolder(ViewHolder&& other) noexcept : m_p(other.Forget()) {}
    ViewHolder& operator=(ViewHolder&& other) noexcept {
        Reset(other.Forget());
        return *this;
    }

    V* Get() const { return m_p; }
    V* operator->() const { return m_p; }
    V& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Gives up the view without closing it (it now belongs to whoever takes it).
    V* Forget() {
        V* view = m_p;
        m_p = nullptr;
        return view;
    }
    // Closes the held view and takes view.
    void Reset(V* view = nullptr) {
        V* old = m_p;
        m_p = view;
        if (old) old->Close();
    }

private:
    V* m_p = nullptr;
};
