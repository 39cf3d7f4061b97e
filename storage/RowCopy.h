#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

struct sqlite3_stmt;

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

    // Field index of a record's block; key stands for the tagged key.
    static QVariant field(const char* record, int index, qint64 key);
    // The same as a text, as SQLite writes a value out: a number in decimal, a blob's bytes as
    // UTF-8, no value as an empty text.
    static QString text(const char* record, int index, qint64 key);
    // A text field's bytes, not copied; a null view for any other value.
    static QByteArrayView utf8(const char* record, int index);

    std::vector<const char*> records; // by set position

private:
    static constexpr std::size_t ChunkSize = std::size_t(8) << 20;

    struct FreeChunk {
        void operator()(char* chunk) const { std::free(chunk); }
    };

    struct Read {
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
