/*
 * Checks a pool that hands out fixed-size blocks from chunks and passes larger requests on to the
 * heap. The tests watch it through its chunk and in-use counts while blocks are taken and
 * returned, in order, in reverse, twice, and from eight threads at once. When all blocks are back,
 * the pool must be down to one chunk.
 */
#include "lib/blockpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(BlockPool, RoundsTheBlockSize) {
    // 13 is rounded up to 16 while 12 stays as it is, so sizes go up to a multiple of 4 and not of
    // 8.
    BlockPool pool(13, 16);
    EXPECT_EQ(pool.GetBlockSize(), 16u);
    BlockPool twelve(12, 16);
    EXPECT_EQ(twelve.GetBlockSize(), 12u);
}

TEST(BlockPool, LargeRequestsAndForeignBlocksGoToTheHeap) {
    BlockPool pool(32, 4096);
    void* big = pool.Alloc(40);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(pool.Owns(big));
    EXPECT_EQ(pool.GetInUseCount(), 0u);
    pool.Free(big);  // reaches operator delete; the sanitizer build checks it
    void* foreign = ::operator new(8);
    pool.Free(foreign);
    // AllocBlock has no way round to the heap: one byte over the block size gives null, where
    // Alloc would still succeed.
    EXPECT_EQ(pool.AllocBlock(33), nullptr);
    pool.Free(nullptr);
}

TEST(BlockPool, ShrinksBackToOneChunkInAddressOrder) {
    BlockPool pool(32, 4096);
    std::vector<void*> blocks;
    // 5000 blocks at 4096 to a chunk need a second chunk.
    for (int i = 0; i < 5000; ++i) blocks.push_back(pool.Alloc(32));
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(pool.GetInUseCount(), 5000u);
    std::reverse(blocks.begin(), blocks.end());
    for (void* b : blocks) pool.Free(b);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_EQ(pool.GetInUseCount(), 0u);

    // The blocks were freed from last to first, yet they come out again by rising address, 4096 of
    // them without a new chunk.
    char* previous = nullptr;
    for (int i = 0; i < 4096; ++i) {
        char* b = static_cast<char*>(pool.Alloc(32));
        ASSERT_TRUE(pool.Owns(b));
        if (previous) {
            ASSERT_GT(b, previous);
        }
        previous = b;
    }
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(BlockPool, DoubleFreeChangesNothing) {
    BlockPool pool(16, 4);
    void* a = pool.Alloc(16);
    void* b = pool.Alloc(16);
    pool.Free(a);
    pool.Free(a);
    EXPECT_EQ(pool.GetInUseCount(), 1u);
    // Had the second Free linked the block in again, c and d would both be a.
    void* c = pool.Alloc(16);
    void* d = pool.Alloc(16);
    EXPECT_EQ(c, a);
    EXPECT_NE(d, a);
    pool.Free(b);
    pool.Free(c);
    pool.Free(d);
}

TEST(BlockPool, ConcurrentUse) {
    BlockPool pool(24, 64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool, t] {
            std::vector<int*> mine;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 50; ++i) {
                    int* p = static_cast<int*>(pool.Alloc(24));
                    *p = t * 1000 + i;
                    mine.push_back(p);
                }
                // Each thread writes values of its own, t * 1000 + i with i below 50. A block
                // given to two threads at once would show the other's number here.
                for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(*mine[i], t * 1000 + static_cast<int>(i));
                for (int* p : mine) pool.Free(p);
                mine.clear();
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(pool.GetInUseCount(), 0u);
    // Up to 400 blocks can be out at once, seven chunks of 64, and just one may remain.
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

}  // namespace
