#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>

struct sqlite3;

namespace storage {

// A failure of the database engine: a number and a French message, shown as they stand.
class EngineError : public std::runtime_error {
public:
    enum Code {
        FileNotFound = 3024,    // the database file does not exist
        NotADatabase = 3343,    // the file is not a database (or holds no such table)
        Locked = 3260,          // another handle kept the file locked too long
        DuplicateKey = 3022,    // a unique index would repeat a value
        RequiredField = 3314,   // a required field left empty
        TextTooLong = 3163,     // a text longer than its field
        NoCurrentRecord = 3021, // no record is current
        CannotCreate = 3044,    // the file could not be created
        BadQuery = 3075,        // a query the engine does not understand
        EmptyText = 3315,       // an empty text in a field that refuses one
        ReadOnly = 3027,        // an edit through a read-only record set
        NoEdit = 3020,          // a field set or an update with no addition or change begun
        UnknownField = 3265,    // no field of that name or position
        Closed = 3420,          // a record set used after it was closed
        Other = 3000,
    };

    EngineError(int number, const QString& message);
    int number() const { return number_; }
    const QString& message() const { return message_; }

private:
    int number_;
    QString message_;
};

class Recordset;

// The French alphabetical order, regardless of case, registered on every handle under this
// name for use in SQL (COLLATE FRENCH); never written into a file's schema.
inline constexpr const char* FrenchCollation = "FRENCH";

// One handle on a database file. Each window keeps its own; handles and processes share the
// file for reading and writing. A handle and its record sets serve one thread at a time.
class Database : public std::enable_shared_from_this<Database> {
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

    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    struct Schema; // the tables' fields, read from the file when first needed

private:
    Database(sqlite3* db, QString path);
    Recordset openSelect(const QString& select, const QVariantList& values, bool readOnly);
    sqlite3* db_;
    QString path_;
    std::unique_ptr<Schema> schema_;
};

// A record set: keys in query order, fields read when asked so that what another handle stored
// shows (at once for a handle of this program, within 50 ms for another process); a record
// deleted meanwhile reads as no current record. Moves and edits throw EngineError on failure.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    bool isOpen() const;
    void close();

    // BOF: before the first record; EOF: past the last. Both when empty.
    bool bof() const;
    bool eof() const;
    // 0 exactly when empty. A dynaset or snapshot fetches every key at its opening, so its count
    // is full at once, one less after a delete, one more after an add; a table's is the table's.
    int recordCount() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // Makes current the first record, in the set's order, whose field equals value. Returns
    // false (and leaves the current record) when none does.
    bool findFirst(const QString& field, const QVariant& value);

    // The current record's field by position or name; a null QVariant when it has no value.
    QVariant field(int position) const;
    QVariant field(const QString& name) const;
    // The current record's text field by position as UTF-8, read without a copy, for a long pass
    // over a set. The view holds until the next read of a field, move or close; it is null when
    // the field has no value or holds no text.
    QByteArrayView fieldUtf8(int position) const;
    int fieldCount() const;

    void addNew();
    void edit();
    void setField(const QString& name, const QVariant& value);
    // Stores the pending record; throws (and abandons it) on a refused write.
    void update();
    void cancelUpdate();
    // Removes the current record; no record is current until the next move.
    void remove();

    // The Idx (or rowid) of the current record.
    qint64 currentKey() const;

private:
    friend class Database;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Creating the two databases and checking their files.
void createCallLog(const QString& path);   // table Comm, index "PrimaryKey"
void createDirectory(const QString& path); // table Agenda, index "Index"

} // namespace storage
