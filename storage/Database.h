#pragma once

#include "storage/Cursor.h"
#include "storage/EngineError.h"
#include "storage/KeptRecords.h"
#include "storage/Recordset.h"
#include "storage/Schemas.h" // creating the files, which the users of a handle meet too
#include "storage/TableSchema.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace storage {

namespace engine {
class Connection;
class Transaction;
struct SetRequest;
struct TableCache;
} // namespace engine

// One handle on a database file. Each window keeps its own; handles and processes share the
// file for reading and writing. A handle and its record sets serve one thread at a time.
class Database {
public:
    // Opens an existing database file. Throws EngineError when it is missing or no database.
    static std::shared_ptr<Database> open(const QString& path);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // An updatable record set over a whole table; its count is always the table's.
    Recordset openTable(const QString& table);
    // A record set over a SELECT text. Values are bound to "?" in the text, never spliced.
    // Text fields sort and compare alphabetically regardless of case, accents beside their
    // letters; in LIKE patterns "*" stands for any run of characters and "?" for one.
    Recordset openDynaset(const QString& select, const QVariantList& values = {});
    Recordset openSnapshot(const QString& select, const QVariantList& values = {});
    // The records of a SELECT text as they stand now, in its order, kept compact and unchanged
    // for as long as they are held: for a long list that shows them as they were read.
    std::shared_ptr<const KeptRecords> readKept(const QString& select,
                                                const QVariantList& values = {});
    // An updatable record set over the records of such a read, in its order (the SELECT text,
    // without a value to bind, gives the fields): one read gives a list and its set.
    Recordset openDynaset(const QString& select, const KeptRecords& records);

    // A read-only pass over a table's records: the fields, range and order asked. Throws
    // EngineError (UnknownField for a field the table does not hold).
    Cursor openCursor(const QString& table, const CursorRequest& request);

    // The table of that name (regardless of case) and its fields; null when the file holds no
    // such table. Throws EngineError when the file cannot be read.
    std::shared_ptr<const TableSchema> tableSchema(const QString& name);

    // The key the engine gave the last record added through this handle.
    qint64 lastAddedKey() const;
    // The highest key the engine ever gave in a table numbered by itself (a deleted record's
    // included); 0 before its first record.
    qint64 highestKeyGiven(const QString& table);

    const QString& path() const { return path_; }

private:
    friend class WriteTransaction;
    friend class KeyTable;

    explicit Database(const QString& path);
    Recordset openSelect(const QString& select, const QVariantList& values, bool readOnly);
    engine::SetRequest selectRequest(const QString& select, const QVariantList& values,
                                     bool readOnly);

    // Shared with the record sets, which keep it open while they live.
    std::shared_ptr<engine::Connection> connection_;
    QString path_;
    std::unique_ptr<engine::TableCache> tables_;
};

// Writes through one handle that become durable together, or not at all: the file is locked for
// writing when it is made, the writes are kept at commit() and dropped when it is dropped before.
class WriteTransaction {
public:
    // Throws EngineError when the file cannot be locked.
    explicit WriteTransaction(Database& database);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Throws EngineError when the writes cannot be kept; they are then dropped.
    void commit();

private:
    std::unique_ptr<engine::Transaction> transaction_;
};

// A table of the program's own beside the records: one key per row, a note of records that
// still wait for something. The tools that read the records leave it aside. Used inside a write
// transaction of the handle, so that the note and the records it speaks of change together. Each
// call throws EngineError when the engine fails.
class KeyTable {
public:
    KeyTable(Database& database, QString name);

    // Whether the file holds the table (a file made by an older installation may not).
    bool exists();
    // Makes the table when the file holds none.
    void create();
    std::vector<qint64> keys(); // ascending
    void add(qint64 key);       // a key already there stays once
    void remove(qint64 key);

private:
    void run(const QByteArray& sql, std::optional<qint64> key = std::nullopt);

    Database& database_;
    QString name_;
};

} // namespace storage
