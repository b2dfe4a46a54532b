#include "engine/core/SlabPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VM_ACTION_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VM_ACTION_POOL 0
#endif
#endif
#ifndef VM_ACTION_POOL
#define VM_ACTION_POOL 1
#endif

namespace engine {

void* SlabPool::allocate(std::size_t size) {
    if (size == 0) {
        size = 1;
    }
    ++live_;
    if (size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t sizeClass = classOf(size);
    if (FreeBlock* block = free_[sizeClass]; block != nullptr) {
        free_[sizeClass] = block->next;
        return block;
    }
    const std::size_t bytes = (sizeClass + 1) * kGranule;
    if (static_cast<std::size_t>(end_ - cursor_) < bytes) {
        // The rest of the old chunk is left unused: at most kLargest bytes of every chunk.
        // Left uninitialised, as every block is written before it is read.
        chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[kChunkBytes]));
        cursor_ = chunks_.back().get();
        end_ = cursor_ + kChunkBytes;
    }
    std::byte* block = cursor_;
    cursor_ += bytes;
    return block;
}

void SlabPool::deallocate(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    if (size == 0) {
        size = 1;
    }
    --live_;
    if (size > kLargest) {
        ::operator delete(block, size);
        return;
    }
    const std::size_t sizeClass = classOf(size);
    // The link is stored in the freed block itself, which has room because the smallest block is
    // 16 bytes; the block freed last is reused first.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
}

void* SlabPool::allocateForActions(std::size_t size) {
#if VM_ACTION_POOL
    return actions().allocate(size);
#else
    return ::operator new(size);
#endif
}

void SlabPool::deallocateForActions(void* block, std::size_t size) noexcept {
#if VM_ACTION_POOL
    actions().deallocate(block, size);
#else
    ::operator delete(block, size);
#endif
}

SlabPool& SlabPool::actions() {
    // Never destroyed: actions released at exit still find it.
    static auto* pool = new SlabPool();
    return *pool;
}

}  // namespace engine
