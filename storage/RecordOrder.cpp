#include "storage/RecordOrder.h"

#include "storage/FrenchText.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>

namespace storage::engine {

namespace {

// The distinct texts (or blobs) of one field: an open-addressing table of the values' ids,
// over copies of the bytes kept in large blocks, so that a field of a million distinct values
// costs no allocation per value. The values' bytes stay with their owner, which tells them by id.
class DistinctBytes {
public:
    // The id of the bytes, or newId after keeping them; copy receives the kept bytes: a copy of
    // its own, or the bytes given when they outlive the table. bytesOf(id) gives the bytes
    // kept for an id found before.
    template <typename BytesOf>
    std::uint32_t find(std::string_view bytes, std::uint32_t newId, const BytesOf& bytesOf,
                       std::string_view& copy, bool bytesOutlive) {
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        const std::uint32_t hash = hashOf(bytes);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.id == 0) {
                copy = bytesOutlive ? bytes : keep(bytes);
                slot = {newId, hash};
                ++size_;
                return newId;
            }
            if (slot.hash == hash && bytesOf(slot.id) == bytes)
                return slot.id;
        }
    }

private:
    // Small slots keep the table's probes within a few cache lines.
    struct Slot {
        std::uint32_t id = 0; // 0: empty
        std::uint32_t hash = 0;
    };

    static std::uint32_t hashOf(std::string_view bytes) {
        const std::uint64_t h = std::hash<std::string_view>{}(bytes);
        return std::uint32_t(h ^ (h >> 32));
    }

    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.id == 0)
                continue;
            std::size_t at = slot.hash & mask_;
            while (slots_[at].id != 0)
                at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::string_view keep(std::string_view bytes) {
        if (bytes.empty())
            return {};
        constexpr std::size_t blockSize = std::size_t(1) << 20;
        if (blocks_.empty() || blockUsed_ + bytes.size() > blockCapacity_) {
            blockCapacity_ = std::max(blockSize, bytes.size());
            blocks_.push_back(std::make_unique<char[]>(blockCapacity_));
            blockUsed_ = 0;
        }
        char* at = blocks_.back().get() + blockUsed_;
        std::copy(bytes.begin(), bytes.end(), at);
        blockUsed_ += bytes.size();
        return {at, bytes.size()};
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0; // ids in the table
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockCapacity_ = 0;
};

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

// The distinct values met in one sort field, then their ranks.
class RecordOrder::FieldRanks {
public:
    // The id of the value (0 for NULL). Its bytes are copied unless they stay valid until the
    // ranks are taken.
    std::uint32_t add(const SortValue& value, bool bytesOutlive = false) {
        switch (value.type) {
        case SortValue::Type::Integer: {
            auto [it, added] = integers_.try_emplace(value.integer, nextId());
            if (added)
                values_.push_back(Value::number(SortValue::Type::Integer, value.integer, 0));
            return it->second;
        }
        case SortValue::Type::Real: {
            auto [it, added] = reals_.try_emplace(value.real, nextId());
            if (added)
                values_.push_back(Value::number(SortValue::Type::Real, 0, value.real));
            return it->second;
        }
        case SortValue::Type::Text:
            // Neighbouring records often share a value (the day of calls made one after another).
            if (lastText_ != 0 && values_[lastText_ - 1].bytes() == value.bytes)
                return lastText_;
            return lastText_ = lookUp(texts_, value.bytes, SortValue::Type::Text, bytesOutlive);
        case SortValue::Type::Blob:
            return lookUp(blobs_, value.bytes, SortValue::Type::Blob, bytesOutlive);
        case SortValue::Type::Null:
            break;
        }
        return 0;
    }

    // rank[id], NULL (id 0) ranking first; maxRank receives the greatest rank. Once only.
    std::vector<std::uint32_t> ranks(std::uint32_t& maxRank) {
        std::vector<std::uint32_t> rank(values_.size() + 1, 0);
        std::uint32_t next = 1;
        std::vector<std::uint32_t> numbers, blobs;
        for (std::uint32_t id = 1; id <= values_.size(); ++id) {
            const SortValue::Type type = values_[id - 1].type;
            if (type != SortValue::Type::Text)
                (type == SortValue::Type::Blob ? blobs : numbers).push_back(id);
        }
        auto numberLess = [&](std::uint32_t x, std::uint32_t y) {
            const Value& a = values_[x - 1];
            const Value& b = values_[y - 1];
            const bool integers =
                a.type == SortValue::Type::Integer && b.type == SortValue::Type::Integer;
            if (integers)
                return a.integer < b.integer;
            const long double u =
                a.type == SortValue::Type::Integer ? (long double)a.integer : a.real;
            const long double v =
                b.type == SortValue::Type::Integer ? (long double)b.integer : b.real;
            return u < v;
        };
        assignRanks(numbers, numberLess, rank, next);

        collectTexts();
        std::uint32_t textRanks = 0;
        const std::vector<std::uint32_t> french = french::rankTexts(textViews_, &textRanks);
        for (std::size_t i = 0; i < textIds_.size(); ++i)
            rank[textIds_[i]] = next + french[i];
        next += textRanks;

        auto blobLess = [&](std::uint32_t x, std::uint32_t y) {
            return values_[x - 1].bytes() < values_[y - 1].bytes();
        };
        assignRanks(blobs, blobLess, rank, next);
        maxRank = next - 1;
        return rank;
    }

private:
    // 16 bytes: a field of a million distinct values fills 16 MB, not 40.
    struct Value {
        union {
            qint64 integer;
            double real;
            const char* data; // of a text or blob, kept by texts_ or blobs_
        };
        std::uint32_t size; // of a text or blob (SQLite's are under 2 GB)
        SortValue::Type type;

        static Value number(SortValue::Type type, qint64 integer, double real) {
            Value value{};
            value.type = type;
            if (type == SortValue::Type::Integer)
                value.integer = integer;
            else
                value.real = real;
            return value;
        }
        static Value text(SortValue::Type type, std::string_view bytes) {
            Value value{};
            value.type = type;
            value.data = bytes.data();
            value.size = std::uint32_t(bytes.size());
            return value;
        }
        std::string_view bytes() const { return {data, size}; }
    };
    static_assert(sizeof(Value) == 16);

    std::uint32_t nextId() const { return std::uint32_t(values_.size() + 1); }

    std::uint32_t lookUp(DistinctBytes& distinct, std::string_view bytes, SortValue::Type type,
                         bool bytesOutlive) {
        std::string_view copy;
        const std::uint32_t id = distinct.find(
            bytes, nextId(), [this](std::uint32_t found) { return values_[found - 1].bytes(); },
            copy, bytesOutlive);
        if (id == nextId())
            values_.push_back(Value::text(type, copy));
        return id;
    }

    // Adds the texts met since the last call to textIds_ and textViews_.
    void collectTexts() {
        for (; collected_ < values_.size(); ++collected_) {
            if (values_[collected_].type == SortValue::Type::Text) {
                textIds_.push_back(std::uint32_t(collected_ + 1));
                textViews_.push_back(values_[collected_].bytes());
            }
        }
    }

    template <typename Less>
    static void assignRanks(std::vector<std::uint32_t>& ids, Less less,
                            std::vector<std::uint32_t>& rank, std::uint32_t& next) {
        std::sort(ids.begin(), ids.end(), less);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && less(ids[i - 1], ids[i]))
                ++next;
            rank[ids[i]] = next;
        }
        if (!ids.empty())
            ++next;
    }

    DistinctBytes texts_;
    DistinctBytes blobs_;
    std::unordered_map<qint64, std::uint32_t> integers_;
    std::unordered_map<double, std::uint32_t> reals_;
    std::vector<Value> values_;  // by id - 1
    std::uint32_t lastText_ = 0; // the id of the text added last
    // The distinct texts, in the order of their ids, as far as collected.
    std::size_t collected_ = 0; // values looked at
    std::vector<std::uint32_t> textIds_;
    std::vector<std::string_view> textViews_;
};

RecordOrder::RecordOrder(std::vector<bool> descending, bool reverseTies)
    : descending_(std::move(descending))
    , reverseTies_(reverseTies) {
    for (std::size_t k = 0; k < descending_.size(); ++k)
        fields_.push_back(std::make_unique<FieldRanks>());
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
    const std::size_t count = count_;
    std::vector<std::vector<std::uint32_t>> ranks(width);
    std::vector<std::uint32_t> maxRanks(width, 0);
    std::vector<int> bits(width, 0);
    int totalBits = 0;
    for (std::size_t k = 0; k < width; ++k) {
        ranks[k] = fields_[k]->ranks(maxRanks[k]);
        fields_[k].reset(); // free the distinct values early
    }
    for (std::size_t k = 0; k < width; ++k) {
        bits[k] = int(std::bit_width(maxRanks[k]));
        totalBits += bits[k];
    }

    using Packed = unsigned __int128;
    // The ranks of record r packed into one number, first sort field highest.
    auto packed = [&](std::size_t r) {
        Packed value = 0;
        for (std::size_t k = 0; k < width; ++k) {
            std::uint32_t rank = ranks[k][ids_[k][r]];
            if (descending_[k])
                rank = maxRanks[k] - rank;
            value = (value << bits[k]) | rank;
        }
        return value;
    };
    // Records that tie keep their order of addition (or its reverse).
    auto tieBreak = [&](std::size_t r) {
        return std::uint32_t(reverseTies_ ? count - 1 - r : r);
    };
    auto untie = [&](std::uint32_t t) {
        return std::uint32_t(reverseTies_ ? count - 1 - t : t);
    };

    // The ranks by record, once packed.
    auto release = [&] {
        std::vector<std::vector<std::uint32_t>>().swap(ids_);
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
            const std::uint32_t rank = ranks[k][ids_[k][r]];
            return descending_[k] ? maxRanks[k] - rank : rank;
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
    std::vector<std::vector<std::uint32_t>>().swap(ids_);
    return places;
}

} // namespace storage::engine
