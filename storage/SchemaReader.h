#pragma once

#include "storage/TableSchema.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

struct sqlite3;

// Inside storage/ only: reading a table's fields from a file, once per handle.
namespace storage::engine {

// A name ready for SQL: in double quotes, each double quote inside doubled.
QByteArray quoted(const QString& name);

// SQLite's own rule for a declared type with text affinity: no "INT" in it, and "CHAR", "CLOB"
// or "TEXT".
bool hasTextAffinity(const QString& declared);

// The tables a handle has read.
struct TableCache {
    std::map<QString, std::shared_ptr<const TableSchema>> byName; // by lower-case name
};

// The table of that name, whatever its case (neither a view nor one of SQLite's own); null when
// the file holds none. Throws EngineError when the file cannot be read.
std::shared_ptr<const TableSchema> findTable(sqlite3* db, const QString& path, TableCache& cache,
                                             const QString& name);
// The same, throwing EngineError NotADatabase when the file holds no such table.
std::shared_ptr<const TableSchema> loadTable(sqlite3* db, const QString& path, TableCache& cache,
                                             const QString& name);

} // namespace storage::engine
