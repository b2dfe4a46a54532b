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
#include <new>
#include <utility>
#include <vector>

namespace engine {

class SlabPool {
  public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kLargest = 256;  // larger requests go to ::operator new
    static constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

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
    // A block for an action or its parts: from actions(), except in AddressSanitizer builds,
    // which allocate every block on its own so that a use after release is still caught there
    // instead of landing in a recycled block.
    static void* allocateForActions(std::size_t size);
    static void deallocateForActions(void* block, std::size_t size) noexcept;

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

// A fixed number of T in one block of the actions' pool: an action's parts, allocated right
// after the action itself, sit next to it.
template <class T>
class PoolArray {
  public:
    PoolArray() = default;
    // make(i) gives element i.
    template <class Make>
    PoolArray(std::size_t count, Make make) : count_(count) {
        if (count_ == 0) {
            return;
        }
        items_ = static_cast<T*>(SlabPool::allocateForActions(count_ * sizeof(T)));
        for (std::size_t i = 0; i < count_; ++i) {
            new (items_ + i) T(make(i));
        }
    }
    ~PoolArray() {
        if (items_ != nullptr) {
            std::destroy_n(items_, count_);
            SlabPool::deallocateForActions(items_, count_ * sizeof(T));
        }
    }
    PoolArray(const PoolArray&) = delete;
    PoolArray& operator=(const PoolArray&) = delete;

    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

  private:
    T* items_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace engine
