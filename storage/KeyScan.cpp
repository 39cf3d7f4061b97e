#include "storage/KeyScan.h"

#include "platform/Memory.h"
#include "storage/EngineError.h"
#include "storage/FrenchText.h"
#include "storage/ParallelWork.h"
#include "storage/RecordOrder.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <optional>

namespace storage::engine {

namespace {

// Records between two steps of a large scan: the arrays it fills are backed a step ahead.
constexpr std::size_t BackingStep = 16384;

// Backs the elements [from, from + count) of an array's reserved space, as far as it reaches.
template <typename T>
void backElements(const std::vector<T>& array, std::size_t from, std::size_t count) {
    if (from < array.capacity())
        platform::backNow(array.data() + from,
                          std::min(count, array.capacity() - from) * sizeof(T));
}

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

SortValue sortValue(sqlite3_stmt* statement, int column) {
    SortValue value;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        value.type = SortValue::Type::Integer;
        value.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        value.type = SortValue::Type::Real;
        value.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        value.type = SortValue::Type::Text;
        value.bytes = std::string_view(text, std::size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
        value.type = SortValue::Type::Blob;
        value.bytes = std::string_view(blob ? blob : "",
                                       std::size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    default:
        break;
    }
    return value;
}

// Ranks a large scan's copied records while the scan goes on: the scan hands them over in
// batches, which a thread of its own adds to the order, in the scan's order.
class RankingBeside {
public:
    RankingBeside(RecordOrder& sorter, const std::vector<int>& copiedSort)
        : sorter_(sorter)
        , copiedSort_(copiedSort) {
        newBatch();
        ranking_ = std::async(std::launch::async, [this] { rank(); });
    }
    // On an early way out (the scan failed): the thread stops after its current batch.
    ~RankingBeside() {
        if (!ranking_.valid())
            return;
        close(true);
        ranking_.wait();
    }
    RankingBeside(const RankingBeside&) = delete;
    RankingBeside& operator=(const RankingBeside&) = delete;

    void add(qint64 rowid, const char* record) {
        batch_.push_back({rowid, record});
        if (batch_.size() == BatchSize)
            handOver();
    }
    // Once the scan is over: returns when every record is in the order.
    void finish() {
        handOver();
        close(false);
        ranking_.get();
    }

private:
    static constexpr std::size_t BatchSize = 16384;
    struct Copied {
        qint64 rowid;
        const char* record;
    };

    void handOver() {
        if (batch_.empty())
            return;
        {
            const std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch_));
        }
        ready_.notify_one();
        newBatch();
    }
    void newBatch() {
        batch_ = {};
        batch_.reserve(BatchSize);
        backElements(batch_, 0, BatchSize);
    }
    void close(bool abandon) {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            if (abandon)
                batches_.clear();
        }
        ready_.notify_one();
    }
    void rank() {
        for (;;) {
            std::vector<Copied> batch;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !batches_.empty() || closed_; });
                if (batches_.empty())
                    return;
                batch = std::move(batches_.front());
                batches_.pop_front();
            }
            sorter_.addAll(batch.size(), [&](std::size_t r, std::size_t k) {
                return RowCopy::decode(RowCopy::fieldAt(batch[r].record, copiedSort_[k]),
                                       batch[r].rowid);
            });
            // Ahead of the ranking only while the scan has nothing more to hand over: when this
            // thread falls behind, the keys are left for the end, when the scanning thread is
            // free to make them.
            bool behind = false;
            {
                const std::lock_guard lock(mutex_);
                behind = !batches_.empty() || closed_;
            }
            if (!behind)
                sorter_.rankAhead();
        }
    }

    RecordOrder& sorter_;
    const std::vector<int>& copiedSort_;
    std::vector<Copied> batch_; // the scan's, until handed over
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::vector<Copied>> batches_;
    bool closed_ = false;
    std::future<void> ranking_;
};

} // namespace

void prepareLargeReads(sqlite3* db) {
    sqlite3_int64 mapped = -1; // asks for the current size without changing it
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_MMAP_SIZE, &mapped) == SQLITE_OK &&
        mapped > 0)
        return;
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
}

ScanResult scanKeys(sqlite3* db, const QString& path, const TableSchema& table,
                    const ScanRequest& request, const std::vector<int>* fields) {
    // After the record's key every record differs: later sort fields change nothing.
    std::vector<SortKey> order = request.order;
    bool keyDescending = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (table.fields[std::size_t(order[i].field)].recordKey) {
            keyDescending = order[i].descending;
            order.resize(i);
            break;
        }
    }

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
    // Large enough for work on several cores.
    const bool large = sliceCount(expected) > 1;
    // A large scan ordered on a text has the French order's tables built on another core while
    // it reads (the first time in the process).
    std::future<void> frenchTables;
    if (large && std::any_of(order.begin(), order.end(), [&](const SortKey& key) {
            return table.fields[std::size_t(key.field)].text;
        }))
        frenchTables = std::async(std::launch::async, french::prepareOrder);
    std::vector<bool> descending;
    for (const SortKey& key : order)
        descending.push_back(key.descending);
    // The scan runs in rowid order, so records that tie come in the order of their keys.
    RecordOrder sorter(descending, keyDescending);
    sorter.reserve(expected);
    // When every sort value is among the copied fields, the fields are ranked from the copy,
    // side by side: after the scan, or beside it as it reads for a large one. Otherwise the
    // scan ranks them itself, from the result columns.
    const bool sortAfterScan =
        std::all_of(copiedSort.begin(), copiedSort.end(), [](int place) { return place >= 0; });
    std::optional<RankingBeside> beside;
    if (sortAfterScan && width > 0 && large)
        beside.emplace(sorter, copiedSort);
    std::vector<SortValue> values(width);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (large && rowids.size() % BackingStep == 0) {
            backElements(rowids, rowids.size(), BackingStep);
            backElements(records, records.size(), BackingStep);
        }
        const qint64 rowid = sqlite3_column_int64(statement.get(), 0);
        rowids.push_back(rowid);
        const char* record = nullptr;
        if (fields) {
            record = result.rows->append(statement.get(), 1, fieldCount, keyColumns);
            records.push_back(record);
        }
        if (sortAfterScan) {
            if (beside)
                beside->add(rowid, record);
            continue;
        }
        for (std::size_t k = 0; k < width; ++k)
            values[k] = copiedSort[k] >= 0
                            ? RowCopy::decode(RowCopy::fieldAt(record, copiedSort[k]), rowid)
                            : sortValue(statement.get(), sortColumns[k]);
        sorter.add(values.data());
    }
    if (rc != SQLITE_DONE)
        throw engineError(db, rc, path);
    statement.finalize();
    if (beside)
        beside->finish();
    else if (sortAfterScan)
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

    const std::vector<std::uint32_t> positions = sorter.positions();
    std::vector<qint64> sortedKeys;
    sortedKeys.reserve(positions.size());
    for (std::uint32_t p : positions)
        sortedKeys.push_back(rowids[p]);
    rowids.swap(sortedKeys);
    if (fields) {
        result.rows->records.reserve(positions.size());
        for (std::uint32_t p : positions)
            result.rows->records.push_back(records[p]);
    }
    return result;
}

} // namespace storage::engine
