#pragma once

#include "storage/FrenchText.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Inside storage/ only: the distinct values of one field, each with an id, and their ranks in the
// engine's order.
namespace storage::engine {

// A record's value in one sort field.
struct SortValue {
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view bytes; // a text (UTF-8) or a blob; copied by add()
};

// An open-addressing table of ids, each slot holding its value's first Words * 8 bytes, its size
// and most of its hash, so that a value that short is told by its slot alone.
template <std::size_t Words> class SlotTable {
public:
    static constexpr std::size_t Head = Words * 8;
    // check: the hash's low 24 bits, which place the slot, under the size.
    static constexpr int SizeShift = 24;
    static constexpr std::size_t Long = 255; // the size of a value longer than that
    struct Slot {
        std::uint32_t id = 0; // 0: empty
        std::uint32_t check = 0;
        std::uint64_t head[Words] = {}; // zeros after a shorter value
    };
    static_assert(sizeof(Slot) == 8 + Head);

    // The id of the value of that check and head, or newId, then kept; bytesOf(id) gives the
    // bytes of an id found before, for a value longer than Head.
    template <typename BytesOf>
    std::uint32_t find(std::string_view bytes, std::uint32_t check, const std::uint64_t* head,
                       std::uint32_t newId, const BytesOf& bytesOf) {
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        for (std::size_t at = check & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.id == 0) {
                slot.id = newId;
                slot.check = check;
                std::copy(head, head + Words, slot.head);
                ++size_;
                return newId;
            }
            if (slot.check == check && std::equal(head, head + Words, slot.head) &&
                (bytes.size() <= Head || bytesOf(slot.id) == bytes))
                return slot.id;
        }
    }
    void prepare(std::size_t more) {
        while ((size_ + more + 1) * 2 > slots_.size())
            grow();
    }
    void prefetch(std::uint32_t check) const {
#if defined(__GNUC__)
        if (!slots_.empty())
            __builtin_prefetch(&slots_[check & mask_]);
#endif
    }
    const std::vector<Slot>& entries() const {
        return slots_;
    }
    std::size_t size() const {
        return size_;
    }
    void release() {
        std::vector<Slot>().swap(slots_);
        size_ = 0;
    }

private:
    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.id == 0)
                continue;
            std::size_t at = slot.check & mask_;
            while (slots_[at].id != 0)
                at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0; // ids in the table
};

// The distinct texts (or blobs) of one field: a table of the values' ids over copies of the
// bytes kept in large blocks, so that a field of a million distinct values costs no allocation
// per value. The values' bytes stay with their owner, which tells them by id. While no value is
// longer than 8 bytes (dates, hours), the table's slots take 16 bytes; the first longer value
// widens them to 32 bytes, which tell a number or most names by the slot alone.
class DistinctBytes {
public:
    using Narrow = SlotTable<1>;
    using Wide = SlotTable<3>;

    // What a value is looked up by: its first bytes, and its size with most of its hash.
    struct Probe {
        std::uint64_t head[3];
        std::uint32_t check;
    };
    static Probe probeOf(std::string_view bytes) {
        Probe probe{};
        std::memcpy(probe.head, bytes.data(), std::min(bytes.size(), Wide::Head));
        // The first bytes and the size mixed word by word, then the rest of a longer value.
        std::uint64_t hash = 0x9E3779B97F4A7C15u + bytes.size();
        for (const std::uint64_t word : probe.head)
            hash = mixed(hash ^ word);
        for (std::size_t at = Wide::Head; at < bytes.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
            hash = mixed(hash ^ word);
        }
        hash = mixed(hash);
        probe.check =
            (std::uint32_t(hash ^ (hash >> 32)) & ((std::uint32_t(1) << Wide::SizeShift) - 1)) |
            std::uint32_t(std::min(bytes.size(), Wide::Long)) << Wide::SizeShift;
        return probe;
    }
    // Whether two values of those probes are the same, given the bytes of the longer ones.
    static bool same(const Probe& a, std::string_view aBytes, const Probe& b,
                     std::string_view bBytes) {
        return a.check == b.check && std::equal(a.head, a.head + 3, b.head) &&
               (aBytes.size() <= Wide::Head || aBytes == bBytes);
    }

    // The id of the bytes, or newId after keeping them; copy receives the kept bytes: a copy of
    // its own, or the bytes given when they outlive the table. bytesOf(id) gives the bytes
    // kept for an id found before.
    template <typename BytesOf>
    std::uint32_t find(std::string_view bytes, std::uint32_t newId, const BytesOf& bytesOf,
                       std::string_view& copy, bool bytesOutlive) {
        return find(bytes, probeOf(bytes), newId, bytesOf, copy, bytesOutlive);
    }
    // The same with the bytes' probeOf() known.
    template <typename BytesOf>
    std::uint32_t find(std::string_view bytes, const Probe& probe, std::uint32_t newId,
                       const BytesOf& bytesOf, std::string_view& copy, bool bytesOutlive) {
        if (!wide_ && bytes.size() > Narrow::Head)
            widen();
        const std::uint32_t id =
            wide_ ? wideSlots_.find(bytes, probe.check, probe.head, newId, bytesOf)
                  : narrowSlots_.find(bytes, probe.check, probe.head, newId, bytesOf);
        if (id == newId)
            copy = bytesOutlive ? bytes : keep(bytes);
        return id;
    }

    // Room for that many more values without the table growing, so that the slots asked for by
    // prefetch() stay where they are until the values are found.
    void prepare(std::size_t more) {
        wide_ ? wideSlots_.prepare(more) : narrowSlots_.prepare(more);
    }
    // Asks the memory for the slot where a value is looked for first: a batch of values waits for
    // its slots together rather than one after the other.
    void prefetch(const Probe& probe) const {
        wide_ ? wideSlots_.prefetch(probe.check) : narrowSlots_.prefetch(probe.check);
    }

    // No value is looked up any more: the table goes, the kept bytes stay.
    void endLookUps() {
        narrowSlots_.release();
        wideSlots_.release();
    }

private:
    static std::uint64_t mixed(std::uint64_t value) {
        value *= 0xBF58476D1CE4E5B9u;
        return value ^ (value >> 31);
    }

    // The narrow slots hold their whole values: each becomes a wide slot as it is.
    void widen() {
        wide_ = true;
        wideSlots_.prepare(narrowSlots_.size());
        for (const Narrow::Slot& slot : narrowSlots_.entries()) {
            if (slot.id == 0)
                continue;
            const std::uint64_t head[3] = {slot.head[0], 0, 0};
            wideSlots_.find(std::string_view(), slot.check, head, slot.id,
                            [](std::uint32_t) { return std::string_view(); });
        }
        narrowSlots_.release();
    }

    std::string_view keep(std::string_view bytes) {
        if (bytes.empty())
            return {};
        constexpr std::size_t blockSize = std::size_t(1) << 20;
        if (blocks_.empty() || blockUsed_ + bytes.size() > blockCapacity_) {
            blockCapacity_ = std::max(blockSize, bytes.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockCapacity_));
            blockUsed_ = 0;
        }
        char* at = blocks_.back().get() + blockUsed_;
        std::copy(bytes.begin(), bytes.end(), at);
        blockUsed_ += bytes.size();
        return {at, bytes.size()};
    }

    bool wide_ = false;
    Narrow narrowSlots_;
    Wide wideSlots_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockCapacity_ = 0;
};

// The distinct values met in one field, each given an id once, then their ranks.
class FieldValues {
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
            // Compared with a copy of the last text, at hand, rather than with its kept bytes.
            if (lastText_ != 0 && std::string_view(lastTextBytes_) == value.bytes)
                return lastText_;
            lastTextBytes_.assign(value.bytes);
            return lastText_ = lookUp(texts_, value.bytes, SortValue::Type::Text, bytesOutlive);
        case SortValue::Type::Blob:
            return lookUp(blobs_, value.bytes, SortValue::Type::Blob, bytesOutlive);
        case SortValue::Type::Null:
            break;
        }
        return 0;
    }

    // Adds count values at once (their bytes copied), giving their ids in ids; probes holds
    // each text's DistinctBytes::probeOf(), taken by the caller while its bytes were at hand. The
    // table is asked for the texts' slots before any is looked up.
    void addAll(const SortValue* values, const DistinctBytes::Probe* probes, std::size_t count,
                std::uint32_t* ids) {
        texts_.prepare(count);
        for (std::size_t i = 0; i < count; ++i)
            if (values[i].type == SortValue::Type::Text)
                texts_.prefetch(probes[i]);
        for (std::size_t i = 0; i < count; ++i) {
            const SortValue& value = values[i];
            if (value.type != SortValue::Type::Text) {
                ids[i] = add(value);
            } else if (i > 0 && values[i - 1].type == SortValue::Type::Text &&
                       DistinctBytes::same(probes[i], value.bytes, probes[i - 1],
                                           values[i - 1].bytes)) {
                ids[i] = ids[i - 1]; // the same value as the record before
            } else {
                std::string_view copy;
                ids[i] = texts_.find(
                    value.bytes, probes[i], nextId(),
                    [this](std::uint32_t found) { return values_[found - 1].bytes(); }, copy,
                    false);
                if (ids[i] == nextId())
                    values_.push_back(Value::text(SortValue::Type::Text, copy));
            }
        }
    }

    // No value is added any more: what served to find values already met goes.
    void endAdding() {
        texts_.endLookUps();
        blobs_.endLookUps();
        std::unordered_map<qint64, std::uint32_t>().swap(integers_);
        std::unordered_map<double, std::uint32_t>().swap(reals_);
    }

    // The value of an id given by add(); its bytes stay as long as this.
    SortValue value(std::uint32_t id) const {
        SortValue found;
        if (id == 0)
            return found;
        const Value& kept = values_[id - 1];
        found.type = kept.type;
        if (kept.type == SortValue::Type::Integer)
            found.integer = kept.integer;
        else if (kept.type == SortValue::Type::Real)
            found.real = kept.real;
        else
            found.bytes = kept.bytes();
        return found;
    }

    // rank[id], NULL (id 0) ranking first; maxRank receives the greatest rank.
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
    std::string lastTextBytes_;  // and its bytes
    // The distinct texts, in the order of their ids, as far as collected.
    std::size_t collected_ = 0; // values looked at
    std::vector<std::uint32_t> textIds_;
    std::vector<std::string_view> textViews_;
};

} // namespace storage::engine
