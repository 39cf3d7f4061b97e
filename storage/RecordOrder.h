#pragma once

#include "storage/FieldValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// Inside storage/ only: the order of a record set, as a plain algorithm over values.
namespace storage::engine {

class FieldValues;

// Orders records on their sort fields without comparing texts record by record: the distinct
// values of each field are ranked once (SQLite's order of types: NULL, numbers, texts, blobs;
// texts in the French order, regardless of case), then the records are sorted on their ranks,
// one counting sort per field.
class RecordOrder {
public:
    // One entry per sort field: true for descending. Records that tie on every field keep the
    // order in which they were added, or the reverse order when reverseTies is set.
    explicit RecordOrder(std::vector<bool> descending, bool reverseTies = false);
    ~RecordOrder();
    RecordOrder(const RecordOrder&) = delete;
    RecordOrder& operator=(const RecordOrder&) = delete;

    // Space for that many records, when it is known.
    void reserve(std::size_t records);
    // Adds one record: values[k] for sort field k.
    void add(const SortValue* values);
    // Adds count records at once: valueOf(r, k) gives record r's value in sort field k, whose
    // bytes stay valid until positions() (they are not copied). The fields are read one after
    // the other.
    void addAll(std::size_t count,
                const std::function<SortValue(std::size_t, std::size_t)>& valueOf);
    std::size_t size() const;

    // The records in order, each given by its place among the additions (from 0). Once only:
    // the values are released.
    std::vector<std::uint32_t> positions();

    // The same order from ranks already known: record r's value in sort field k has the id
    // (*ids[k])[r], whose rank is ranks[k][id], at most maxRanks[k]. releaseIds() is called once
    // the ids are no longer read.
    static std::vector<std::uint32_t>
    sortByRanks(std::size_t count, const std::vector<const std::vector<std::uint32_t>*>& ids,
                std::vector<std::vector<std::uint32_t>> ranks,
                const std::vector<std::uint32_t>& maxRanks, const std::vector<bool>& descending,
                bool reverseTies, const std::function<void()>& releaseIds);

private:
    std::vector<bool> descending_;
    bool reverseTies_;
    std::vector<std::unique_ptr<FieldValues>> fields_;
    std::vector<std::vector<std::uint32_t>> ids_; // per field, the id of each record's value
    std::size_t count_ = 0;
};

} // namespace storage::engine
