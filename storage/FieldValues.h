#pragma once

#include "storage/FrenchText.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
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
        return find(bytes, hashOf(bytes), newId, bytesOf, copy, bytesOutlive);
    }
    // The same with the bytes' hashOf() known.
    template <typename BytesOf>
    std::uint32_t find(std::string_view bytes, std::uint32_t hash, std::uint32_t newId,
                       const BytesOf& bytesOf, std::string_view& copy, bool bytesOutlive) {
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        const std::size_t head = std::min(bytes.size(), Slot::Head);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.id == 0) {
                copy = bytesOutlive ? bytes : keep(bytes);
                slot.id = newId;
                slot.hash = hash;
                slot.size = std::uint8_t(std::min(bytes.size(), Slot::Long));
                std::memcpy(slot.head, bytes.data(), head);
                ++size_;
                return newId;
            }
            // A short value is told by its slot alone; a long one by its kept bytes.
            if (slot.hash == hash && slot.size == std::min(bytes.size(), Slot::Long) &&
                std::memcmp(slot.head, bytes.data(), head) == 0 &&
                (bytes.size() <= Slot::Head || bytesOf(slot.id) == bytes))
                return slot.id;
        }
    }

    // Room for that many more values without the table growing, so that the slots asked for by
    // prefetch() stay where they are until the values are found.
    void prepare(std::size_t more) {
        while ((size_ + more + 1) * 2 > slots_.size())
            grow();
    }
    // Asks the memory for the slot where a value of that hash is looked for first: a batch of
    // values waits for its slots together rather than one after the other.
    void prefetch(std::uint32_t hash) const {
#if defined(__GNUC__)
        __builtin_prefetch(&slots_[hash & mask_]);
#endif
    }

    static std::uint32_t hashOf(std::string_view bytes) {
        const std::uint64_t h = std::hash<std::string_view>{}(bytes);
        return std::uint32_t(h ^ (h >> 32));
    }

    // No value is looked up any more: the table goes, the kept bytes stay.
    void endLookUps() {
        std::vector<Slot>().swap(slots_);
    }

private:
    // A slot holds the start of its value, so that looking up a short value (a number, most
    // names) reads one cache line of the table and nothing else.
    struct Slot {
        static constexpr std::size_t Head = 23;
        static constexpr std::size_t Long = 255; // the size of a value longer than that
        std::uint32_t id = 0;                    // 0: empty
        std::uint32_t hash = 0;
        std::uint8_t size = 0;
        char head[Head];
    };
    static_assert(sizeof(Slot) == 32);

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

    // Adds count values at once (their bytes copied), giving their ids in ids: the table is
    // asked for the texts' slots before any is looked up.
    void addAll(const SortValue* values, std::size_t count, std::uint32_t* ids) {
        texts_.prepare(count);
        hashes_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (values[i].type == SortValue::Type::Text) {
                hashes_[i] = DistinctBytes::hashOf(values[i].bytes);
                texts_.prefetch(hashes_[i]);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const SortValue& value = values[i];
            if (value.type != SortValue::Type::Text) {
                ids[i] = add(value);
            } else if (i > 0 && values[i - 1].type == SortValue::Type::Text &&
                       values[i - 1].bytes == value.bytes) {
                ids[i] = ids[i - 1]; // the same value as the record before
            } else {
                std::string_view copy;
                ids[i] = texts_.find(
                    value.bytes, hashes_[i], nextId(),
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
        std::vector<std::uint32_t>().swap(hashes_);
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
    std::vector<Value> values_;         // by id - 1
    std::uint32_t lastText_ = 0;        // the id of the text added last
    std::string lastTextBytes_;         // and its bytes
    std::vector<std::uint32_t> hashes_; // of a batch given to addAll()
    // The distinct texts, in the order of their ids, as far as collected.
    std::size_t collected_ = 0; // values looked at
    std::vector<std::uint32_t> textIds_;
    std::vector<std::string_view> textViews_;
};

} // namespace storage::engine
