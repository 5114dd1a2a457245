// BlockPool. A chunk is Stride() x blocks bytes from the heap; free blocks are linked
// through their headers.
#include "lib/blockpool.h"

#include <cstdlib>
#include <new>

namespace {
// Rounds up to a multiple of to: 20 with 8 gives 27 / 8 * 8 = 24.
size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }
}  // namespace

BlockPool::BlockPool(int blockSize, int blocksPerChunk) { Init(blockSize, blocksPerChunk); }

BlockPool::~BlockPool() { FreeAllChunks(); }

// The distance between block headers. Rounding to 8 keeps each following header aligned: a block
// size of 20 takes 24 bytes after its header.
size_t BlockPool::Stride() const { return kHeaderSize + RoundUp(m_nBlockSize, 8); }

// Blocks handed out earlier become invalid, whether or not they were given back. A count of zero
// or less gives a pool without chunks, so Alloc always goes to the heap. If the first chunk cannot
// be had, AllocBlock tries again later.
void BlockPool::Init(int blockSize, int blocksPerChunk) {
    platform::ScopedLock lock(m_lock);
    FreeAllChunks();
    m_nBlocksPerChunk = blocksPerChunk > 0 ? static_cast<size_t>(blocksPerChunk) : 0;
    m_nBlockSize = RoundUp(blockSize > 0 ? static_cast<size_t>(blockSize) : 0, 4);
    m_nInUse = 0;
    m_vChunks.reserve(8);
    if (uint8_t* chunk = AllocChunk(m_nBlocksPerChunk)) {
        m_vChunks.push_back(chunk);
        m_pFree = reinterpret_cast<BlockHeader*>(chunk);
    }
}

uint8_t* BlockPool::AllocChunk(size_t blocks) {
    if (blocks == 0) return nullptr;
    size_t stride = Stride();
    uint8_t* chunk = static_cast<uint8_t*>(std::malloc(stride * blocks));
    if (!chunk) return nullptr;
    // Links the blocks in address order, the last one ending the list with null.
    for (size_t i = 0; i < blocks; ++i) {
        BlockHeader* h = reinterpret_cast<BlockHeader*>(chunk + i * stride);
        h->next = i + 1 < blocks ? reinterpret_cast<BlockHeader*>(chunk + (i + 1) * stride) : nullptr;
        h->inUse = 0;
        h->reserved = 0;
    }
    return chunk;
}

void BlockPool::FreeAllChunks() {
    for (uint8_t* chunk : m_vChunks) std::free(chunk);
    m_vChunks.clear();
    m_pFree = nullptr;
}

void* BlockPool::Alloc(size_t size) {
    if (void* block = AllocBlock(size)) return block;
    // AllocBlock has released the lock by now, so the heap request does not hold up other threads.
    return ::operator new(size);
}

void* BlockPool::AllocBlock(size_t size) {
    if (size > m_nBlockSize) return nullptr;
    platform::ScopedLock lock(m_lock);
    if (!m_pFree) {
        uint8_t* chunk = AllocChunk(m_nBlocksPerChunk);
        if (!chunk) return nullptr;
        m_vChunks.push_back(chunk);
        m_pFree = reinterpret_cast<BlockHeader*>(chunk);
    }
    BlockHeader* h = m_pFree;
    m_pFree = h->next;
    h->next = nullptr;
    h->inUse = 1;
    ++m_nInUse;
    return reinterpret_cast<uint8_t*>(h) + kHeaderSize;
}

void BlockPool::Free(void* block) {
    if (!block) return;
    platform::ScopedLock lock(m_lock);
    // An address outside the chunks came from Alloc's heap fallback, so it goes back to operator
    // delete.
    if (!OwnsLocked(block)) {
        ::operator delete(block);
        return;
    }
    BlockHeader* h = reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(block) - kHeaderSize);
    // Stops a second Free of the same block from linking it twice and lowering the count again.
    if (!(h->inUse & 1)) return;
    h->inUse = 0;
    h->next = m_pFree;
    m_pFree = h;
    if (m_nInUse > 0) --m_nInUse;
    // With no block in use, the later chunks can go. The free list may run through them, so it is
    // rebuilt from the first chunk alone.
    if (m_nInUse == 0 && m_vChunks.size() >= 2) {
        for (size_t i = 1; i < m_vChunks.size(); ++i) std::free(m_vChunks[i]);
        m_vChunks.resize(1);
        // The first chunk's blocks again, in address order.
        size_t stride = Stride();
        uint8_t* chunk = m_vChunks[0];
        for (size_t i = 0; i < m_nBlocksPerChunk; ++i) {
            BlockHeader* b = reinterpret_cast<BlockHeader*>(chunk + i * stride);
            b->next = i + 1 < m_nBlocksPerChunk ? reinterpret_cast<BlockHeader*>(chunk + (i + 1) * stride) : nullptr;
            b->inUse = 0;
        }
        m_pFree = reinterpret_cast<BlockHeader*>(chunk);
    }
}

bool BlockPool::Owns(const void* address) {
    platform::ScopedLock lock(m_lock);
    return OwnsLocked(address);
}

// The caller holds the lock. The search is linear in the number of chunks, and an address within a
// block header counts as owned too.
bool BlockPool::OwnsLocked(const void* address) const {
    const uint8_t* p = static_cast<const uint8_t*>(address);
    size_t bytes = Stride() * m_nBlocksPerChunk;
    for (const uint8_t* chunk : m_vChunks)
        if (p >= chunk && p < chunk + bytes) return true;
    return false;
}
