#pragma once

#include "storage/TableSchema.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;

// Inside storage/ only: storing a record that a record set added or changed.
namespace storage::engine {

// The fields given, by table position; a field not given is left to the engine (an addition)
// or as it is (a change).
using GivenFields = std::vector<std::optional<QVariant>>;

// Adds a record (no key) or changes the record of that key. A unique index on texts repeats
// no value that the engine's own comparison holds equal (case and all), as SQLite's NOCASE
// would let "É1" stand beside "é1": that is checked in the same write transaction. Returns the
// record's key. Throws EngineError when the write is refused (nothing is then written), and
// NoCurrentRecord when the record changed no longer exists.
qint64 writeRecord(sqlite3* db, const QString& path, const TableSchema& table,
                   const GivenFields& given, std::optional<qint64> key);

} // namespace storage::engine
