#pragma once

#include <cstddef>

namespace orv {

/// A base for the small objects that the emission makes and frees at once,
/// millions of times in a large text (statement nodes, module generators):
/// their storage comes from free lists of its own, per thread, rather than
/// from the global heap.
class Recycled {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

protected:
    Recycled() = default;
    ~Recycled() = default;
};

} // namespace orv
