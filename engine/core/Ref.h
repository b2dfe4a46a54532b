// Reference counting for every engine object, the autorelease pool and an RAII handle.
//
// A new object starts with a count of 1. T::create(...) returns it autoreleased: the pool
// owns that first reference until it is drained at the end of the tick, so whoever wants the
// object to live longer retains it (a parent retains its children, a RefPtr retains).
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++referenceCount_; }
    // Deletes the object when the count reaches zero.
    void release() {
        if (referenceCount_ > 1) {
            --referenceCount_;
        } else {
            releaseLast();
        }
    }
    // Hands one reference to the pool, released at the next drain.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

  protected:
    Ref() = default;

  private:
    void releaseLast();

    unsigned referenceCount_ = 1;
};

// Owns one reference to a T for as long as it lives.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object_(object) {
        if (object_ != nullptr) {
            object_->retain();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    // reset() retains the new object before it releases the old, so a self-assignment is safe.
    RefPtr& operator=(const RefPtr& other) {  // NOLINT(bugprone-unhandled-self-assignment)
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old != nullptr) {
                old->release();
            }
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Takes over a reference the caller already owns (a fresh object), without retaining.
    static RefPtr adopt(T* object) {
        RefPtr p;
        p.object_ = object;
        return p;
    }

    void reset(T* object = nullptr) {
        if (object != nullptr) {
            object->retain();
        }
        T* old = std::exchange(object_, object);
        if (old != nullptr) {
            old->release();
        }
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const RefPtr& other) const { return object_ == other.object_; }
    bool operator==(const T* other) const { return object_ == other; }

  private:
    T* object_ = nullptr;
};

// The autorelease pool. The Director drains it at the end of each tick; code that runs
// outside ticks (tests, start-up) may drain it itself.
class PoolManager {
  public:
    static void drain();
    static std::size_t pendingCount();
};

// new T(args...) handed to the pool: the usual body of a create() function.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

// new T(), then object->init(args...); on success the object is autoreleased and returned,
// on failure it is destroyed and nullptr is returned.
template <class T, class... Args>
T* createInitialized(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// A new T owned by the returned handle only (not put in the pool).
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace engine
