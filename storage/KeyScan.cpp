#include "storage/KeyScan.h"

#include "storage/EngineError.h"
#include "storage/RecordOrder.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace storage::engine {

namespace {

// Puts both arrays in the order given (order[i]: the place before of what comes i-th), in
// place: each cycle of the permutation is followed once, so no second array is ever held.
template <typename A, typename B>
void reorder(std::vector<A>& first, std::vector<B>& second,
             const std::vector<std::uint32_t>& order) {
    const bool both = !second.empty();
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        A firstHeld = first[start];
        B secondHeld = both ? second[start] : B();
        std::size_t at = start;
        for (std::size_t from = order[at]; from != start; at = from, from = order[at]) {
            first[at] = first[from];
            if (both)
                second[at] = second[from];
            placed[at] = true;
        }
        first[at] = firstHeld;
        if (both)
            second[at] = secondHeld;
        placed[at] = true;
    }
}

} // namespace

// An upper bound of the number of records, to size the scan's arrays at once (untouched
// capacity costs nothing).
std::size_t expectedRecords(sqlite3* db, const QString& path, const TableSchema& table) {
    // Each bound in a query of its own: SQLite reads one end of the table for a lone min() or
    // max(), but scans the whole table for both in one.
    Statement statement(db,
                        "SELECT (SELECT max(rowid) FROM " + table.quoted +
                            ") - (SELECT min(rowid) FROM " + table.quoted + ") + 1",
                        path);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return 0;
    return std::size_t(std::clamp<qint64>(sqlite3_column_int64(statement.get(), 0), 0, 1 << 26));
}

std::vector<SortKey> orderBeforeKey(const TableSchema& table, const std::vector<SortKey>& order,
                                    bool& keyDescending) {
    // After the record's key every record differs: later sort fields change nothing.
    keyDescending = false;
    std::vector<SortKey> before = order;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (table.fields[std::size_t(before[i].field)].recordKey) {
            keyDescending = before[i].descending;
            before.resize(i);
            break;
        }
    }
    return before;
}

ScanResult scanKeys(sqlite3* db, const QString& path, const TableSchema& table,
                    const ScanRequest& request, const std::vector<int>* fields) {
    bool keyDescending = false;
    const std::vector<SortKey> order = orderBeforeKey(table, request.order, keyDescending);

    QByteArray sql = "SELECT rowid";
    const int fieldCount = fields ? int(fields->size()) : 0;
    std::vector<bool> keyColumns;
    if (fields) {
        for (int field : *fields) {
            const FieldSchema& column = table.fields[std::size_t(field)];
            sql += ", " + (column.recordKey ? QByteArray("NULL") : column.quoted);
            keyColumns.push_back(column.recordKey);
        }
    }
    // Each sort key's value is taken from the copy of the fields when it is one of them (its
    // place among them), else from a result column of its own.
    std::vector<int> copiedSort;
    std::vector<int> sortColumns;
    int nextColumn = 1 + fieldCount;
    for (const SortKey& key : order) {
        const auto found = fields ? std::find(fields->begin(), fields->end(), key.field)
                                  : std::vector<int>::const_iterator();
        if (fields && found != fields->end()) {
            copiedSort.push_back(int(found - fields->begin()));
            sortColumns.push_back(-1);
        } else {
            sql += ", " + table.fields[std::size_t(key.field)].quoted;
            copiedSort.push_back(-1);
            sortColumns.push_back(nextColumn++);
        }
    }
    sql += " FROM " + table.quoted + request.condition + " ORDER BY rowid";
    Statement statement(db, sql, path);
    for (int i = 0; i < request.values.size(); ++i)
        bindValue(statement.get(), i + 1, request.values[i]);

    const std::size_t width = order.size();
    const std::size_t expected = expectedRecords(db, path, table);
    ScanResult result;
    std::vector<qint64>& rowids = result.keys;
    rowids.reserve(expected);
    std::vector<const char*> records;
    if (fields) {
        result.rows = std::make_unique<RowCopy>();
        records.reserve(expected);
    }
    std::vector<bool> descending;
    for (const SortKey& key : order)
        descending.push_back(key.descending);
    // The scan runs in rowid order, so records that tie come in the order of their keys.
    RecordOrder sorter(descending, keyDescending);
    // When every sort value is among the copied fields, the fields are ranked from the copy
    // after the scan, field by field. Otherwise the scan ranks them itself, from the result
    // columns.
    const bool sortAfterScan =
        std::all_of(copiedSort.begin(), copiedSort.end(), [](int place) { return place >= 0; });
    if (!sortAfterScan)
        sorter.reserve(expected);
    std::vector<SortValue> values(width);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(statement.get(), 0);
        rowids.push_back(rowid);
        const char* record = nullptr;
        if (fields) {
            record = result.rows->append(statement.get(), 1, fieldCount, keyColumns);
            records.push_back(record);
        }
        if (sortAfterScan)
            continue;
        for (std::size_t k = 0; k < width; ++k)
            values[k] = copiedSort[k] >= 0
                            ? RowCopy::decode(RowCopy::fieldAt(record, copiedSort[k]), rowid)
                            : columnValue(statement.get(), sortColumns[k]);
        sorter.add(values.data());
    }
    if (rc != SQLITE_DONE)
        throw engineError(db, rc, path);
    statement.finalize();
    if (sortAfterScan)
        sorter.addAll(rowids.size(), [&](std::size_t r, std::size_t k) {
            return RowCopy::decode(RowCopy::fieldAt(records[r], copiedSort[k]), rowids[r]);
        });
    if (rowids.size() > std::numeric_limits<std::uint32_t>::max())
        throw EngineError(
            EngineError::Other,
            QStringLiteral("Trop d'enregistrements dans la table « %1 ».").arg(table.name));

    // The arrays were sized for the whole table: a search finds far fewer.
    if (rowids.size() < rowids.capacity() / 2) {
        rowids.shrink_to_fit();
        records.shrink_to_fit();
    }
    if (width == 0 && !keyDescending) {
        if (fields)
            result.rows->records = std::move(records);
        return result;
    }

    reorder(rowids, records, sorter.positions());
    if (fields)
        result.rows->records = std::move(records);
    return result;
}

} // namespace storage::engine
