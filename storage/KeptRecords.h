#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;

namespace storage {

struct TableSchema;

namespace engine {
class FieldValues;
struct ScanRequest;
struct SortValue;
} // namespace engine

// The records of a SELECT as one read found them, in its order, kept for as long as they are
// held whatever the file becomes since. A sort field is kept as the id of its value among the
// field's distinct values, whose ranks give the order; the other fields of a record are kept as
// their bytes, one after the other, in large blocks. A million calls cost a few tens of bytes
// each, and a field that no order needs is never looked up.
class KeptRecords {
public:
    KeptRecords();
    ~KeptRecords();
    KeptRecords(const KeptRecords&) = delete;
    KeptRecords& operator=(const KeptRecords&) = delete;

    int count() const { return int(keys_.size()); }
    qint64 key(int position) const { return keys_[std::size_t(position)]; }
    const std::vector<qint64>& keys() const { return keys_; }
    // A field of the record at that position (fields counted in the SELECT's list): a text as
    // UTF-8, null when it has no value or holds no text (the record's key included).
    QByteArrayView fieldUtf8(int position, int field) const;
    // The same field's value, as a record set's field() gives it.
    QVariant field(int position, int field) const;

private:
    friend class Database;
    struct Column {
        enum class Kind { Key, Sorted, Bytes };
        Kind kind = Kind::Bytes;
        std::unique_ptr<engine::FieldValues> values; // Sorted: the distinct values
        std::vector<std::uint32_t> ids;              // Sorted: by record
        int place = 0; // Bytes: the fields of the record's bytes before this one
    };
    static std::shared_ptr<const KeptRecords> read(sqlite3* db, const QString& path,
                                                   const TableSchema& table,
                                                   const std::vector<int>& fields,
                                                   const engine::ScanRequest& request);
    engine::SortValue value(int position, const Column& column) const;

    std::vector<qint64> keys_;
    std::vector<Column> columns_;
    // Where the bytes of each record's fields kept as bytes start: the block in the high half,
    // the offset in it in the low half.
    std::vector<std::uint64_t> starts_;
    std::vector<std::unique_ptr<char[]>> blocks_;
};

} // namespace storage
