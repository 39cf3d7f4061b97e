#pragma once

#include "storage/RowCopy.h"
#include "storage/TableSchema.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
SortValue columnValue(sqlite3_stmt* statement, int column);

// The sort keys after the record's key are dropped: every record differs on it. keyDescending
// tells whether it was asked in descending order (false when it was not asked).
std::vector<SortKey> orderBeforeKey(const TableSchema& table, const std::vector<SortKey>& order,
                                    bool& keyDescending);

ScanResult scanKeys(sqlite3* db, const QString& path, const TableSchema& table,
                    const ScanRequest& request, const std::vector<int>* fields);

} // namespace storage::engine
