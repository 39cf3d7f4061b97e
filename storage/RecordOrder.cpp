#include "storage/RecordOrder.h"

#include "storage/FieldValues.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>

namespace storage::engine {

namespace {

// Sorts the records' entries and gives the records' places in that order. What the entries are
// made from is released (release()) once they are made, before the sort.
template <typename Entry, typename Fill, typename PlaceOf, typename Release>
std::vector<std::uint32_t> sortedPlaces(std::size_t count, Fill fill, PlaceOf placeOf,
                                        Release release) {
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t r = 0; r < count; ++r)
        entries.push_back(fill(r));
    release();
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> places;
    places.reserve(count);
    for (const Entry& entry : entries)
        places.push_back(placeOf(entry));
    return places;
}

} // namespace

RecordOrder::RecordOrder(std::vector<bool> descending, bool reverseTies)
    : descending_(std::move(descending))
    , reverseTies_(reverseTies) {
    for (std::size_t k = 0; k < descending_.size(); ++k)
        fields_.push_back(std::make_unique<FieldValues>());
    ids_.resize(descending_.size());
}

RecordOrder::~RecordOrder() = default;

void RecordOrder::reserve(std::size_t records) {
    for (std::vector<std::uint32_t>& ids : ids_)
        ids.reserve(records);
}

void RecordOrder::add(const SortValue* values) {
    for (std::size_t k = 0; k < fields_.size(); ++k)
        ids_[k].push_back(fields_[k]->add(values[k]));
    ++count_;
}

void RecordOrder::addAll(std::size_t count,
                         const std::function<SortValue(std::size_t, std::size_t)>& valueOf) {
    for (std::size_t k = 0; k < fields_.size(); ++k) {
        ids_[k].reserve(ids_[k].size() + count);
        for (std::size_t r = 0; r < count; ++r)
            ids_[k].push_back(fields_[k]->add(valueOf(r, k), true));
    }
    count_ += count;
}

std::size_t RecordOrder::size() const {
    return count_;
}

std::vector<std::uint32_t> RecordOrder::positions() {
    const std::size_t width = fields_.size();
    std::vector<std::vector<std::uint32_t>> ranks(width);
    std::vector<std::uint32_t> maxRanks(width, 0);
    for (std::size_t k = 0; k < width; ++k) {
        ranks[k] = fields_[k]->ranks(maxRanks[k]);
        fields_[k].reset(); // free the distinct values early
    }
    std::vector<const std::vector<std::uint32_t>*> ids;
    for (const std::vector<std::uint32_t>& field : ids_)
        ids.push_back(&field);
    std::vector<std::uint32_t> places =
        sortByRanks(count_, ids, std::move(ranks), maxRanks, descending_, reverseTies_,
                    [this] { std::vector<std::vector<std::uint32_t>>().swap(ids_); });
    std::vector<std::vector<std::uint32_t>>().swap(ids_);
    return places;
}

std::vector<std::uint32_t> RecordOrder::sortByRanks(
    std::size_t count, const std::vector<const std::vector<std::uint32_t>*>& ids,
    std::vector<std::vector<std::uint32_t>> ranks, const std::vector<std::uint32_t>& maxRanks,
    const std::vector<bool>& descending, bool reverseTies,
    const std::function<void()>& releaseIds) {
    const std::size_t width = ranks.size();
    std::vector<int> bits(width, 0);
    int totalBits = 0;
    for (std::size_t k = 0; k < width; ++k) {
        bits[k] = int(std::bit_width(maxRanks[k]));
        totalBits += bits[k];
    }

    using Packed = unsigned __int128;
    // The ranks of record r packed into one number, first sort field highest.
    auto packed = [&](std::size_t r) {
        Packed value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            std::uint32_t rank = ranks[k][(*ids[k])[r]];
            if (descending[k])
                rank = maxRanks[k] - rank;
            value = (value << bits[k]) | rank;
        }
        return value;
    };
    // Records that tie keep their order of addition (or its reverse).
    auto tieBreak = [&](std::size_t r) {
        return std::uint32_t(reverseTies ? count - 1 - r : r);
    };
    auto untie = [&](std::uint32_t t) {
        return std::uint32_t(reverseTies ? count - 1 - t : t);
    };

    // The ranks by record, once packed.
    auto release = [&] {
        releaseIds();
        std::vector<std::vector<std::uint32_t>>().swap(ranks);
    };

    const int placeBits = int(std::bit_width(count));
    const std::uint32_t placeMask = std::uint32_t((std::uint64_t(1) << placeBits) - 1);
    std::vector<std::uint32_t> places;
    if (width == 1) {
        // One field: a counting sort by its rank, the records taken in their tie order, which
        // it keeps.
        std::vector<std::uint32_t> starts(std::size_t(maxRanks[0]) + 2, 0);
        for (std::size_t r = 0; r < count; ++r)
            ++starts[std::size_t(packed(r)) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        places.resize(count);
        for (std::size_t t = 0; t < count; ++t) {
            const std::uint32_t r = untie(std::uint32_t(t));
            places[starts[std::size_t(packed(r))]++] = r;
        }
    } else if (totalBits + placeBits <= 64) {
        // The usual case: the ranks and the tie-break in one 64-bit number.
        places = sortedPlaces<std::uint64_t>(
            count,
            [&](std::size_t r) { return (std::uint64_t(packed(r)) << placeBits) | tieBreak(r); },
            [&](std::uint64_t value) { return untie(std::uint32_t(value & placeMask)); }, release);
    } else if (totalBits + placeBits <= 128) {
        places = sortedPlaces<Packed>(
            count, [&](std::size_t r) { return (packed(r) << placeBits) | tieBreak(r); },
            [&](Packed value) { return untie(std::uint32_t(value) & placeMask); }, release);
    } else {
        // Too many fields to pack: compare the ranks field by field.
        auto rankOf = [&](std::uint32_t r, std::size_t k) {
            const std::uint32_t rank = ranks[k][(*ids[k])[r]];
            return descending[k] ? maxRanks[k] - rank : rank;
        };
        places.resize(count);
        std::iota(places.begin(), places.end(), 0u);
        std::sort(places.begin(), places.end(), [&](std::uint32_t x, std::uint32_t y) {
            for (std::size_t k = 0; k < width; ++k) {
                const std::uint32_t a = rankOf(x, k);
                const std::uint32_t b = rankOf(y, k);
                if (a != b)
                    return a < b;
            }
            return tieBreak(x) < tieBreak(y);
        });
    }
    return places;
}

} // namespace storage::engine
