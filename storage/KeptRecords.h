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
} // namespace engine

// The records of a SELECT as one read found them, in its order, kept for as long as they are
// held whatever the file becomes since. Each field is kept as the id of its value among the
// field's distinct values, so that a million calls to a hundred thousand correspondents cost a
// few bytes each rather than a copy of their texts.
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
        bool key = false;                            // the record's key: nothing kept
        std::unique_ptr<engine::FieldValues> values; // the distinct values
        std::vector<std::uint32_t> ids;              // by record
    };
    static std::shared_ptr<const KeptRecords> read(sqlite3* db, const QString& path,
                                                   const TableSchema& table,
                                                   const std::vector<int>& fields,
                                                   const engine::ScanRequest& request);

    std::vector<qint64> keys_;
    std::vector<Column> columns_;
};

} // namespace storage
