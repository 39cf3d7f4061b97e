#pragma once

#include <cstddef>

namespace platform {

// The process's allocator set for large record sets, once at start, before anything is loaded:
// - the heap grows 32 MB at a time and keeps up to 32 MB free, so that blocks of a few megabytes,
//   freed and allocated again and again while a large directory loads, reuse pages already
//   touched (fresh pages are most of such a load's time);
// - its first 32 MB are asked in 2 MB pages, as preferLargePages does;
// - every thread allocates in that one heap;
// - blocks over 8 MB that do not fit in its room, a large log's arrays, still go back to the
//   system when freed, so that a listing closed gives its memory back.
// Nothing where the allocator is not the GNU one.
void tuneAllocator();

// Backs the whole 4 kB pages inside [data, data + size) with memory now, in one call, for an
// array about to be filled: cheaper than the page fault its first touch of each page would take
// (each costly, the more so in a virtual machine). What the pages hold is kept. False where the
// system cannot.
bool backNow(const void* data, std::size_t size);

// Asks for 2 MB pages over the whole 2 MB pages inside [data, data + size), for a large buffer
// filled at once: it then takes a few page faults instead of one every 4 kB (each costly, the
// more so in a virtual machine). Nothing where the system has no such advice.
void preferLargePages(void* data, std::size_t size);

// A block of at least size bytes (one at the least) for a large buffer, released with
// std::free: on Linux whole 2 MB pages, asked as large pages. Throws std::bad_alloc.
char* allocateInLargePages(std::size_t size);

} // namespace platform
