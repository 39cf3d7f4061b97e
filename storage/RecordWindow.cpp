/*
 * Serves a record set's records from a window of up to Size consecutive positions, read by one
 * prepared SELECT on rowids. record() reuses the window while it holds the position with the same
 * key, the same write generation and is younger than Freshness. Otherwise read() places a new
 * window and refills keys_, present_ and cells_, whose cells are stored record by record,
 * fields_.size() each.
 */
#include "storage/RecordWindow.h"

#include "storage/SqliteErrors.h"

#include <sqlite3.h>

#include <algorithm>

namespace storage::engine {

RecordWindow::RecordWindow(std::shared_ptr<const TableSchema> table, std::vector<int> fields)
    : table_(std::move(table))
    , fields_(std::move(fields)) {}

const Cell* RecordWindow::record(sqlite3* db, const QString& path, const std::vector<qint64>& keys,
                                 std::size_t position, bool backward, quint64 generation) {
    const auto now = std::chrono::steady_clock::now();
    // Comparing keys_ with keys catches a set whose keys differ from those the window was read
    // for.
    const bool kept = valid_ && generation_ == generation && now - taken_ < Freshness &&
                      position >= first_ && position - first_ < keys_.size() &&
                      keys_[position - first_] == keys[position];
    if (!kept) {
        const std::size_t size = std::min(Size, keys.size());
        std::size_t first = position;
        if (backward)
            first = position + 1 >= size ? position + 1 - size : 0;
        else if (first + size > keys.size())
            first = keys.size() - size;
        read(db, path, keys, first, size);
        generation_ = generation;
        taken_ = now;
        valid_ = true;
    }
    const std::size_t slot = position - first_;
    if (!present_[slot])
        return nullptr;
    return &cells_[slot * fields_.size()];
}

void RecordWindow::read(sqlite3* db, const QString& path, const std::vector<qint64>& keys,
                        std::size_t first, std::size_t size) {
    const std::size_t width = fields_.size();
    // Prepared once with Size numbered placeholders, so every window reuses it whatever its size.
    if (!statement_) {
        QByteArray sql = "SELECT rowid";
        for (int field : fields_)
            sql += ", " + table_->fields[std::size_t(field)].quoted;
        sql += " FROM " + table_->quoted + " WHERE rowid IN (";
        for (std::size_t i = 0; i < Size; ++i)
            sql += (i ? ", ?" : "?") + QByteArray::number(qulonglong(i + 1));
        sql += ")";
        statement_ = Statement(db, sql, path, true);
    }
    // Stays false until read() returns, so after a throw the next record() reads again.
    valid_ = false;
    first_ = first;
    keys_.assign(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(first + size));
    present_.assign(size, false);
    // cells_ only grows, so its storage is kept for later windows.
    if (cells_.size() < size * width)
        cells_.resize(size * width);

    // The rows come back in the file's order: find each one's place by its key.
    std::vector<std::pair<qint64, std::size_t>> places(size);
    for (std::size_t i = 0; i < size; ++i)
        places[i] = {keys_[i], i};
    // Sorted by key so that each returned row finds its slot by binary search.
    std::sort(places.begin(), places.end());

    sqlite3_stmt* statement = statement_.get();
    // Unused placeholders are bound to NULL, which matches no rowid.
    for (std::size_t i = 0; i < Size; ++i) {
        if (i < size)
            sqlite3_bind_int64(statement, int(i + 1), keys_[i]);
        else
            sqlite3_bind_null(statement, int(i + 1));
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(statement, 0);
        const auto found =
            std::lower_bound(places.begin(), places.end(), std::make_pair(rowid, std::size_t(0)));
        if (found == places.end() || found->first != rowid)
            continue;
        const std::size_t at = found->second;
        present_[at] = true;
        for (std::size_t f = 0; f < width; ++f)
            readCell(statement, int(f + 1), cells_[at * width + f]);
    }
    // Reset before the error check, so the statement is ready for the next window even when this
    // one failed.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        throw engineError(db, rc, path, table_.get());
}

} // namespace storage::engine
