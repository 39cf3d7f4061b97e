#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

// Inside storage/ only: the few loops that open a large record set (making sort keys, sorting)
// run on several cores when the set is large. Small sets stay on the calling thread.
namespace storage::engine {

// How many slices to cut count items into: one below a size where threads pay for themselves.
inline std::size_t sliceCount(std::size_t count) {
    constexpr std::size_t smallest = 16384;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(count / smallest, 1, std::min<std::size_t>(cores, 4));
}

// Where slice s of count items cut into slices begins; slice s ends where s + 1 begins.
inline std::size_t sliceBegin(std::size_t count, std::size_t slices, std::size_t s) {
    return count * s / slices;
}

// body(slice, begin, end) over [0, count) cut into slices, each on a thread of its own but the
// first, which the calling thread runs; returns once all are done, rethrowing what one threw.
template <typename Body> void forEachSlice(std::size_t count, std::size_t slices, Body body) {
    if (count == 0)
        return;
    std::vector<std::future<void>> others;
    for (std::size_t s = 1; s < slices; ++s)
        others.push_back(std::async(std::launch::async, [&body, s, slices, count] {
            body(s, sliceBegin(count, slices, s), sliceBegin(count, slices, s + 1));
        }));
    body(std::size_t(0), std::size_t(0), sliceBegin(count, slices, 1));
    for (std::future<void>& other : others)
        other.get();
}

// std::sort of [first, last) by less, its slices sorted side by side and then merged.
template <typename Iterator, typename Less>
void parallelSort(Iterator first, Iterator last, Less less) {
    const std::size_t count = std::size_t(std::distance(first, last));
    std::size_t slices = sliceCount(count);
    if (slices == 1) {
        std::sort(first, last, less);
        return;
    }
    forEachSlice(count, slices, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::sort(first + begin, first + end, less);
    });
    // Merges neighbouring sorted runs two by two until one is left.
    std::vector<std::size_t> bounds;
    for (std::size_t s = 0; s <= slices; ++s)
        bounds.push_back(sliceBegin(count, slices, s));
    while (bounds.size() > 2) {
        const std::size_t pairs = (bounds.size() - 1) / 2;
        forEachSlice(pairs, pairs, [&](std::size_t pair, std::size_t, std::size_t) {
            std::inplace_merge(first + bounds[2 * pair], first + bounds[2 * pair + 1],
                               first + bounds[2 * pair + 2], less);
        });
        std::vector<std::size_t> merged;
        for (std::size_t b = 0; b < bounds.size(); b += 2)
            merged.push_back(bounds[b]);
        if (merged.back() != bounds.back())
            merged.push_back(bounds.back());
        bounds.swap(merged);
    }
}

} // namespace storage::engine
