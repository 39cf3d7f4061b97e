/*
 * Packs rows read from a SQLite statement into compact byte records kept in malloc'd chunks, and
 * reads fields back from them. Each field is a one-byte tag followed by 8 raw bytes for an integer
 * or real, or a variable-length length and the bytes for text and blobs; null and key fields are
 * the tag alone, a key field taking the record's key when decoded. Fields carry no offsets, so
 * reaching field n walks the n before it. decode gives a SortValue whose bytes point into the
 * chunk, and value and utf8 build on it.
 */
#include "storage/RowCopy.h"

#include "storage/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace storage::engine {

namespace {

// Key marks a column that is the record's key: no data is stored, and decode substitutes the key
// it is given.
enum Tag : char { Null, Integer, Real, Text, Blob, Key };

// Seven bits per byte, low bits first, high bit set on every byte but the last. 300 is written as
// 0xAC (44 | 0x80) then 0x02; a 32-bit length takes at most 5 bytes, which append reserves.
char* writeLength(char* out, std::uint32_t length) {
    while (length >= 0x80) {
        *out++ = char((length & 0x7f) | 0x80);
        length >>= 7;
    }
    *out++ = char(length);
    return out;
}

// Inverse of writeLength; reads until a byte without the high bit.
const char* readLength(const char* in, std::uint32_t& length) {
    length = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*in++);
        length |= std::uint32_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return in;
        shift += 7;
    }
}

// A real number as SQLite writes it: 15 significant digits, and a decimal point even when the
// number is whole.
QString realText(double value) {
    QString text = QString::number(value, 'g', 15);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) &&
        !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

// Returns the start of the next field's tag.
const char* skip(const char* record) {
    const char tag = *record++;
    if (tag == Integer || tag == Real)
        return record + 8;
    if (tag == Text || tag == Blob) {
        std::uint32_t length = 0;
        record = readLength(record, length);
        return record + length;
    }
    return record;
}

} // namespace

// Two passes: the first sizes the record and keeps each column's value, the second writes it into
// one reservation so the record is contiguous. Worked: an integer, the text "abc" and a null
// reserve 9 + 9 + 1 = 19 bytes and write 9 + 5 + 1 = 15, since a length of 3 takes one byte; used_
// advances by what was written. keyColumns needs at least count entries.
const char* RowCopy::append(sqlite3_stmt* statement, int firstColumn, int count,
                            const std::vector<bool>& keyColumns) {
    if (reads_.size() < std::size_t(count))
        reads_.resize(std::size_t(count));
    // Each column is read through its value: one call into the statement per column rather than
    // one per question (type, bytes, length), which counts on a large set. The connection is
    // opened without a mutex, so the value needs none either.
    std::size_t size = 0;
    for (int i = 0; i < count; ++i) {
        Read& read = reads_[std::size_t(i)];
        size += 1;
        if (keyColumns[std::size_t(i)]) {
            read.type = -1;
            continue;
        }
        read.value = sqlite3_column_value(statement, firstColumn + i);
        read.type = sqlite3_value_type(read.value);
        if (read.type == SQLITE_INTEGER || read.type == SQLITE_FLOAT) {
            size += 8;
        } else if (read.type == SQLITE_TEXT || read.type == SQLITE_BLOB) {
            // sqlite3_value_text is called before sqlite3_value_bytes, so the length is that of
            // the UTF-8 form just obtained.
            read.bytes = read.type == SQLITE_TEXT
                             ? static_cast<const void*>(sqlite3_value_text(read.value))
                             : sqlite3_value_blob(read.value);
            read.length = std::uint32_t(sqlite3_value_bytes(read.value));
            size += 5 + read.length;
        }
    }
    char* out = reserve(size);
    const char* record = out;
    for (int i = 0; i < count; ++i) {
        const Read& read = reads_[std::size_t(i)];
        switch (read.type) {
        case -1:
            *out++ = Key;
            break;
        case SQLITE_INTEGER: {
            *out++ = Integer;
            const qint64 value = sqlite3_value_int64(read.value);
            std::memcpy(out, &value, 8);
            out += 8;
            break;
        }
        case SQLITE_FLOAT: {
            *out++ = Real;
            const double value = sqlite3_value_double(read.value);
            std::memcpy(out, &value, 8);
            out += 8;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            *out++ = read.type == SQLITE_TEXT ? Text : Blob;
            out = writeLength(out, read.length);
            // An empty text or blob may give a null pointer, which memcpy must not receive.
            if (read.length)
                std::memcpy(out, read.bytes, read.length);
            out += read.length;
            break;
        default:
            *out++ = Null;
            break;
        }
    }
    used_ += std::size_t(out - record);
    return record;
}

// Linear in index: each field before it is skipped in turn.
const char* RowCopy::fieldAt(const char* record, int index) {
    for (int i = 0; i < index; ++i)
        record = skip(record);
    return record;
}

const char* RowCopy::nextField(const char* field) {
    return skip(field);
}

SortValue RowCopy::decode(const char* field, qint64 key) {
    SortValue value;
    const char tag = *field++;
    switch (tag) {
    case Key:
        value.type = SortValue::Type::Integer;
        value.integer = key;
        break;
    case Integer:
        value.type = SortValue::Type::Integer;
        std::memcpy(&value.integer, field, 8);
        break;
    case Real:
        value.type = SortValue::Type::Real;
        std::memcpy(&value.real, field, 8);
        break;
    case Text:
    case Blob: {
        std::uint32_t length = 0;
        field = readLength(field, length);
        value.type = tag == Text ? SortValue::Type::Text : SortValue::Type::Blob;
        value.bytes = std::string_view(field, length);
        break;
    }
    default:
        break;
    }
    return value;
}

// Integers go through integerValue rather than straight into a QVariant.
QVariant RowCopy::value(const char* field, qint64 key) {
    const SortValue stored = decode(field, key);
    const auto size = qsizetype(stored.bytes.size());
    switch (stored.type) {
    case SortValue::Type::Integer:
        return integerValue(stored.integer);
    case SortValue::Type::Real:
        return QVariant(stored.real);
    case SortValue::Type::Text:
        return QVariant(QString::fromUtf8(stored.bytes.data(), size));
    case SortValue::Type::Blob:
        return QVariant(QByteArray(stored.bytes.data(), size));
    case SortValue::Type::Null:
        break;
    }
    return QVariant();
}

// Numbers are rendered into scratch, so their view lasts until scratch changes; text and blob
// views point into the chunk.
QByteArrayView RowCopy::utf8(const char* field, qint64 key, QByteArray& scratch) {
    const SortValue stored = decode(field, key);
    switch (stored.type) {
    case SortValue::Type::Integer:
        scratch.setNum(stored.integer);
        return scratch;
    case SortValue::Type::Real:
        scratch = realText(stored.real).toUtf8();
        return scratch;
    case SortValue::Type::Text:
    case SortValue::Type::Blob:
        return QByteArrayView(stored.bytes.data(), qsizetype(stored.bytes.size()));
    case SortValue::Type::Null:
        break;
    }
    return {};
}

// When the current chunk lacks room a new one is allocated, at least size bytes, and the old
// chunk's unused tail is left; old chunks are kept, so earlier records never move.
char* RowCopy::reserve(std::size_t size) {
    if (chunks_.empty() || capacity_ - used_ < size) {
        capacity_ = std::max(ChunkSize, size);
        char* chunk = static_cast<char*>(std::malloc(capacity_));
        if (!chunk)
            throw std::bad_alloc();
        chunks_.emplace_back(chunk);
        used_ = 0;
    }
    return chunks_.back().get() + used_;
}

} // namespace storage::engine
