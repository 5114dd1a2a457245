// The script engine's pools (see script_pools.h).
#include "script/script_pools.h"

namespace {

// One pool per block size. The pools outlive every static object that may still hold
// blocks at exit, so they are never destroyed.
template <int BlockSize>
BlockPool& LastingPool() {
    static BlockPool* pool = new BlockPool(BlockSize, kBlocksPerChunk);
    return *pool;
}

}  // namespace

BlockPool& ArgLinkPool() { return LastingPool<kArgLinkBlockSize>(); }
BlockPool& VariablePool() { return LastingPool<kVariableBlockSize>(); }
BlockPool& ValuePool() { return LastingPool<kValueBlockSize>(); }
BlockPool& NodePool() { return LastingPool<kNodeBlockSize>(); }
