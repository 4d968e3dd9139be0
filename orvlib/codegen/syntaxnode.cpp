#include "codegen/syntaxnode.h"

#include <cstddef>
#include <new>
#include <utility>

namespace orv {

namespace {

// Nodes are a few words each: one free list per multiple of the alignment,
// up to kLargest; larger ones come from the global heap. The sanitizers'
// build takes every node from the global heap, so that they see each use.
constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kLargest = 8 * kGranule;

struct FreeNode {
    FreeNode* next;
};

class NodeLists {
public:
    NodeLists() = default;
    NodeLists(const NodeLists&) = delete;
    NodeLists& operator=(const NodeLists&) = delete;

    ~NodeLists()
    {
        for (FreeNode*& list : m_lists) {
            while (list != nullptr)
                ::operator delete(std::exchange(list, list->next));
        }
    }

    void* take(std::size_t size)
    {
        FreeNode*& list = m_lists[indexOf(size)];
        if (list == nullptr)
            return ::operator new(roundedUp(size));
        return std::exchange(list, list->next);
    }

    void give(void* node, std::size_t size)
    {
        FreeNode*& list = m_lists[indexOf(size)];
        list = ::new (node) FreeNode{list};
    }

private:
    static std::size_t indexOf(std::size_t size) { return (size - 1) / kGranule; }
    static std::size_t roundedUp(std::size_t size) { return (indexOf(size) + 1) * kGranule; }

    FreeNode* m_lists[kLargest / kGranule] = {};
};

#if !defined(ORV_SANITIZED)
// Per thread: statements are built and freed on the thread that prints them.
NodeLists& nodeLists()
{
    thread_local NodeLists lists;
    return lists;
}
#endif

} // namespace

void* SyntaxNode::operator new(std::size_t size)
{
#if defined(ORV_SANITIZED)
    return ::operator new(size);
#else
    return size <= kLargest ? nodeLists().take(size) : ::operator new(size);
#endif
}

void SyntaxNode::operator delete(void* node, std::size_t size)
{
#if defined(ORV_SANITIZED)
    (void)size;
    ::operator delete(node);
#else
    if (size <= kLargest)
        nodeLists().give(node, size);
    else
        ::operator delete(node);
#endif
}

} // namespace orv
