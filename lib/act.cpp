// The task tree over one static pool; no allocation after start-up.
#include "lib/act.h"

#include "lib/error.h"

namespace {

ACT g_actPool[ACT_NODE_COUNT];
ACT* g_pActFree = nullptr;
ACT* g_pActLevel[ACT_LEVEL_COUNT];

// All fields but the pool's serial count back to 0.
void ClearNode(ACT* node) {
    uint32_t serial = node->m_nSerial;
    *node = ACT{};
    node->m_nSerial = serial;
}

void PushFree(ACT* node) {
    ClearNode(node);
    node->m_pNext = g_pActFree;
    g_pActFree = node;
}

ACT* TakeFree() {
    ACT* node = g_pActFree;
    if (!node) return nullptr;
    g_pActFree = node->m_pNext;
    ClearNode(node);
    node->m_nFlags = ACT_FLAG_RUN;
    node->m_nInUse = 1;
    ++node->m_nSerial;
    return node;
}

int Send(ACT* node, unsigned message, ACT* other, void* parameter) {
    return node->m_pfnCallback ? node->m_pfnCallback(node, message, other, parameter) : 0;
}

// The member of the ring whose next is child, or null when child is not in the ring.
// Bounded by the pool size, so a damaged ring cannot hold the walk.
ACT* FindPredecessor(ACT* parent, ACT* child) {
    ACT* last = parent->m_pLastChild;
    if (!last) return nullptr;
    ACT* member = last;
    for (int i = 0; i < ACT_NODE_COUNT; ++i) {
        if (member->m_pNext == child) return member;
        member = member->m_pNext;
        if (!member || member == last) break;
    }
    return nullptr;
}

}  // namespace

void InitACT() {
    for (int i = 0; i < ACT_NODE_COUNT; ++i) {
        g_actPool[i] = ACT{};
        g_actPool[i].m_pNext = i + 1 < ACT_NODE_COUNT ? &g_actPool[i + 1] : nullptr;
    }
    g_pActFree = &g_actPool[0];
    for (int level = 0; level < ACT_LEVEL_COUNT; ++level) g_pActLevel[level] = MakeACT(nullptr, nullptr);
}

ACT* MakeACT(ACTCallback callback, void* data) {
    ACT* node = TakeFree();
    if (!node)
        throw ExceptionHandle().SetSource(u"act", 224).Format(kErrorTypeError, nullptr, u"MakeACT: Empty Memory!!");
    node->m_pfnCallback = callback;
    node->m_pData = data;
    Send(node, ACTM_CREATE, nullptr, nullptr);
    return node;
}

void AttachACT(int level, ACT* node) {
    if (level < 0 || level >= ACT_LEVEL_COUNT || !node || !g_pActLevel[level]) return;
    ACT* root = g_pActLevel[level];
    if (root->m_pLastChild) {
        node->m_pNext = root->m_pLastChild->m_pNext;
        root->m_pLastChild->m_pNext = node;
    } else {
        node->m_pNext = node;
    }
    root->m_pLastChild = node;
    node->m_pParent = root;
    Send(node, ACTM_ATTACH, nullptr, nullptr);
}

int RunACT(ACT* node) {
    if (!node) return 0;
    Send(node, ACTM_RUN_BEGIN, nullptr, nullptr);
    if (node->m_pLastChild) {
        // The children are noted before any of them runs: a child may detach or free
        // itself, a sibling, or the last child while it runs. A noted child still runs
        // only when it is the same task (same serial) and still under this node.
        struct Noted {
            ACT* node;
            uint32_t serial;
        } noted[ACT_NODE_COUNT];
        int count = 0;
        ACT* last = node->m_pLastChild;
        ACT* child = last->m_pNext;
        while (child && count < ACT_NODE_COUNT) {
            noted[count++] = {child, child->m_nSerial};
            if (child == last) break;
            child = child->m_pNext;
        }
        for (int i = 0; i < count; ++i) {
            ACT* c = noted[i].node;
            if (c->m_nInUse && c->m_nSerial == noted[i].serial && c->m_pParent == node && (c->m_nFlags & ACT_FLAG_RUN))
                RunACT(c);
        }
    }
    return Send(node, ACTM_RUN_END, nullptr, nullptr);
}

int RunACTLevels(int first, int last) {
    if (last == -1) last = ACT_LEVEL_COUNT - 1;
    if (first < 0) first = 0;
    if (last >= ACT_LEVEL_COUNT) last = ACT_LEVEL_COUNT - 1;
    int result = 0;
    for (int level = first; level <= last; ++level) result = RunACT(g_pActLevel[level]);
    return result;
}

void SendACTMessage(ACT* node, unsigned message, ACT* other, void* parameter) {
    if (node) Send(node, message, other, parameter);
}

void DestroyACT(ACT* node) {
    if (!node) return;
    // Last child first; unlinking it makes its predecessor the last child.
    while (ACT* child = node->m_pLastChild) {
        DestroyACT(child);
        // A callback may have moved things around; make sure the child is out.
        if (node->m_pLastChild == child) UnlinkACT(node, child);
        if (child->m_nInUse) PushFree(child);
    }
    if (ACT* parent = node->m_pParent) {
        Send(parent, ACTM_DETACH, node, nullptr);
        UnlinkACT(parent, node);
        node->m_pParent = nullptr;
        node->m_pNext = nullptr;
    }
    Send(node, ACTM_DESTROY, nullptr, nullptr);
}

void FreeACT(ACT* node) {
    if (!node || !node->m_nInUse) return;
    DestroyACT(node);
    if (node->m_nInUse) PushFree(node);
}

void UnlinkACT(ACT* parent, ACT* child) {
    if (!parent || !child || !parent->m_pLastChild) return;
    ACT* last = parent->m_pLastChild;
    if (last == child && last->m_pNext == child) {
        parent->m_pLastChild = nullptr;
        return;
    }
    ACT* before = FindPredecessor(parent, child);
    if (!before) return;
    before->m_pNext = child->m_pNext;
    if (last == child) parent->m_pLastChild = before;
}

void ReleaseAllACT() {
    for (int level = 0; level < ACT_LEVEL_COUNT; ++level) {
        if (!g_pActLevel[level]) continue;
        DestroyACT(g_pActLevel[level]);
        PushFree(g_pActLevel[level]);
        g_pActLevel[level] = nullptr;
    }
}

ACT* ACTLevelRoot(int level) { return level >= 0 && level < ACT_LEVEL_COUNT ? g_pActLevel[level] : nullptr; }
