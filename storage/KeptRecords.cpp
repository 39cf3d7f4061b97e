#include "storage/KeptRecords.h"

#include "storage/EngineError.h"
#include "storage/FieldValues.h"
#include "storage/KeyScan.h"
#include "storage/RecordOrder.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace storage {

using engine::FieldValues;
using engine::SortKey;
using engine::SortValue;

namespace {

// Each array in the order given (order[i]: the place before of what comes i-th), one at a time.
template <typename T>
void putInOrder(std::vector<T>& values, const std::vector<std::uint32_t>& order) {
    std::vector<T> ordered;
    ordered.reserve(values.size());
    for (std::uint32_t from : order)
        ordered.push_back(values[from]);
    values.swap(ordered);
}

// A field kept as bytes starts with one byte: the length of a text of up to ShortText bytes,
// which follow; or a mark, followed by a number's 8 bytes, or by the 4 bytes of a longer text's or
// a blob's length and its bytes.
constexpr unsigned char ShortText = 0xEF;
constexpr unsigned char NullMark = 0xF0;
constexpr unsigned char IntegerMark = 0xF1;
constexpr unsigned char RealMark = 0xF2;
constexpr unsigned char LongTextMark = 0xF3;
constexpr unsigned char BlobMark = 0xF4;

std::size_t keptSize(const SortValue& value) {
    switch (value.type) {
    case SortValue::Type::Null:
        return 1;
    case SortValue::Type::Integer:
    case SortValue::Type::Real:
        return 1 + sizeof(qint64);
    case SortValue::Type::Text:
        if (value.bytes.size() <= ShortText)
            return 1 + value.bytes.size();
        break;
    case SortValue::Type::Blob:
        break;
    }
    return 1 + sizeof(std::uint32_t) + value.bytes.size();
}

char* keep(const SortValue& value, char* out) {
    auto mark = [&](unsigned char byte) {
        *out++ = char(byte);
    };
    auto bytes = [&](const void* from, std::size_t size) {
        if (size != 0)
            std::memcpy(out, from, size);
        out += size;
    };
    switch (value.type) {
    case SortValue::Type::Null:
        mark(NullMark);
        return out;
    case SortValue::Type::Integer:
        mark(IntegerMark);
        bytes(&value.integer, sizeof value.integer);
        return out;
    case SortValue::Type::Real:
        mark(RealMark);
        bytes(&value.real, sizeof value.real);
        return out;
    case SortValue::Type::Text:
        if (value.bytes.size() <= ShortText) {
            mark(static_cast<unsigned char>(value.bytes.size()));
            bytes(value.bytes.data(), value.bytes.size());
            return out;
        }
        mark(LongTextMark);
        break;
    case SortValue::Type::Blob:
        mark(BlobMark);
        break;
    }
    const auto size = std::uint32_t(value.bytes.size());
    bytes(&size, sizeof size);
    bytes(value.bytes.data(), value.bytes.size());
    return out;
}

// The field kept at at; at moves past it.
SortValue keptValue(const char*& at) {
    SortValue value;
    const auto mark = static_cast<unsigned char>(*at++);
    if (mark <= ShortText) {
        value.type = SortValue::Type::Text;
        value.bytes = std::string_view(at, mark);
        at += mark;
        return value;
    }
    switch (mark) {
    case IntegerMark:
        value.type = SortValue::Type::Integer;
        std::memcpy(&value.integer, at, sizeof value.integer);
        at += sizeof value.integer;
        return value;
    case RealMark:
        value.type = SortValue::Type::Real;
        std::memcpy(&value.real, at, sizeof value.real);
        at += sizeof value.real;
        return value;
    case LongTextMark:
    case BlobMark: {
        value.type = mark == BlobMark ? SortValue::Type::Blob : SortValue::Type::Text;
        std::uint32_t size = 0;
        std::memcpy(&size, at, sizeof size);
        at += sizeof size;
        value.bytes = std::string_view(at, size);
        at += size;
        return value;
    }
    default:
        return value;
    }
}

// Large blocks that take the records' bytes one after the other; a record's bytes lie in one
// block, which never moves.
class Blocks {
public:
    // Room for a record's bytes; start receives where they start.
    char* roomFor(std::size_t size, std::uint64_t& start) {
        constexpr std::size_t BlockSize = std::size_t(1) << 20;
        if (blocks_.empty() || used_ + size > capacity_) {
            capacity_ = std::max(BlockSize, size);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
            used_ = 0;
        }
        start = (std::uint64_t(blocks_.size() - 1) << 32) | used_;
        char* room = blocks_.back().get() + used_;
        used_ += size;
        return room;
    }
    std::vector<std::unique_ptr<char[]>> take() { return std::move(blocks_); }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace

KeptRecords::KeptRecords() = default;
KeptRecords::~KeptRecords() = default;

SortValue KeptRecords::value(int position, const Column& column) const {
    if (column.kind == Column::Kind::Sorted)
        return column.values->value(column.ids[std::size_t(position)]);
    const std::uint64_t start = starts_[std::size_t(position)];
    const char* at = blocks_[std::size_t(start >> 32)].get() + (start & 0xFFFFFFFFu);
    for (int skipped = 0; skipped < column.place; ++skipped)
        keptValue(at);
    return keptValue(at);
}

QByteArrayView KeptRecords::fieldUtf8(int position, int field) const {
    const Column& column = columns_[std::size_t(field)];
    if (column.kind == Column::Kind::Key)
        return {};
    const SortValue value = this->value(position, column);
    if (value.type != SortValue::Type::Text)
        return {};
    // An empty text is a text all the same, wherever its bytes are kept.
    return value.bytes.empty() ? QByteArrayView("", 0)
                               : QByteArrayView(value.bytes.data(), qsizetype(value.bytes.size()));
}

QVariant KeptRecords::field(int position, int field) const {
    const Column& column = columns_[std::size_t(field)];
    if (column.kind == Column::Kind::Key)
        return QVariant(qlonglong(key(position)));
    const SortValue value = this->value(position, column);
    switch (value.type) {
    case SortValue::Type::Integer:
        return QVariant(qlonglong(value.integer));
    case SortValue::Type::Real:
        return QVariant(value.real);
    case SortValue::Type::Text:
        return QString::fromUtf8(value.bytes.data(), qsizetype(value.bytes.size()));
    case SortValue::Type::Blob:
        return QByteArray(value.bytes.data(), qsizetype(value.bytes.size()));
    case SortValue::Type::Null:
        break;
    }
    return {};
}

std::shared_ptr<const KeptRecords> KeptRecords::read(sqlite3* db, const QString& path,
                                                     const TableSchema& table,
                                                     const std::vector<int>& fields,
                                                     const engine::ScanRequest& request) {
    bool keyDescending = false;
    std::vector<SortKey> order = engine::orderBeforeKey(table, request.order, keyDescending);
    // A field asked again in the order changes nothing.
    for (std::size_t k = 0; k < order.size(); ++k)
        order.erase(
            std::remove_if(order.begin() + std::ptrdiff_t(k) + 1, order.end(),
                           [&](const SortKey& later) { return later.field == order[k].field; }),
            order.end());

    // One result column per sort field, each with its distinct values: those of the SELECT's
    // fields at their place, the others after them, read for the order alone. Then one result
    // column per other field of the SELECT but the key, kept as bytes.
    auto kept = std::make_shared<KeptRecords>();
    std::vector<Column> columns(fields.size());
    std::vector<std::size_t> sortColumns; // the column of each sort field
    for (const SortKey& key : order) {
        const auto found = std::find(fields.begin(), fields.end(), key.field);
        if (found == fields.end())
            columns.emplace_back();
        sortColumns.push_back(found == fields.end() ? columns.size() - 1
                                                    : std::size_t(found - fields.begin()));
        Column& column = columns[sortColumns.back()];
        column.kind = Column::Kind::Sorted;
        column.values = std::make_unique<FieldValues>();
    }
    QByteArray sql = "SELECT rowid";
    for (std::size_t k = 0; k < order.size(); ++k)
        sql += ", " + table.fields[std::size_t(order[k].field)].quoted;
    int byteFields = 0;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        Column& column = columns[c];
        if (table.fields[std::size_t(fields[c])].recordKey) {
            column.kind = Column::Kind::Key;
        } else if (column.kind == Column::Kind::Bytes) {
            column.place = byteFields++;
            sql += ", " + table.fields[std::size_t(fields[c])].quoted;
        }
    }
    sql += " FROM " + table.quoted + request.condition + " ORDER BY rowid";

    engine::Statement statement(db, sql, path);
    for (int i = 0; i < request.values.size(); ++i)
        engine::bindValue(statement.get(), i + 1, request.values[i]);
    const std::size_t expected = engine::expectedRecords(db, path, table);
    kept->keys_.reserve(expected);
    for (std::size_t column : sortColumns)
        columns[column].ids.reserve(expected);
    if (byteFields > 0)
        kept->starts_.reserve(expected);
    // The sort fields' values are taken in batches, so that each field looks its values up
    // together. A text's probe is taken while the row is current; a text as short as a probe's
    // head is read from there, only longer texts and blobs being copied aside.
    constexpr std::size_t Batch = 256;
    constexpr std::size_t NotAside = std::numeric_limits<std::size_t>::max();
    const std::size_t sortWidth = order.size();
    std::vector<std::vector<SortValue>> batch(sortWidth, std::vector<SortValue>(Batch));
    // Never resized: the short texts' bytes lie in their probes.
    std::vector<std::vector<engine::DistinctBytes::Probe>> probes(
        sortWidth, std::vector<engine::DistinctBytes::Probe>(Batch));
    std::vector<std::vector<std::size_t>> asideAt(sortWidth, std::vector<std::size_t>(Batch));
    std::string aside;
    std::size_t pending = 0;
    auto lookUpBatch = [&] {
        for (std::size_t k = 0; k < sortWidth; ++k) {
            std::vector<SortValue>& values = batch[k];
            for (std::size_t r = 0; r < pending; ++r)
                if (asideAt[k][r] != NotAside)
                    values[r].bytes =
                        std::string_view(aside).substr(asideAt[k][r], values[r].bytes.size());
            Column& column = columns[sortColumns[k]];
            column.ids.resize(column.ids.size() + pending);
            column.values->addAll(values.data(), probes[k].data(), pending,
                                  column.ids.data() + column.ids.size() - pending);
        }
        aside.clear();
        pending = 0;
    };
    Blocks blocks;
    std::vector<SortValue> byteValues(static_cast<std::size_t>(byteFields));
    sqlite3_stmt* const row = statement.get();
    int rc;
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        kept->keys_.push_back(sqlite3_column_int64(row, 0));
        int resultColumn = 1;
        if (sortWidth > 0) {
            for (std::size_t k = 0; k < sortWidth; ++k) {
                SortValue& value = batch[k][pending];
                value = engine::columnValue(row, resultColumn++);
                std::size_t& at = asideAt[k][pending];
                at = NotAside;
                if (value.type == SortValue::Type::Text) {
                    engine::DistinctBytes::Probe& probe = probes[k][pending];
                    probe = engine::DistinctBytes::probeOf(value.bytes);
                    if (value.bytes.size() <= sizeof probe.head) {
                        value.bytes = std::string_view(reinterpret_cast<const char*>(probe.head),
                                                       value.bytes.size());
                        continue;
                    }
                }
                if (value.bytes.empty()) {
                    value.bytes = {}; // no pointer left into the row
                    continue;
                }
                // Pointed into aside once the batch is whole: aside may move until then.
                at = aside.size();
                aside.append(value.bytes);
            }
            if (++pending == Batch)
                lookUpBatch();
        }
        if (byteFields > 0) {
            std::size_t size = 0;
            for (SortValue& value : byteValues) {
                value = engine::columnValue(row, resultColumn++);
                size += keptSize(value);
            }
            std::uint64_t start = 0;
            char* out = blocks.roomFor(size, start);
            for (const SortValue& value : byteValues)
                out = keep(value, out);
            kept->starts_.push_back(start);
        }
    }
    lookUpBatch();
    if (rc != SQLITE_DONE)
        throw engine::engineError(db, rc, path);
    statement.finalize();
    kept->blocks_ = blocks.take();
    for (std::size_t column : sortColumns)
        columns[column].values->endAdding();
    const std::size_t count = kept->keys_.size();
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw EngineError(
            EngineError::Other,
            QStringLiteral("Trop d'enregistrements dans la table « %1 ».").arg(table.name));
    // A search finds far fewer records than the table holds.
    if (count < kept->keys_.capacity() / 2) {
        kept->keys_.shrink_to_fit();
        kept->starts_.shrink_to_fit();
        for (std::size_t column : sortColumns)
            columns[column].ids.shrink_to_fit();
    }

    if (!order.empty() || keyDescending) {
        std::vector<const std::vector<std::uint32_t>*> ids;
        std::vector<std::vector<std::uint32_t>> ranks;
        std::vector<std::uint32_t> maxRanks;
        std::vector<bool> descending;
        for (std::size_t k = 0; k < order.size(); ++k) {
            Column& column = columns[sortColumns[k]];
            maxRanks.push_back(0);
            ranks.push_back(column.values->ranks(maxRanks.back()));
            ids.push_back(&column.ids);
            descending.push_back(order[k].descending);
        }
        // The columns read for the order alone go once the order is found.
        const std::vector<std::uint32_t> places = engine::RecordOrder::sortByRanks(
            count, ids, std::move(ranks), maxRanks, descending, keyDescending, [&] {
                for (std::size_t c = fields.size(); c < columns.size(); ++c)
                    columns[c] = Column();
            });
        putInOrder(kept->keys_, places);
        if (byteFields > 0)
            putInOrder(kept->starts_, places);
        for (std::size_t c = 0; c < fields.size(); ++c)
            if (columns[c].kind == Column::Kind::Sorted)
                putInOrder(columns[c].ids, places);
    }
    columns.resize(fields.size());
    kept->columns_ = std::move(columns);
    return kept;
}

} // namespace storage
