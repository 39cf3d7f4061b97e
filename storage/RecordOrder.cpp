/*
 * Orders records without comparing them one by one. Each sort field has a FieldValues that gives
 * an id to each value added, and ids_ keeps each record's id per field. positions() turns those
 * ids into ranks and hands them to sortByRanks, which runs one stable counting sort per field. All
 * records are added first, and positions() can be called only once, because it releases the values
 * and the ids.
 */
#include "storage/RecordOrder.h"

#include "storage/FieldValues.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace storage::engine {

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
        // The fields are filled one after the other, so a single FieldValues takes all its values
        // in one go.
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
        // ranks(maxRanks[k]) returns each id's rank and sets the field's highest rank, which sizes
        // that field's counting sort.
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
    // The records in their tie order, then sorted field by field from the last one, each pass a
    // counting sort by the field's rank, which keeps the order of the records that tie on it:
    // a few passes over the records, whatever the number of fields or of their values.
    std::vector<std::uint32_t> places(count);
    // The start is the tie order: with count 3 and reverseTies, places is 2, 1, 0, so records that
    // tie on every field come out last-added first.
    for (std::size_t t = 0; t < count; ++t)
        places[t] = std::uint32_t(reverseTies ? count - 1 - t : t);
    std::vector<std::uint32_t> sorted(count);
    std::vector<std::uint32_t> rankAt(count); // the rank of places[t] in the field sorted on
    // The last field is sorted first: each later pass is stable, so the first field decides the
    // order and later fields only break its ties.
    for (std::size_t k = ranks.size(); k-- > 0;) {
        const std::vector<std::uint32_t>& idOf = *ids[k];
        const std::vector<std::uint32_t>& rankOf = ranks[k];
        const std::uint32_t maxRank = maxRanks[k];
        // One slot per rank plus one in front: counts go to rank + 1, so after the running sum
        // starts[r] is where rank r begins. With ranks 2, 0, 2, 1 and maxRank 2, the counts 0, 1,
        // 1, 2 sum to 0, 1, 2, 4, and the four records land at 2, 0, 3, 1.
        std::vector<std::uint32_t> starts(std::size_t(maxRank) + 2, 0);
        for (std::size_t t = 0; t < count; ++t) {
            const std::uint32_t rank = rankOf[idOf[places[t]]];
            // Flipping the rank lets the same ascending sort serve a descending field: with
            // maxRank 2, rank 0 becomes 2.
            rankAt[t] = descending[k] ? maxRank - rank : rank;
            ++starts[std::size_t(rankAt[t]) + 1];
        }
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (std::size_t t = 0; t < count; ++t)
            sorted[starts[rankAt[t]]++] = places[t];
        places.swap(sorted);
    }
    releaseIds();
    return places;
}

} // namespace storage::engine
