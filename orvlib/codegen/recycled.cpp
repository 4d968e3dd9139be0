#include "codegen/recycled.h"

#include <cstddef>
#include <new>
#include <utility>

namespace orv {

namespace {

// Such objects are a few words each: one free list per multiple of the
// alignment, up to kLargest; larger ones come from the global heap. The
// sanitizers' build takes every object from the global heap, so that they see
// each use.
constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kLargest = 8 * kGranule;

struct FreeBlock {
    FreeBlock* next;
};

class BlockLists {
public:
    BlockLists() = default;
    BlockLists(const BlockLists&) = delete;
    BlockLists& operator=(const BlockLists&) = delete;

    ~BlockLists()
    {
        for (FreeBlock*& list : m_lists) {
            while (list != nullptr)
                ::operator delete(std::exchange(list, list->next));
        }
    }

    void* take(std::size_t size)
    {
        FreeBlock*& list = m_lists[indexOf(size)];
        if (list == nullptr)
            return ::operator new(roundedUp(size));
        return std::exchange(list, list->next);
    }

    void give(void* block, std::size_t size)
    {
        FreeBlock*& list = m_lists[indexOf(size)];
        list = ::new (block) FreeBlock{list};
    }

private:
    static std::size_t indexOf(std::size_t size) { return (size - 1) / kGranule; }
    static std::size_t roundedUp(std::size_t size) { return (indexOf(size) + 1) * kGranule; }

    FreeBlock* m_lists[kLargest / kGranule] = {};
};

#if !defined(ORV_SANITIZED)
// Per thread: the objects are made and freed on the thread that prints them.
BlockLists& blockLists()
{
    thread_local BlockLists lists;
    return lists;
}
#endif

} // namespace

void* Recycled::operator new(std::size_t size)
{
#if defined(ORV_SANITIZED)
    return ::operator new(size);
#else
    return size <= kLargest ? blockLists().take(size) : ::operator new(size);
#endif
}

void Recycled::operator delete(void* block, std::size_t size)
{
#if defined(ORV_SANITIZED)
    (void)size;
    ::operator delete(block);
#else
    if (size <= kLargest)
        blockLists().give(block, size);
    else
        ::operator delete(block);
#endif
}

} // namespace orv
