// The task tree: 128 preallocated callback-driven nodes, 16 of them the level roots that
// the frame step runs in stages. The game's own tasks (message window animations, the
// click-wait cursor) are stand-alone: their owner runs them once per frame until their
// finish word is ACT_FINISHED, then frees them. One tree per program, main thread only.
#pragma once

#include <cstdint>

struct ACT;

// int callback(node, message, other, parameter); the answer matters only for ACTM_RUN_END.
using ACTCallback = int (*)(ACT* node, unsigned message, ACT* other, void* parameter);

// Messages delivered to a task's callback.
enum : unsigned {
    ACTM_CREATE = 1,     // to the new node, from MakeACT
    ACTM_DESTROY = 2,    // to the node, at the end of its destruction
    ACTM_DETACH = 3,     // to the parent, while a child (other) is detached from it
    ACTM_ATTACH = 4,     // to the node, when AttachACT hung it on a level
    ACTM_RUN_BEGIN = 5,  // to the node, before its children run
    ACTM_RUN_END = 6,    // to the node, after its children ran; its answer is RunACT's
    // The first of the owners' own messages: sent to the running stand-alone task while
    // the skip input is held, asking it to finish at once.
    ACTM_SKIP = 0x8000,
};

enum : uint32_t {
    ACT_FLAG_RUN = 1,  // the node is run when its parent is run
};

constexpr int32_t ACT_FINISHED = -1;  // the finish word of a stand-alone task that is done
constexpr int ACT_NODE_COUNT = 128;
constexpr int ACT_LEVEL_COUNT = 16;

struct ACT {
    ACT* m_pParent;             // null for level roots and stand-alone tasks
    ACT* m_pNext;               // next sibling in the parent's ring; the free list's link
    ACT* m_pLastChild;          // its next is the first child; null without children
    ACTCallback m_pfnCallback;  // may be null
    void* m_pData;              // MakeACT's argument, for the callback
    intptr_t m_nUser;           // free for the callback (wide enough for a pointer to its state)
    uint32_t m_nFlags;          // ACT_FLAG_RUN
    int32_t m_nFinish;          // 0 when made; ACT_FINISHED when a stand-alone task is done

    // Bookkeeping of the pool, not for callbacks: whether the node is made (not free),
    // and a count of how often it was made, so a walk can tell a reused node from the
    // one it saw.
    uint32_t m_nInUse;
    uint32_t m_nSerial;
};

// Builds the free list of 128 nodes and takes the first 16 as the level roots.
void InitACT();
// A fresh node (flags ACT_FLAG_RUN, everything else 0) that receives ACTM_CREATE; throws
// the error record ("act", line 224, "MakeACT: Empty Memory!!") when no node is free.
ACT* MakeACT(ACTCallback callback, void* data);
// Appends the node as the last child of level root 0..15; the node receives ACTM_ATTACH.
// A level out of range or a null node is ignored.
void AttachACT(int level, ACT* node);
// Runs the node: ACTM_RUN_BEGIN, then each child present when the walk began and still
// there (flag ACT_FLAG_RUN set), depth first, then ACTM_RUN_END; returns the callback's
// answer to ACTM_RUN_END (0 without a callback).
int RunACT(ACT* node);
// Runs level roots first..last in order (-1 as last means 15); the result of the last run.
int RunACTLevels(int first, int last);
// Calls the node's callback, if any, with these arguments; the answer is dropped.
void SendACTMessage(ACT* node, unsigned message, ACT* other, void* parameter);
// Frees the node's children (last to first, each subtree first), detaches the node from
// its parent (ACTM_DETACH to the parent) and sends it ACTM_DESTROY. The node stays made.
void DestroyACT(ACT* node);
// DestroyACT, then the node is cleared and goes to the front of the free list. A node
// that is already free is left alone.
void FreeACT(ACT* node);
// Removes child from parent's ring (nothing when it is not there); the child's own
// fields are left to the caller.
void UnlinkACT(ACT* parent, ACT* child);
// At shutdown: destroys and frees every level root and empties the level slots.
void ReleaseAllACT();

// Level root 0..15, or null (out of range, or after ReleaseAllACT).
ACT* ACTLevelRoot(int level);
