// A locked allocator of equal-sized blocks in chunks, for the many small records of one
// size a subsystem makes and drops (the script engine's pools: script/script_pools.h).
// Larger requests and blocks the pool did not make go to the heap, so Free takes any
// pointer Alloc returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/lock.h"

class BlockPool {
public:
    // Each block is preceded by this header: the next free block, and the in-use word
    // (bit 0 set while handed out). 16 bytes keep the blocks 8-aligned.
    struct BlockHeader {
        BlockHeader* next;
        uint32_t inUse;
        uint32_t reserved;
    };
    static constexpr size_t kHeaderSize = sizeof(BlockHeader);

    BlockPool(int blockSize, int blocksPerChunk);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Releases every chunk and starts again with one chunk of free blocks.
    void Init(int blockSize, int blocksPerChunk);
    // A block, or heap memory when size exceeds the block size or the heap refuses a
    // chunk; throws std::bad_alloc only when the heap fails too.
    void* Alloc(size_t size);
    // A block, or null when size exceeds the block size or no chunk can be had.
    void* AllocBlock(size_t size);
    // Gives back what Alloc returned (null is ignored; a block already free stays free).
    // When the last block in use comes back, the pool shrinks to its first chunk.
    void Free(void* block);
    // True when the address lies inside one of the pool's chunks.
    bool Owns(const void* address);

    size_t GetBlockSize() const { return m_nBlockSize; }
    size_t GetBlocksPerChunk() const { return m_nBlocksPerChunk; }
    size_t GetChunkCount() const { return m_vChunks.size(); }
    uint32_t GetInUseCount() const { return m_nInUse; }

private:
    size_t Stride() const;
    uint8_t* AllocChunk(size_t blocks);
    void FreeAllChunks();
    bool OwnsLocked(const void* address) const;

    std::vector<uint8_t*> m_vChunks;  // in the order obtained
    BlockHeader* m_pFree = nullptr;
    size_t m_nBlockSize = 0;  // usable bytes, a multiple of 4
    size_t m_nBlocksPerChunk = 0;
    uint32_t m_nInUse = 0;
    platform::CriticalSection m_lock;
};
