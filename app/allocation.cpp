// How the command allocates: through mimalloc, which is linked first and so
// serves every malloc of the process. The model of a large document is a few
// million small objects; mimalloc makes them faster than the C library does,
// and from 2 MiB pages, so that a run is spared most of its page faults.

#include <mimalloc.h>

#include <cstdlib>
#include <new>

#include <unistd.h>

namespace {

constexpr char kOutOfMemory[] = "Error: Out of memory\n";

// Runs before mimalloc sets itself up, which fixes its page size for good:
// the functions of the executable's .preinit_array run before those of every
// shared library. mimalloc's first allocation reserves a whole segment (32
// MiB of address space); under a smaller limit (ulimit -v) it fails, and the
// first library to allocate would abort the process (libGLdispatch does, in
// its constructor). This one allocates first, and ends the run as memory
// that runs out later does.
void setUpAllocator(int, char**, char**)
{
    mi_option_enable(mi_option_large_os_pages);
    void* first = mi_malloc(1);
    if (first == nullptr) {
        if (write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1) < 0) {
            // Nowhere to say it: the status alone.
        }
        _exit(1);
    }
    mi_free(first);
}

__attribute__((section(".preinit_array"), used)) void (*const kSetUpAllocator)(int, char**, char**) = setUpAllocator;

constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// mimalloc's own operator new aborts when memory runs out; the command ends
// with its "Out of memory" message instead, as it does with the C library.
void* allocate(std::size_t size, std::size_t alignment)
{
    for (;;) {
        void* memory = alignment <= kDefaultAlignment ? mi_malloc(size != 0 ? size : 1)
                                                      : mi_malloc_aligned(size != 0 ? size : 1, alignment);
        if (memory != nullptr)
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

// Only the throwing forms: the others return null as they should, and every
// form of delete is mimalloc's free.
void* operator new(std::size_t size)
{
    return allocate(size, kDefaultAlignment);
}

void* operator new[](std::size_t size)
{
    return allocate(size, kDefaultAlignment);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
