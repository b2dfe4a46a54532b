#include "engine/core/Ref.h"

#include "engine/core/ProgrammingError.h"

#include <vector>

namespace engine {
namespace {

// Never destroyed, so objects released at exit still find it.
std::vector<Ref*>& pool() {
    static auto* objects = new std::vector<Ref*>();
    return *objects;
}

}  // namespace

Ref::~Ref() = default;

void Ref::releaseLast() {
    if (referenceCount_ == 0) {
        programmingError("release() of an object that has no reference left");
        return;
    }
    referenceCount_ = 0;
    delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void PoolManager::drain() {
    // Releasing may destroy objects whose destructors autorelease more; drain until empty.
    std::vector<Ref*>& objects = pool();
    while (!objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects);
        for (Ref* object : batch) {
            object->release();
        }
    }
}

std::size_t PoolManager::pendingCount() {
    return pool().size();
}

}  // namespace engine
