#pragma once

#include "storage/RecordOrder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

// Inside storage/ only.
namespace storage::engine {

// The fields of the records as the opening scan read them, each record encoded in one block:
// per field a tag, then 8 bytes for a number, or a length and the bytes for a text or a blob.
// The record's key is not copied: it is the set's key.
class RowCopy {
public:
    // Copies the result columns firstColumn.. of the statement's current row; a column listed in
    // keyColumns (the rowid itself) is only tagged. Returns the record's block.
    const char* append(sqlite3_stmt* statement, int firstColumn, int count,
                       const std::vector<bool>& keyColumns);

    // Field index of a record's block, and the field after a field.
    static const char* fieldAt(const char* record, int index);
    static const char* nextField(const char* field);
    // A field's value (its bytes left in the block); key stands for the tagged key.
    static SortValue decode(const char* field, qint64 key);
    static QVariant value(const char* field, qint64 key);
    // The same as a text in UTF-8, as SQLite writes a value out: a number in decimal (written
    // into scratch), a blob's bytes as they are, no value as an empty text.
    static QByteArrayView utf8(const char* field, qint64 key, QByteArray& scratch);

    std::vector<const char*> records; // by set position

private:
    static constexpr std::size_t ChunkSize = std::size_t(8) << 20;

    struct FreeChunk {
        void operator()(char* chunk) const { std::free(chunk); }
    };

    struct Read {
        sqlite3_value* value;
        int type;
        const void* bytes;
        std::uint32_t length;
    };

    char* reserve(std::size_t size);

    std::vector<Read> reads_; // the current row's columns, while it is copied

    std::vector<std::unique_ptr<char, FreeChunk>> chunks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace storage::engine
