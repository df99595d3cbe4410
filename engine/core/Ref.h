#pragma once
// Reference counting for engine objects (nodes, actions, textures).
//
// An object starts with one reference that belongs to the autorelease pool:
// unless something retains it (a parent adding it, a running action), it is
// freed when the pool drains at the end of the frame. Removing a node hands
// its parent's reference back to the pool instead of freeing it, so a node
// removed inside its own callback stays alive until the frame is over.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() { --liveObjects; }

    void retain() { ++refCount; }
    void release();
    // Gives one reference to the pool, to be released when it drains.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refCount; }

    // Engine objects alive in the process: what tests and benchmarks watch
    // to show that a long session does not pile up nodes or textures.
    static size_t liveCount() { return liveObjects.load(std::memory_order_relaxed); }

protected:
    Ref() { ++liveObjects; }

private:
    uint32_t refCount = 1;
    static inline std::atomic<size_t> liveObjects{0};
};

class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { objects.push_back(object); }
    // Releases every pooled reference, including those added while draining.
    void drain();
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects;
};

// Allocates an object whose first reference belongs to the pool.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

// A retaining pointer, for engine code that keeps objects across frames.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : ptr(p) { if (ptr) ptr->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.ptr) {}
    RefPtr(RefPtr&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)) {}
    RefPtr& operator=(RefPtr o) { std::swap(ptr, o.ptr); return *this; }
    ~RefPtr() { if (ptr) ptr->release(); }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const RefPtr& o) const { return ptr == o.ptr; }

private:
    T* ptr = nullptr;
};

}  // namespace eng
