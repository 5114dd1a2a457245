// Both list pairs share one implementation of the linking.
#include "lib/list.h"

namespace {

// Puts a chain, linked by m_pNext and ended by null, in front of before, or at the tail when
// before is null. The nodes must not be in a group yet, as their old links and count are not
// mended. Inserting X-Y before C in A-C gives A-X-Y-C.
template <class Node, class Group>
void InsertChain(Group& group, Node* before, Node* chain) {
    if (!chain) return;
    Node* last = chain;
    // One pass sets the owner, the count and the back links, so the chain needs only its forward
    // links, and finds the last node.
    for (Node* n = chain;; n = n->m_pNext) {
        n->m_pGroup = &group;
        ++group.m_nCount;
        last = n;
        if (!n->m_pNext) break;
        n->m_pNext->m_pPrev = n;
    }
    if (!before) {
        chain->m_pPrev = group.m_pTail;
        if (group.m_pTail) group.m_pTail->m_pNext = chain;
        else group.m_pHead = chain;
        group.m_pTail = last;
        return;
    }
    chain->m_pPrev = before->m_pPrev;
    last->m_pNext = before;
    if (before->m_pPrev) before->m_pPrev->m_pNext = chain;
    else group.m_pHead = chain;
    before->m_pPrev = last;
}

template <class Node, class Group>
Node* Unlink(Group& group, Node* node) {
    // A node of another group, or of none, is left untouched.
    if (group.m_nCount == 0 || !node || node->m_pGroup != &group) return nullptr;
    if (node->m_pPrev) node->m_pPrev->m_pNext = node->m_pNext;
    else group.m_pHead = node->m_pNext;
    if (node->m_pNext) node->m_pNext->m_pPrev = node->m_pPrev;
    else group.m_pTail = node->m_pPrev;
    node->m_pPrev = node->m_pNext = nullptr;
    // Clearing the owner keeps the node's destructor from removing it again.
    node->m_pGroup = nullptr;
    --group.m_nCount;
    return node;
}

// Each delete runs the node's destructor, which unlinks it and moves m_pHead on; the loop relies
// on that to end. Members must therefore come from new.
template <class Group>
void DeleteMembers(Group& group) {
    while (group.m_nCount > 0 && group.m_pHead) delete group.m_pHead;
}

}  // namespace

ListNode::~ListNode() {
    if (m_pGroup) m_pGroup->Remove(this);
}

ListGroup::~ListGroup() { DeleteMembers(*this); }

void ListGroup::Insert(ListNode* before, ListNode* chain) { InsertChain(*this, before, chain); }

ListNode* ListGroup::Remove(ListNode* node) { return Unlink(*this, node); }

ListNode* ListGroup::At(int index) const {
    int count = static_cast<int>(m_nCount);
    if (index >= 0) {
        if (index >= count) return nullptr;
        // Walks from the nearer end: of 10 nodes, index 8 becomes -2, one step back from the tail.
        if (index > count / 2) return At(index - count);
        ListNode* n = m_pHead;
        while (index-- > 0) n = n->m_pNext;
        return n;
    }
    int fromTail = ~index;  // -1 is the tail, -2 the one before it
    if (fromTail >= count) return nullptr;
    // The reverse switch: of 10 nodes, -9 becomes index 1. A switched index falls in the near
    // half, so it never switches back.
    if (fromTail > count / 2) return At(count - 1 - fromTail);
    ListNode* n = m_pTail;
    while (fromTail-- > 0) n = n->m_pPrev;
    return n;
}

DoubleListNode::~DoubleListNode() {
    if (m_pGroup) m_pGroup->Remove(this);
}

DoubleListGroup::~DoubleListGroup() { DeleteMembers(*this); }

void DoubleListGroup::Insert(DoubleListNode* before, DoubleListNode* chain) { InsertChain(*this, before, chain); }

DoubleListNode* DoubleListGroup::Remove(DoubleListNode* node) { return Unlink(*this, node); }
