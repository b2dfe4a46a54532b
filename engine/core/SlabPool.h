// Internal: a bump allocator with per-size free lists for small engine objects.
//
// Objects allocated one after another sit side by side whatever their sizes, so the actions a
// node is given when it is built (a sequence, its steps, the repeat around it) share cache
// lines and the per-tick walk over them streams through memory in creation order. Freed
// blocks are kept for the next object of the same size class; chunks are never given back.
// Single-threaded, like the rest of the engine core.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class SlabPool {
  public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargest = 256;  // larger requests go to ::operator new
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    SlabPool() = default;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    void* allocate(std::size_t size);
    // `size` is the one given to allocate().
    void deallocate(void* block, std::size_t size) noexcept;

    // Blocks handed out and not yet given back (large requests included).
    std::size_t liveBlocks() const { return live_; }

    // The pool the engine's actions come from.
    static SlabPool& actions();

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

    std::array<FreeBlock*, kLargest / kGranule> free_{};
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
    std::size_t live_ = 0;
};

}  // namespace engine
