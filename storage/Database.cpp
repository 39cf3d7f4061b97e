/*
 * Database holds one read-write Connection, shared with the record sets it opens, and a cache of
 * table schemas that every opening reads through. A SELECT text is parsed into a SetRequest
 * holding the field positions, at most one WHERE condition bound as ?1 (an equality or a LIKE),
 * and the order. WriteTransaction opens an immediate transaction on the handle's connection.
 * KeyTable runs its own one-key statements on that same connection, so inside a WriteTransaction
 * its changes are kept or dropped together with the records.
 */
#include "storage/Database.h"

#include "storage/Connection.h"
#include "storage/FrenchSql.h"
#include "storage/SchemaReader.h"
#include "storage/SelectText.h"
#include "storage/SetRequest.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"
#include "storage/Transaction.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace storage {

using engine::Connection;
using engine::SetRequest;

namespace {

// The position among the table's fields, with -1 taken as absent; the error quotes the table, the
// field and the SELECT text with its whitespace collapsed.
int fieldOf(const TableSchema& table, const QString& field, const QString& select) {
    const int position = table.find(field);
    if (position < 0)
        throw EngineError(EngineError::BadQuery,
                          QStringLiteral("Requête incorrecte : la table « %1 » n'a pas de champ "
                                         "« %2 » dans « %3 ».")
                              .arg(table.name, field, select.simplified()));
    return position;
}

} // namespace

Database::Database(const QString& path)
    : connection_(std::make_shared<Connection>(path, Connection::Access::ReadWrite))
    , path_(path)
    , tables_(std::make_unique<engine::TableCache>()) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::open(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw engine::fileNotFound(path);
    // An empty file is refused here because SQLite would take a zero-length file as a new, empty
    // database rather than fail.
    if (!info.isFile() || info.size() == 0)
        throw engine::notADatabase(path);

    // Built with new because the constructor is private to make_shared.
    std::shared_ptr<Database> database(new Database(path));
    sqlite3* db = database->connection_->get();

    // The first statement reads the file's header and schema: this is where a file that is not
    // a database shows itself. It also tells the journal mode the file is in.
    engine::Statement mode(db, "PRAGMA journal_mode", path);
    // A file that is no database fails at this step, for example with SQLITE_NOTADB, and the
    // engine's error is thrown.
    const int step = sqlite3_step(mode.get());
    if (step != SQLITE_ROW)
        throw engine::engineError(db, step, path);
    // Compared without regard to case, so both "WAL" and "wal" count as already switched.
    const bool writeAhead =
        sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "wal") ==
        0;
    // Finalized first so that no statement of the handle is still running when the journal mode is
    // switched.
    mode.finalize();

    // Write-ahead journal: readers and the writer do not block each other. Full synchronisation:
    // a record is on disk when update() returns. A file on read-only media keeps its mode. The
    // mode stays in the file: only a file not yet in it is switched.
    if (!writeAhead)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Synchronous is a setting of the connection, not of the file, so it is set at every opening.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return database;
}

Recordset Database::openTable(const QString& name) {
    SetRequest request;
    request.table = engine::loadTable(connection_->get(), path_, *tables_, name);
    request.kind = SetRequest::Kind::Table;
    for (std::size_t f = 0; f < request.table->fields.size(); ++f)
        request.fields.push_back(int(f));
    return Recordset::open(connection_, std::move(request));
}

Recordset Database::openDynaset(const QString& select, const QVariantList& values) {
    return openSelect(select, values, false);
}

Recordset Database::openSnapshot(const QString& select, const QVariantList& values) {
    return openSelect(select, values, true);
}

Recordset Database::openSelect(const QString& select, const QVariantList& values, bool readOnly) {
    return Recordset::open(connection_, selectRequest(select, values, readOnly));
}

// The select is parsed with no values, so a text holding "?" fails here with BadQuery (1 expected,
// 0 given).
Recordset Database::openDynaset(const QString& select, const KeptRecords& records) {
    return Recordset::openOver(connection_, selectRequest(select, {}, false), records.keys());
}

std::shared_ptr<const KeptRecords> Database::readKept(const QString& select,
                                                      const QVariantList& values) {
    const SetRequest request = selectRequest(select, values, true);
    return KeptRecords::read(connection_->get(), path_, *request.table, request.fields,
                             request.scan);
}

SetRequest Database::selectRequest(const QString& select, const QVariantList& values,
                                   bool readOnly) {
    const SelectText parsed = parseSelect(select);
    SetRequest request;
    request.table = engine::loadTable(connection_->get(), path_, *tables_, parsed.table);
    request.kind = readOnly ? SetRequest::Kind::Snapshot : SetRequest::Kind::Dynaset;
    const TableSchema& table = *request.table;

    if (parsed.allFields) {
        for (std::size_t f = 0; f < table.fields.size(); ++f)
            request.fields.push_back(int(f));
    } else {
        for (const QString& field : parsed.fields)
            request.fields.push_back(fieldOf(table, field, select));
    }

    // At most one "?" is supported: the condition either has one bound mark or none. For "SELECT *
    // FROM Comm WHERE Num = ?" with no values, marks is 1 and the message reads "1 valeur(s)
    // attendue(s), 0 donnée(s)".
    const int marks = parsed.conditionBound ? 1 : 0;
    if (values.size() != marks)
        throw EngineError(EngineError::BadQuery,
                          QStringLiteral("Requête incorrecte : %1 valeur(s) attendue(s), %2 "
                                         "donnée(s) pour « %3 ».")
                              .arg(marks)
                              .arg(values.size())
                              .arg(select.simplified()));
    if (parsed.condition != SelectText::Condition::None) {
        const FieldSchema& field =
            table.fields[std::size_t(fieldOf(table, parsed.conditionField, select))];
        // A number written in the text becomes ?1 too, so the condition is always bound and never
        // spliced, whichever form it took.
        request.scan.values << (parsed.conditionBound ? values.first()
                                                      : QVariant(parsed.conditionNumber));
        if (parsed.condition == SelectText::Condition::Equal) {
            request.scan.condition = " WHERE " + field.quoted + " = ?1";
            // Text equality uses the French collation, so it ignores case just as the sort does.
            if (field.text)
                request.scan.condition += QByteArray(" COLLATE ") + engine::FrenchCollation;
        } else {
            // LIKE goes through the program's own function, which reads the "*" and "?" patterns,
            // rather than SQLite's operator.
            request.scan.condition =
                " WHERE " + engine::LikeFunction + "(" + field.quoted + ", ?1)";
        }
    }

    for (const SelectText::Order& item : parsed.order)
        request.scan.order.push_back({fieldOf(table, item.field, select), item.descending});
    return request;
}

Cursor Database::openCursor(const QString& table, const CursorRequest& request) {
    return Cursor::open(*connection_,
                        *engine::loadTable(connection_->get(), path_, *tables_, table), request);
}

std::shared_ptr<const TableSchema> Database::tableSchema(const QString& name) {
    return engine::findTable(connection_->get(), path_, *tables_, name);
}

// Reads the connection's last insert, so it counts inserts made by any record set of this handle;
// SQLite gives 0 before the first one.
qint64 Database::lastAddedKey() const {
    return sqlite3_last_insert_rowid(connection_->get());
}

qint64 Database::highestKeyGiven(const QString& table) {
    engine::Statement statement(connection_->get(),
                                "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE",
                                path_);
    const QByteArray name = table.toUtf8();
    // SQLITE_STATIC holds because name outlives the step that reads it.
    sqlite3_bind_text(statement.get(), 1, name.constData(), int(name.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(statement.get());
    // sqlite_sequence holds a row only for a table numbered with AUTOINCREMENT that has had a
    // record added; no row gives 0.
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(statement.get(), 0);
    if (rc != SQLITE_DONE)
        throw engine::engineError(connection_->get(), rc, path_);
    return 0;
}

// Immediate mode takes the write lock at once, so a file held by another writer is waited on for
// the busy timeout and then throws here, not at the first write.
WriteTransaction::WriteTransaction(Database& database)
    : transaction_(std::make_unique<engine::Transaction>(
          database.connection_->get(), database.path(), engine::Transaction::Mode::Immediate)) {}

WriteTransaction::~WriteTransaction() = default;

void WriteTransaction::commit() {
    transaction_->commit();
}

KeyTable::KeyTable(Database& database, QString name)
    : database_(database)
    , name_(std::move(name)) {}

bool KeyTable::exists() {
    sqlite3* db = database_.connection_->get();
    // Read from the file's schema as it stands now, which another handle may have changed.
    engine::Statement statement(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
        database_.path());
    engine::bindValue(statement.get(), 1, name_);
    const int rc = sqlite3_step(statement.get());
    // A read error throws; only no row at all means the table is absent.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw engine::engineError(db, rc, database_.path());
    return rc == SQLITE_ROW;
}

void KeyTable::create() {
    run(keyTableSchema(name_));
}

std::vector<qint64> KeyTable::keys() {
    sqlite3* db = database_.connection_->get();
    const QByteArray key = engine::quoted(QString::fromLatin1(KeyTableField));
    // The names are quoted and the rows are read in ascending key order, which keys() promises.
    engine::Statement statement(
        db, "SELECT " + key + " FROM " + engine::quoted(name_) + " ORDER BY " + key,
        database_.path());
    std::vector<qint64> keys;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(statement.get(), 0));
    if (rc != SQLITE_DONE)
        throw engine::engineError(db, rc, database_.path());
    return keys;
}

void KeyTable::add(qint64 key) {
    // The key is bound as ?1, not spliced; OR IGNORE lets a key already there stay without an
    // error.
    run("INSERT OR IGNORE INTO " + engine::quoted(name_) + " (" +
            engine::quoted(QString::fromLatin1(KeyTableField)) + ") VALUES (?1)",
        key);
}

void KeyTable::remove(qint64 key) {
    run("DELETE FROM " + engine::quoted(name_) + " WHERE " +
            engine::quoted(QString::fromLatin1(KeyTableField)) + " = ?1",
        key);
}

void KeyTable::run(const QByteArray& sql, std::optional<qint64> key) {
    sqlite3* db = database_.connection_->get();
    engine::Statement statement(db, sql, database_.path());
    if (key)
        sqlite3_bind_int64(statement.get(), 1, *key);
    // Every statement run here returns no row: any outcome but SQLITE_DONE, a returned row
    // included, is thrown.
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE)
        throw engine::engineError(db, rc, database_.path());
}

} // namespace storage
