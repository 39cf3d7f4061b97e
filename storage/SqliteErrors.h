#pragma once

#include "storage/EngineError.h"

#include <QString>

struct sqlite3;

namespace storage {
struct TableSchema;
}

// Inside storage/ only: the engine errors that several of its files raise, and the translation
// of SQLite's result codes into them.
namespace storage::engine {

// The engine error for a SQLite result code on a file (and a table, to name its fields).
EngineError engineError(sqlite3* db, int rc, const QString& path,
                        const TableSchema* table = nullptr);
EngineError notADatabase(const QString& path);
EngineError fileNotFound(const QString& path);
// The file (or its journal) cannot be opened, for that reason.
EngineError cannotOpen(const QString& path, const QString& reason);
// A unique index would repeat a value (of that field, when it is known).
EngineError duplicateKey(const QString& field, const QString& table);

[[noreturn]] void noSuchTable(const QString& path, const QString& table);
[[noreturn]] void noSuchField(const QString& field, const QString& table);
[[noreturn]] void noCurrentRecord();

} // namespace storage::engine
