// ssView and ssGroup.
#include "dxdraw/view.h"

#include <vector>

// Keeps a tree of views in which a group holds its children as a ring: m_pLastChild names the last
// child, whose m_pNext is the first. AddChild and RemoveChild maintain that ring, while updates,
// drawing and routed messages pass down it from group to child. Close detaches a view and then
// deletes it, so pointers to it are dead afterwards, and a group closes its children before it
// leaves its own parent.
void ssView::Detach() {
    OnMessage(VM_DETACH, 0, 0);
    Hide();
    ssGroup* parent = m_pParent;
    if (!parent) return;
    parent->RemoveChild(this);
    // RemoveChild leaves this view's m_pNext intact, so it still names the sibling that inherits
    // the focus; an only child points to itself and leaves none.
    if (parent->GetFocus() == this) parent->SetFocus(m_pNext != this ? m_pNext : nullptr);
    m_pParent = nullptr;
    m_pNext = nullptr;
}

int ssView::Close() {
    Detach();
    delete this;
    return 0;
}

int ssView::OnMessage(uint32_t msg, ViewParam p1, ViewParam) {
    if (msg == VM_COUNT && p1) ++*reinterpret_cast<int*>(p1);
    return 1;
}

intptr_t ssView::Dispatch(int route, uint32_t msg, ViewParam p1, ViewParam p2) {
    if (route >= ROUTE_SELF && route <= ROUTE_BROADCAST) return OnMessage(msg, p1, p2);
    // An OnMessage result of 0 means a match here; the default result of 1 never matches.
    if (route == ROUTE_FIND) return OnMessage(msg, p1, p2) == 0 ? reinterpret_cast<intptr_t>(this) : 0;
    return 1;
}

int ssView::Update() { return 0; }

void ssView::Draw(DrawContext*) {}

void ssView::SetFlags(uint16_t mask, int on) {
    if (on) m_nFlags |= mask;
    else m_nFlags &= static_cast<uint16_t>(~mask);
}

void ssView::Show() {
    if (!(m_nFlags & VF_VISIBLE)) SetFlags(VF_VISIBLE, 1);
}

void ssView::Hide() {
    if (m_nFlags & VF_VISIBLE) SetFlags(VF_VISIBLE, 0);
}

ssView* ssView::GetNextSibling() const {
    // The last child's m_pNext wraps to the first, so the end needs its own test.
    if (!m_pParent || m_pParent->GetLastChild() == this) return nullptr;
    return m_pNext;
}

ssView* ssView::GetPrevSibling() const {
    if (!m_pParent || m_pParent->GetFirstChild() == this) return nullptr;
    ssView* v = m_pParent->GetFirstChild();
    while (v && v->m_pNext != this) v = v->m_pNext;
    return v;
}

void ssGroup::Detach() {
    std::vector<ssView*> children;
    ForEachChild([&](ssView* child) { children.push_back(child); });
    // Closing changes the ring, so the hiding pass, last child first, runs over a copy and ends
    // before any child is deleted. Each Close then moves m_pLastChild back until it is null.
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->Hide();
    while (m_pLastChild) m_pLastChild->Close();
    m_pFocus = nullptr;
    ssView::Detach();
}

int ssGroup::OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) {
    if (msg == VM_COUNT && p1) {
        ++*reinterpret_cast<int*>(p1);
        ForEachChild([&](ssView* child) { child->OnMessage(msg, p1, p2); });
    }
    return 1;
}

intptr_t ssGroup::Dispatch(int route, uint32_t msg, ViewParam p1, ViewParam p2) {
    switch (route) {
    case ROUTE_SELF: return OnMessage(msg, p1, p2);
    case ROUTE_FOCUS: return m_pFocus ? m_pFocus->Dispatch(ROUTE_FOCUS, msg, p1, p2) : 1;
    // Descends through first children until a plain view answers; an empty group returns 1.
    case ROUTE_FIRSTCHILD: return m_pLastChild ? GetFirstChild()->Dispatch(ROUTE_FIRSTCHILD, msg, p1, p2) : 1;
    case ROUTE_BROADCAST:
        OnMessage(msg, p1, p2);
        ForEachChild([&](ssView* child) { child->Dispatch(ROUTE_BROADCAST, msg, p1, p2); });
        return 1;
    case ROUTE_FIND: {
        if (OnMessage(msg, p1, p2) == 0) return reinterpret_cast<intptr_t>(static_cast<ssView*>(this));
        intptr_t found = 0;
        ForEachChild([&](ssView* child) {
            // Once a child has matched, the remaining ones are not asked.
            if (!found) found = child->Dispatch(ROUTE_FIND, msg, p1, p2);
        });
        return found;
    }
    default: return 1;
    }
}

int ssGroup::Update() {
    ForEachChild([](ssView* child) { child->Update(); });
    return 0;
}

void ssGroup::Draw(DrawContext* context) {
    ForEachChild([context](ssView* child) { child->Draw(context); });
}

int ssGroup::AddChild(ssView* view) {
    view->m_pParent = this;
    if (m_pLastChild) {
        view->m_pNext = m_pLastChild->m_pNext;
        m_pLastChild->m_pNext = view;
    } else {
        view->m_pNext = view;
    }
    m_pLastChild = view;
    return view->OnMessage(VM_ATTACH, 0, 0);
}

// With A, B, C and C last, the search stops at B: B then points to A and becomes the last child. A
// view not in the ring changes nothing.
void ssGroup::RemoveChild(ssView* view) {
    if (!m_pLastChild || !view) return;
    ssView* prev = m_pLastChild;
    do {
        if (prev->m_pNext == view) {
            if (view->m_pNext == view) {
                m_pLastChild = nullptr;
            } else {
                prev->m_pNext = view->m_pNext;
                if (m_pLastChild == view) m_pLastChild = prev;
            }
            return;
        }
        prev = prev->m_pNext;
    } while (prev != m_pLastChild);
}

void ssGroup::SetFocus(ssView* view) {
    if (m_pFocus == view) return;
    if (m_pFocus) m_pFocus->SetFlags(VF_FOCUS, 0);
    if (view) view->SetFlags(VF_FOCUS, 1);
    m_pFocus = view;
}

void ReleaseViewHolder(ssView** holder) {
    if (!holder || !*holder) return;
    // The holder is emptied before Close, so code run by the detach finds null there, not a dying
    // view.
    ssView* view = *holder;
    *holder = nullptr;
    view->Close();
}
