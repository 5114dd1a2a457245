// Intrusive doubly linked lists whose members know their group, singly linked chains,
// and the typed templates over them. Used by the script engine for its command nodes,
// judge tables and file history. A group owns its members; no locks.
#pragma once

#include <cstdint>

class ListGroup;
class DoubleListGroup;

// A list member. Destroying it removes it from its group first.
class ListNode {
public:
    ListNode() = default;
    virtual ~ListNode();
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    ListNode* m_pPrev = nullptr;
    ListNode* m_pNext = nullptr;
    ListGroup* m_pGroup = nullptr;
};

// A group of ListNodes; itself a node, so groups nest. Destroying it deletes every
// member, then leaves its own group.
class ListGroup : public ListNode {
public:
    ListGroup() = default;
    ~ListGroup() override;

    // Inserts a chain of nodes (linked by m_pNext) before a member, or at the end when
    // before is null. A null chain inserts nothing.
    void Insert(ListNode* before, ListNode* chain);
    // Unlinks a member of this group and returns it; null (and nothing changed) when the
    // node is null or belongs to another group.
    ListNode* Remove(ListNode* node);
    // The member at index: 0 the head counting forward, -1 the tail counting backward;
    // null outside the list.
    ListNode* At(int index) const;

    ListNode* m_pHead = nullptr;
    ListNode* m_pTail = nullptr;
    uint32_t m_nCount = 0;
};

// The second pair, of the same shape; the script engine's command list.
class DoubleListNode {
public:
    DoubleListNode() = default;
    virtual ~DoubleListNode();
    DoubleListNode(const DoubleListNode&) = delete;
    DoubleListNode& operator=(const DoubleListNode&) = delete;

    DoubleListNode* m_pPrev = nullptr;
    DoubleListNode* m_pNext = nullptr;
    DoubleListGroup* m_pGroup = nullptr;
};

class DoubleListGroup : public DoubleListNode {
public:
    DoubleListGroup() = default;
    ~DoubleListGroup() override;

    void Insert(DoubleListNode* before, DoubleListNode* chain);
    DoubleListNode* Remove(DoubleListNode* node);

    DoubleListNode* m_pHead = nullptr;
    DoubleListNode* m_pTail = nullptr;
    uint32_t m_nCount = 0;
};

// Typed views: they add types and nothing else.
template <class TNode, class TGroup>
class CListNode : public ListNode {
public:
    TNode* GetPrev() const { return static_cast<TNode*>(m_pPrev); }
    TNode* GetNext() const { return static_cast<TNode*>(m_pNext); }
    TGroup* GetGroup() const { return static_cast<TGroup*>(m_pGroup); }
};

template <class TGroup, class TNode, class TBase = ListGroup>
class CListGroup : public TBase {
public:
    TNode* GetHead() const { return static_cast<TNode*>(this->m_pHead); }
    TNode* GetTail() const { return static_cast<TNode*>(this->m_pTail); }
    TNode* At(int index) const { return static_cast<TNode*>(TBase::At(index)); }
};

template <class TNode, class TGroup>
class CDoubleListNode : public DoubleListNode {
public:
    TNode* GetPrev() const { return static_cast<TNode*>(m_pPrev); }
    TNode* GetNext() const { return static_cast<TNode*>(m_pNext); }
    TGroup* GetGroup() const { return static_cast<TGroup*>(m_pGroup); }
};

template <class TGroup, class TNode>
class CDoubleListGroup : public DoubleListGroup {
public:
    TNode* GetHead() const { return static_cast<TNode*>(m_pHead); }
    TNode* GetTail() const { return static_cast<TNode*>(m_pTail); }
};

// Chains: records whose first field is m_pNext, the next record or null.
// Appends a record (or a chain starting with it) and returns the chain's head.
template <class T>
T* AppendToChain(T* head, T* record) {
    if (!head) return record;
    T* last = head;
    while (last->m_pNext) last = last->m_pNext;
    last->m_pNext = record;
    return head;
}

// The record n steps behind the head, or null when the chain ends first.
template <class T>
T* ChainAt(T* head, int n) {
    if (n < 0) return nullptr;
    for (; head && n > 0; --n) head = head->m_pNext;
    return head;
}
