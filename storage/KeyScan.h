#pragma once

#include "storage/RowCopy.h"
#include "storage/TableSchema.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <memory>
#include <vector>

// Inside storage/ only: the one scan that opens a record set.
namespace storage::engine {

struct SortKey {
    int field; // position in the table
    bool descending = false;
};

// Which records of a table, in which order.
struct ScanRequest {
    QByteArray condition; // " WHERE ..." with ?1, ?2 standing for the values; empty for all
    QVariantList values;
    std::vector<SortKey> order; // records that tie on every key come in the order of their keys
};

struct ScanResult {
    std::vector<qint64> keys;      // the records' keys (rowids), in order
    std::unique_ptr<RowCopy> rows; // their fields, when asked for
};

// The keys of the records that the condition admits, in the order asked, and, when fields is
// given (table positions), a copy of those fields. Sorting is done here rather than by SQLite:
// one scan reads each sort value, and the records are put in order by a RecordOrder. Throws
// EngineError.
// An upper bound of the number of records of the table, to size arrays at once.
std::size_t expectedRecords(sqlite3* db, const QString& path, const TableSchema& table);

// A result column of the statement's current row; a text's or blob's bytes stay the statement's.
// Inline: a scan calls it for every field of every record.
inline SortValue columnValue(sqlite3_stmt* statement, int column) {
    // The column's value taken once and read through: each sqlite3_column_ call of its own would
    // find the column again. The value serves at once, on the connection's one thread.
    sqlite3_value* const field = sqlite3_column_value(statement, column);
    SortValue value;
    switch (sqlite3_value_type(field)) {
    case SQLITE_INTEGER:
        value.type = SortValue::Type::Integer;
        value.integer = sqlite3_value_int64(field);
        break;
    case SQLITE_FLOAT:
        value.type = SortValue::Type::Real;
        value.real = sqlite3_value_double(field);
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(field));
        value.type = SortValue::Type::Text;
        value.bytes = std::string_view(text, std::size_t(sqlite3_value_bytes(field)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(field));
        value.type = SortValue::Type::Blob;
        value.bytes = std::string_view(blob ? blob : "", std::size_t(sqlite3_value_bytes(field)));
        break;
    }
    default:
        break;
    }
    return value;
}

// The sort keys after the record's key are dropped: every record differs on it. keyDescending
// tells whether it was asked in descending order (false when it was not asked).
std::vector<SortKey> orderBeforeKey(const TableSchema& table, const std::vector<SortKey>& order,
                                    bool& keyDescending);

ScanResult scanKeys(sqlite3* db, const QString& path, const TableSchema& table,
                    const ScanRequest& request, const std::vector<int>* fields);

} // namespace storage::engine
