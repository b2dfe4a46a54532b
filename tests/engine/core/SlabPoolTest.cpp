/*
 * Checks a pool that rounds requests up to size classes and hands out fresh blocks next to each
 * other. Freed blocks go back to their own class and are reused last first, so deallocate is given
 * the size that was allocated. liveBlocks counts what is still out, oversized requests included.
 */
#include "engine/core/SlabPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {
namespace {

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(SlabPoolTest, BlocksMadeOneAfterAnotherAreAdjacentWhateverTheirSizes) {
    SlabPool pool;
    const std::size_t sizes[] = {96, 80, 80, 136, 64, 1, 17};
    std::vector<void*> blocks;
    for (std::size_t size : sizes) {
        blocks.push_back(pool.allocate(size));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(address(blocks[i]) % SlabPool::kGranule, 0u) << i;
        // Each block is usable over its whole size.
        std::memset(blocks[i], 0xab, sizes[i]);
        if (i > 0) {
            // Rounds up to a multiple of 16: 136 gives 151 / 16 * 16 = 144, and 1 gives 16.
            const std::size_t rounded = (sizes[i - 1] + 15) / 16 * 16;
            EXPECT_EQ(address(blocks[i]), address(blocks[i - 1]) + rounded) << i;
        }
    }
    EXPECT_EQ(pool.liveBlocks(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        pool.deallocate(blocks[i], sizes[i]);
    }
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

TEST(SlabPoolTest, AFreedBlockServesTheNextRequestOfItsSizeClassOnly) {
    SlabPool pool;
    void* a = pool.allocate(72);
    void* b = pool.allocate(40);
    pool.deallocate(a, 72);
    void* other = pool.allocate(40);  // another class: fresh memory
    EXPECT_NE(other, a);
    EXPECT_EQ(pool.allocate(80), a);  // 72 and 80 round to the same class
    pool.deallocate(b, 40);
    pool.deallocate(other, 40);
    // 33, 40 and 48 share the 48-byte class. b was freed before other, so other comes back first.
    EXPECT_EQ(pool.allocate(33), other);  // last freed first
    EXPECT_EQ(pool.allocate(48), b);
}

TEST(SlabPoolTest, LargeRequestsAndFullChunksStillGiveDistinctUsableBlocks) {
    SlabPool pool;
    void* large = pool.allocate(SlabPool::kLargest + 1);
    std::memset(large, 0, SlabPool::kLargest + 1);
    // More than a chunk's worth of the largest class, so new chunks are started.
    std::vector<void*> blocks;
    // Three blocks more than two chunks can hold.
    for (std::size_t i = 0; i < 2 * SlabPool::kChunkBytes / SlabPool::kLargest + 3; ++i) {
        blocks.push_back(pool.allocate(SlabPool::kLargest));
        std::memset(blocks.back(), static_cast<int>(i), SlabPool::kLargest);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Each block was filled with the low byte of its index, and reading waits until all are
        // filled, so a block overlapped by a later one would show the wrong byte.
        EXPECT_EQ(*static_cast<unsigned char*>(blocks[i]), static_cast<unsigned char>(i)) << i;
    }
    EXPECT_EQ(pool.liveBlocks(), blocks.size() + 1);
    for (void* block : blocks) {
        pool.deallocate(block, SlabPool::kLargest);
    }
    pool.deallocate(large, SlabPool::kLargest + 1);
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

}  // namespace
}  // namespace engine
