#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

void Ref::release() {
    assert(refCount > 0);
    if (--refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Releasing may free nodes whose destructors pool more objects; keep
    // going until the pool is empty.
    while (!objects.empty()) {
        std::vector<Ref*> batch = std::exchange(objects, {});
        for (Ref* object : batch) object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace eng
