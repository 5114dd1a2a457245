// The script engine's pools (see script_pools.h).
#include "script/script_pools.h"

// The pools outlive every static object that may still hold blocks at exit, so they
// are never destroyed.
BlockPool& ArgLinkPool() {
    static BlockPool* pool = new BlockPool(kArgLinkBlockSize, kBlocksPerChunk);
    return *pool;
}
BlockPool& VariablePool() {
    static BlockPool* pool = new BlockPool(kVariableBlockSize, kBlocksPerChunk);
    return *pool;
}
BlockPool& ValuePool() {
    static BlockPool* pool = new BlockPool(kValueBlockSize, kBlocksPerChunk);
    return *pool;
}
BlockPool& NodePool() {
    static BlockPool* pool = new BlockPool(kNodeBlockSize, kBlocksPerChunk);
    return *pool;
}
