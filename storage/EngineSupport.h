#pragma once

#include "storage/Database.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3_stmt;

// What the engine's files share inside storage/: prepared statements, the tables' fields as the
// file declares them, and the translation of SQLite's result codes into engine errors.
namespace storage::engine {

// The SQL function behind LIKE: calvora_like(value, pattern).
inline const QByteArray LikeFunction = QByteArrayLiteral("calvora_like");

struct Column {
    QString name;
    QString declared;  // the declared type, e.g. "TEXT(14)"
    QByteArray quoted; // the name ready for SQL
    bool text = false;
    bool rowidAlias = false; // INTEGER PRIMARY KEY: the record's key itself
};

struct Table {
    QString name;
    QByteArray quoted;
    std::vector<Column> columns;

    // The column of that name, regardless of case; -1 when none.
    int find(const QString& field) const;
};

// A prepared statement, finalized when dropped. Throws EngineError when SQLite refuses the SQL.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QByteArray& sql, const QString& path, bool persistent = false);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return statement_; }
    explicit operator bool() const { return statement_ != nullptr; }
    // Finalizes now, releasing what the statement holds.
    void reset();

private:
    sqlite3_stmt* statement_ = nullptr;
};

// The name of the file layer the engine opens its databases through (SQLite's own, save that a
// handle opening a write-ahead journal already known on disk does not sync its folder again);
// null when it could not be set up.
const char* fileLayer();

// Busy timeout, extended result codes, the French collation and the LIKE function.
void prepareHandle(sqlite3* db);

// The engine error for a SQLite result code on a file (and a table, to name its fields).
EngineError engineError(sqlite3* db, int rc, const QString& path, const Table* table = nullptr);
EngineError notADatabase(const QString& path);

} // namespace storage::engine
