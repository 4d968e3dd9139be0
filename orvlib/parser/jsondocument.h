#pragma once

#include <rapidjson/document.h>

#include <cstdlib>
#include <new>

namespace orv {

/// RapidJSON's C allocator, but one that throws std::bad_alloc when memory
/// runs out: RapidJSON itself does not check, and would write through the
/// null pointer of a failed allocation in the middle of a parse.
class ThrowingJsonAllocator {
public:
    static const bool kNeedFree = true;

    void* Malloc(std::size_t size)
    {
        if (size == 0)
            return nullptr;
        return checked(std::malloc(size));
    }

    void* Realloc(void* original, std::size_t, std::size_t newSize)
    {
        if (newSize == 0) {
            std::free(original);
            return nullptr;
        }
        return checked(std::realloc(original, newSize));
    }

    static void Free(void* pointer) { std::free(pointer); }

private:
    static void* checked(void* pointer)
    {
        if (pointer == nullptr)
            throw std::bad_alloc();
        return pointer;
    }
};

using JsonAllocator = rapidjson::MemoryPoolAllocator<ThrowingJsonAllocator>;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, JsonAllocator, ThrowingJsonAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<>, JsonAllocator>;

} // namespace orv
