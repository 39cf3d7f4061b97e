#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib> // tells __GLIBC__
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

void tuneAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    // One heap for every thread: a thread that reads a large record set allocates in the heap's
    // large pages rather than in fresh pages of a heap of its own.
    mallopt(M_ARENA_MAX, 1);
#if defined(__linux__)
    // The heap grows HeapStep at a time and keeps as much free; its first step, grown here while
    // the heap is still small, is asked in large pages.
    constexpr std::size_t HeapStep = std::size_t(32) << 20;
    mallopt(M_TOP_PAD, int(HeapStep));
    char* const before = static_cast<char*>(sbrk(0));
    // Through a volatile pointer: a block allocated and freed unused may be left out.
    void* volatile grown = std::malloc(std::size_t(1) << 20);
    char* const after = static_cast<char*>(sbrk(0));
    std::free(grown);
    if (before != reinterpret_cast<char*>(-1) && after > before)
        preferLargePages(before, std::size_t(after - before));
#endif
#endif
}

bool backNow(const void* data, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t Page = 4096;
    const std::uintptr_t begin = (std::uintptr_t(data) + Page - 1) & ~(Page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(Page - 1);
    return end > begin &&
           ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    static_cast<void>(data);
    static_cast<void>(size);
    return false;
#endif
}

void preferLargePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Large = 2 * 1024 * 1024;
    const std::uintptr_t begin = (std::uintptr_t(data) + Large - 1) & ~(Large - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(Large - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}

char* allocateInLargePages(std::size_t size) {
#if defined(__linux__)
    constexpr std::size_t Large = std::size_t(2) << 20;
    const std::size_t rounded = std::max<std::size_t>(1, (size + Large - 1) / Large) * Large;
    void* block = std::aligned_alloc(Large, rounded);
    if (block)
        preferLargePages(block, rounded);
#else
    void* block = std::malloc(std::max<std::size_t>(1, size));
#endif
    if (!block)
        throw std::bad_alloc();
    return static_cast<char*>(block);
}

} // namespace platform
