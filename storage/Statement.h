#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Inside storage/ only: prepared statements, the values bound to them and the values read back.
namespace storage::engine {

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
    // Finalizes now, releasing what the statement holds (its read lock among them).
    void finalize();

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Binds a value to parameter index (from 1): a text stays a text, even empty; only a null
// QVariant is NULL.
void bindValue(sqlite3_stmt* statement, int index, const QVariant& value);

// A stored integer as the callers read it: an int when it fits.
QVariant integerValue(qint64 value);

// One stored value of a record, copied out of SQLite so that no statement stays open (an open
// statement would hold a read lock on the file).
struct Cell {
    int type = 5; // SQLITE_NULL
    qint64 integer = 0;
    double real = 0;
    std::string bytes;
};

void readCell(sqlite3_stmt* statement, int column, Cell& cell);
QVariant cellValue(const Cell& cell);

} // namespace storage::engine
