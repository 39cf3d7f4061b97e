#pragma once

#include "storage/Statement.h"
#include "storage/TableSchema.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct sqlite3;

// Inside storage/ only.
namespace storage::engine {

// The records of a set read last: a window of the set around the current record, read in one
// statement (one read transaction) and kept while nothing was written through this process and
// for a short while only, since another process may write too.
class RecordWindow {
public:
    static constexpr std::size_t Size = 128;
    static constexpr std::chrono::milliseconds Freshness{50};

    // The set's fields, as table positions.
    RecordWindow(std::shared_ptr<const TableSchema> table, std::vector<int> fields);

    // The stored fields of the record at position of keys, one cell per field of the set; null
    // when the record was deleted since the set was opened. Reads ahead in the direction of the
    // moves (backward: towards the first record). generation: the process's count of writes.
    // Throws EngineError.
    const Cell* record(sqlite3* db, const QString& path, const std::vector<qint64>& keys,
                       std::size_t position, bool backward, quint64 generation);

private:
    void read(sqlite3* db, const QString& path, const std::vector<qint64>& keys, std::size_t first,
              std::size_t size);

    std::shared_ptr<const TableSchema> table_;
    std::vector<int> fields_;
    Statement statement_;
    std::size_t first_ = 0;     // the set position of its first record
    std::vector<qint64> keys_;  // its keys, in the set's order
    std::vector<bool> present_; // false: deleted since the set was opened
    std::vector<Cell> cells_;   // fields_.size() cells per record
    quint64 generation_ = 0;
    std::chrono::steady_clock::time_point taken_;
    bool valid_ = false;
};

} // namespace storage::engine
