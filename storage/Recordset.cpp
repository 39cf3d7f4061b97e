/*
 * Keeps a record set over one table of a SQLite connection: an ordered list of record keys, a
 * position among them, and one pending addition or change. Opening either scans the keys or takes
 * keys given; outside a write transaction the scan also copies the fields, and a table-kind set
 * loads its keys only on first use. Field reads go first to the pending values, then to that copy
 * while a process-wide write counter and SQLite's data_version show the file unchanged, and
 * otherwise to a RecordWindow that reads the file. Writes bump the counter and patch the key list
 * in place. Each public method checks that the state exists and forwards to Impl; OpeningRead
 * shares the copy and keys apart from the set.
 */
#include "storage/Recordset.h"

#include "storage/Connection.h"
#include "storage/EngineError.h"
#include "storage/FrenchSql.h"
#include "storage/KeyScan.h"
#include "storage/RecordWindow.h"
#include "storage/RecordWrite.h"
#include "storage/SetRequest.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"
#include "storage/Transaction.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <unordered_set>

namespace storage {

using engine::noCurrentRecord;
using engine::RowCopy;
using engine::SetRequest;
using engine::Statement;

namespace {

// Every write through any handle of this process moves this on, so that a record set reads a
// record again rather than serve what it read before the write.
std::atomic<quint64> writeGeneration{0};

// The acquire load pairs with the acq_rel increment in countWrite, so a generation read after a
// write sees that write's increment.
quint64 currentGeneration() {
    return writeGeneration.load(std::memory_order_acquire);
}

// Only ever increases, so a generation taken before a write never equals one read after it; update
// and remove call this after their write succeeded.
void countWrite() {
    writeGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// A text field of a copied record; null when it has no value or holds no text.
QByteArrayView copiedText(const RowCopy& rows, const std::vector<qint64>& keys,
                          std::size_t position, int field) {
    // The key is passed because a Key-tagged field holds no bytes and decodes to the record's key;
    // being an Integer it yields a null view here.
    const engine::SortValue value =
        RowCopy::decode(RowCopy::fieldAt(rows.records[position], field), keys[position]);
    if (value.type != engine::SortValue::Type::Text)
        return {};
    return QByteArrayView(value.bytes.data(), qsizetype(value.bytes.size()));
}

// The record set's state, or the error of a set closed or never opened.
template <typename Impl> Impl& opened(const std::unique_ptr<Impl>& d) {
    // d is null for a default-constructed set, after close(), and in a set that was moved from.
    if (!d)
        throw EngineError(EngineError::Closed,
                          QStringLiteral("Ce jeu d'enregistrements est fermé ou n'a pas été "
                                         "ouvert."));
    return *d;
}

} // namespace

// All the state of an open set; the public Recordset owns it through d and forwards every call to
// it.
struct Recordset::Impl {
    // Where the set stands: before the first record, on one, past the last, both ends (empty,
    // or nothing reached since), or on the gap a deleted record left.
    enum class Where { Bof, On, Eof, BofEof, Gap };
    enum class Pending { None, Add, Edit };

    // The handle's connection, kept open while the set lives.
    std::shared_ptr<const engine::Connection> connection;
    std::shared_ptr<const TableSchema> table;
    // Table sets load their keys lazily and count from the table itself; Snapshot sets refuse
    // every write.
    SetRequest::Kind kind = SetRequest::Kind::Dynaset;
    std::vector<int> fields; // the table position of each field of the set

    // Rowids in the set's order; position indexes this vector whenever where is On or Gap.
    std::vector<qint64> keys;
    bool keysLoaded = false;
    Where where = Where::BofEof;
    std::size_t position = 0;

    // Built on the first read that cannot use the copy, and kept for the set's life.
    std::optional<engine::RecordWindow> window;
    bool backward = false; // the last move went towards the first record

    // The fields copied by the opening scan, used while the file is known unchanged since: no
    // write through this process, and the file's data version the same (checked again after
    // the window's freshness at the latest).
    std::shared_ptr<RowCopy> copy;
    // The write counter when the copy was taken; any later write through the process makes it
    // differ.
    quint64 copyGeneration = 0;
    qint64 copyDataVersion = 0;
    std::chrono::steady_clock::time_point copyChecked;
    // No real position equals size_t(-1), so the first copyUsable always reaches the clock check.
    std::size_t copyCheckedPosition = std::size_t(-1);
    int readsSinceCheck = 0;
    // Prepared once on first use, then stepped and reset at every version check.
    Statement versionStatement;

    Pending pending = Pending::None;
    // The rowid edit() began on; every move drops the pending edit, so it is still the current
    // record at update.
    qint64 editKey = 0;
    // One slot per table field; nullopt means the field was not given in this edit.
    engine::GivenFields values; // by table position
    // Owns the bytes a pending text's view points into; the next such read replaces them.
    QByteArray textRead;        // a pending text, as utf8() last gave it

    sqlite3* db() const { return connection->get(); }
    const QString& path() const { return connection->path(); }

    // Builds the error from the connection's state and the table, and throws; never returns.
    [[noreturn]] void fail(int rc) const {
        throw engine::engineError(db(), rc, path(), table.get());
    }

    // An empty key list leaves the set at both ends; otherwise the first record is current.
    void placeAtStart() {
        where = keys.empty() ? Where::BofEof : Where::On;
        position = 0;
    }

    // Sets opened by open (non-table) or openOver arrive loaded; only a table set scans here, with
    // an empty request and no field list, so it gets keys and never a copy.
    void ensureKeys() {
        if (keysLoaded)
            return;
        keys = engine::scanKeys(db(), path(), *table, {}, nullptr).keys;
        keysLoaded = true;
        placeAtStart();
    }

    // Also sizes values to the table's field count; setState calls this so field look-ups by table
    // position are valid from the start.
    void dropPending() {
        pending = Pending::None;
        values.assign(table->fields.size(), std::nullopt);
    }

    void requireWritable() const {
        if (kind == SetRequest::Kind::Snapshot)
            throw EngineError(EngineError::ReadOnly,
                              QStringLiteral("Modification impossible : ce jeu d'enregistrements "
                                             "est en lecture seule."));
    }

    // Hands off to noCurrentRecord in every state but On, including the Gap a delete leaves.
    qint64 current() {
        ensureKeys();
        if (where != Where::On)
            noCurrentRecord();
        return keys[position];
    }

    // Case-insensitive, first match wins, and the result is a position in the set's fields, not
    // the table's.
    int fieldIndex(const QString& name) const {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (table->fields[std::size_t(fields[i])].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        throw EngineError(EngineError::UnknownField,
                          QStringLiteral("Le champ « %1 » n'existe pas dans ce jeu "
                                         "d'enregistrements.")
                              .arg(name));
    }

    // Valid positions are 0 to fields.size() - 1: with three fields, 3 is refused.
    void checkPosition(int index) const {
        if (index < 0 || std::size_t(index) >= fields.size())
            throw EngineError(
                EngineError::UnknownField,
                QStringLiteral("Ce jeu d'enregistrements n'a pas de champ n° %1.").arg(index));
    }

    // data_version changes when another connection commits to the file. The statement is reset
    // before fail, so it never stays mid-step between checks.
    qint64 dataVersion() {
        if (!versionStatement)
            versionStatement = Statement(db(), "PRAGMA data_version", path(), true);
        const int rc = sqlite3_step(versionStatement.get());
        const qint64 version =
            rc == SQLITE_ROW ? sqlite3_column_int64(versionStatement.get(), 0) : -1;
        sqlite3_reset(versionStatement.get());
        if (rc != SQLITE_ROW)
            fail(rc);
        return version;
    }

    // Cheapest check first: the in-process counter, then the per-record throttle, then the clock,
    // and only when Freshness has passed the data_version query. After a check on one record, its
    // next 15 reads skip the clock and the 16th looks again. A copy found stale is dropped for
    // good, so every later call stops at the first test.
    bool copyUsable() {
        if (!copy)
            return false;
        if (copyGeneration != currentGeneration()) {
            copy.reset();
            return false;
        }
        // Looking at the clock once per record (and now and then on one record) is enough.
        if (position == copyCheckedPosition && ++readsSinceCheck < 16)
            return true;
        copyCheckedPosition = position;
        readsSinceCheck = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - copyChecked >= engine::RecordWindow::Freshness) {
            if (dataVersion() != copyDataVersion) {
                copy.reset();
                return false;
            }
            copyChecked = now;
        }
        return true;
    }

    // The current record's fields as stored now, read through the window of records.
    const engine::Cell* storedRecord() {
        // Passes the direction of the last move and the write generation along with the keys and
        // position; a null result means the record is no longer in the file.
        if (!window)
            window.emplace(table, fields);
        const engine::Cell* cells =
            window->record(db(), path(), keys, position, backward, currentGeneration());
        if (!cells)
            noCurrentRecord(); // deleted through another handle
        return cells;
    }

    // index is a set position; values is indexed by table position (column), while the copy and
    // the window hold the set's fields in set order. A pending addition answers only from values
    // (unset gives a null QVariant); a pending edit answers from values where a field was given.
    // current() runs for its check before any stored read.
    QVariant field(int index) {
        checkPosition(index);
        const std::size_t column = std::size_t(fields[std::size_t(index)]);
        if (pending == Pending::Add)
            return values[column].value_or(QVariant());
        if (pending == Pending::Edit && values[column])
            return *values[column];
        current();
        if (copyUsable()) {
            // Records are read in the set's order, scattered in memory: ask for the next ones
            // early.
#if defined(__GNUC__)
            if (position + 4 < copy->records.size())
                __builtin_prefetch(copy->records[position + 4]);
#endif
            return RowCopy::value(RowCopy::fieldAt(copy->records[position], index), keys[position]);
        }
        return engine::cellValue(storedRecord()[index]);
    }

    // A pending text is converted into textRead; a pending non-string gives a null view. Otherwise
    // the view points straight into the copy or the window's cell, so it lasts only as long as
    // they keep those bytes.
    QByteArrayView utf8(int index) {
        checkPosition(index);
        const std::size_t column = std::size_t(fields[std::size_t(index)]);
        if (pending == Pending::Add || (pending == Pending::Edit && values[column])) {
            const QVariant value = field(index);
            if (value.typeId() != QMetaType::QString)
                return {};
            textRead = value.toString().toUtf8();
            return QByteArrayView(textRead.constData(), textRead.size());
        }
        current();
        if (copyUsable())
            return copiedText(*copy, keys, position, index);
        const engine::Cell& cell = storedRecord()[index];
        if (cell.type != SQLITE_TEXT)
            return {};
        return QByteArrayView(cell.bytes.data(), qsizetype(cell.bytes.size()));
    }

    // ensureKeys first, so a table set answers from its real keys.
    bool bof() {
        ensureKeys();
        return where == Where::Bof || where == Where::BofEof;
    }

    bool eof() {
        ensureKeys();
        return where == Where::Eof || where == Where::BofEof;
    }

    // Discards any earlier pending edit; no current record is needed to add one.
    void addNew() {
        requireWritable();
        dropPending();
        pending = Pending::Add;
    }

    // dropPending runs before current(), so an edit refused for want of a current record still
    // leaves nothing pending.
    void edit() {
        requireWritable();
        dropPending();
        editKey = current();
        pending = Pending::Edit;
    }

    // Checked in order: writable, name known, edit started, field not engine-numbered. A second
    // value for the same field replaces the first.
    void setField(const QString& name, const QVariant& value) {
        requireWritable();
        const int index = fieldIndex(name);
        if (pending == Pending::None)
            throw EngineError(EngineError::NoEdit,
                              QStringLiteral("Le champ « %1 » ne peut être changé qu'après un "
                                             "ajout ou une modification commencés.")
                                  .arg(name));
        const FieldSchema& field = table->fields[std::size_t(fields[std::size_t(index)])];
        if (field.recordKey)
            throw EngineError(EngineError::NotUpdatable,
                              QStringLiteral("Le champ « %1 » est numéroté par la base de données "
                                             "elle-même : il ne peut pas être écrit.")
                                  .arg(field.name));
        values[std::size_t(fields[std::size_t(index)])] = value;
    }

    // Every move discards a pending addition or change, and an empty set refuses all moves.
    void requireRecords() {
        ensureKeys();
        dropPending();
        if (keys.empty())
            noCurrentRecord();
    }

    void moveFirst() {
        requireRecords();
        // backward tells the window which way the set is moving.
        backward = false;
        where = Where::On;
        position = 0;
    }

    void moveLast() {
        requireRecords();
        backward = true;
        where = Where::On;
        position = keys.size() - 1;
    }

    // With keys [a, b, c], On at 2 gives next 3, so Eof. After deleting b at 1, keys are [a, c]
    // and Gap at 1, so next stays 1 and c becomes current.
    void moveNext() {
        requireRecords();
        backward = false;
        std::size_t next = 0;
        switch (where) {
        case Where::On:
            next = position + 1;
            break;
        case Where::Gap:
            next = position; // the record after the deleted one took its place
            break;
        case Where::Bof:
        case Where::BofEof:
            next = 0;
            break;
        case Where::Eof:
            noCurrentRecord();
        }
        if (next < keys.size()) {
            where = Where::On;
            position = next;
        } else {
            where = Where::Eof;
        }
    }

    // In the Gap after deleting b from [a, b, c], position 1 holds c, so position - 1 reaches a,
    // the record before the deleted one. From Eof or BofEof the last record becomes current.
    void movePrevious() {
        requireRecords();
        backward = true;
        switch (where) {
        case Where::On:
        case Where::Gap:
            if (position > 0) {
                where = Where::On;
                position = std::min(position - 1, keys.size() - 1);
            } else {
                where = Where::Bof;
            }
            return;
        case Where::Eof:
        case Where::BofEof:
            where = Where::On;
            position = keys.size() - 1;
            return;
        case Where::Bof:
            noCurrentRecord();
        }
    }

    // The field is looked up over the whole table, not only the set's fields. All matching rowids
    // are collected first, then the keys are walked in set order so the first match is the set's
    // first. The pending edit is dropped even when nothing matches.
    bool findFirst(const QString& name, const QVariant& value) {
        const int column = table->find(name);
        if (column < 0)
            engine::noSuchField(name, table->name);
        ensureKeys();
        dropPending();
        if (keys.empty())
            return false;
        const FieldSchema& field = table->fields[std::size_t(column)];
        // IS rather than = so that a null value finds records whose field is null.
        QByteArray sql = "SELECT rowid FROM " + table->quoted + " WHERE " + field.quoted + " IS ?1";
        // Text fields compare under FrenchCollation rather than the column's own.
        if (field.text)
            sql += QByteArray(" COLLATE ") + engine::FrenchCollation;
        Statement statement(db(), sql, path());
        engine::bindValue(statement.get(), 1, value);
        std::unordered_set<qint64> matching;
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
            matching.insert(sqlite3_column_int64(statement.get(), 0));
        if (rc != SQLITE_DONE)
            fail(rc);
        if (matching.empty())
            return false;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (matching.count(keys[i])) {
                where = Where::On;
                position = i;
                return true;
            }
        }
        return false;
    }

    void update() {
        requireWritable();
        if (pending == Pending::None)
            throw EngineError(EngineError::NoEdit,
                              QStringLiteral("Mise à jour impossible : aucun ajout ni aucune "
                                             "modification n'est en cours."));
        // Whatever the outcome, the pending addition or change ends here.
        const Pending was = pending;
        // The pending data is copied out and dropped before the write, so a thrown write leaves
        // nothing pending; the copy is dropped because the file is about to change.
        const qint64 key = editKey;
        const engine::GivenFields given = values;
        dropPending();
        copy.reset();

        const qint64 written = engine::writeRecord(
            db(), path(), *table, given, was == Pending::Edit ? std::optional(key) : std::nullopt);
        countWrite();
        // A table set whose keys are not loaded yet needs nothing here: its first scan will
        // include the new record.
        if (was == Pending::Add && keysLoaded) {
            keys.push_back(written); // last until the set is reopened
            // The record current before stays current; in a set that was empty, the new one is.
            if (where == Where::BofEof) {
                where = Where::On;
                position = keys.size() - 1;
            }
        }
    }

    // current() comes first so a set with no current record deletes nothing. Zero changes means
    // another handle already removed the record. Erasing the key shifts the following record to
    // this position, which the Gap state relies on.
    void remove() {
        requireWritable();
        dropPending();
        const qint64 key = current();
        copy.reset();
        Statement statement(db(), "DELETE FROM " + table->quoted + " WHERE rowid = ?1", path());
        sqlite3_bind_int64(statement.get(), 1, key);
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE)
            fail(rc);
        if (sqlite3_changes(db()) == 0)
            noCurrentRecord();
        countWrite();
        keys.erase(keys.begin() + std::ptrdiff_t(position));
        where = Where::Gap;
    }

    // Non-table sets count their key list; a table set counts the table at each call, whatever its
    // keys.
    int count() {
        if (kind != SetRequest::Kind::Table)
            return int(keys.size());
        Statement statement(db(), "SELECT count(*) FROM " + table->quoted, path());
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW)
            fail(rc);
        return sqlite3_column_int(statement.get(), 0);
    }
};

namespace {

// request is taken by reference and only its fields are moved out, so open can still read its kind
// and scan afterwards.
template <typename Impl>
std::unique_ptr<Impl> setState(std::shared_ptr<const engine::Connection> connection,
                               SetRequest& request) {
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(connection);
    impl->table = request.table;
    impl->kind = request.kind;
    impl->fields = std::move(request.fields);
    impl->dropPending();
    return impl;
}

} // namespace

// The keys are given and nothing is copied, so every field read goes through the window.
Recordset Recordset::openOver(std::shared_ptr<const engine::Connection> connection,
                              SetRequest request, std::vector<qint64> keys) {
    auto impl = setState<Impl>(std::move(connection), request);
    impl->keys = std::move(keys);
    impl->keysLoaded = true;
    impl->placeAtStart();
    Recordset set;
    set.d = std::move(impl);
    return set;
}

// A table set loads nothing here. Otherwise sqlite3_get_autocommit tells whether the handle is
// outside a transaction; only then are the fields copied, inside a read transaction that also
// reads data_version. Within a write transaction only the keys are scanned and fields come from
// the file.
Recordset Recordset::open(std::shared_ptr<const engine::Connection> connection,
                          SetRequest request) {
    auto impl = setState<Impl>(std::move(connection), request);
    if (request.kind != SetRequest::Kind::Table) {
        sqlite3* db = impl->db();
        // The scan and the data version in one read transaction, so that the copy of the
        // fields is known to match that version.
        const bool copying = sqlite3_get_autocommit(db);
        std::optional<engine::Transaction> reading;
        if (copying)
            reading.emplace(db, impl->path());
        // Taken before the scan, so any write counted after it marks the copy stale.
        impl->copyGeneration = currentGeneration();
        engine::ScanResult scanned = engine::scanKeys(db, impl->path(), *impl->table, request.scan,
                                                      copying ? &impl->fields : nullptr);
        impl->keys = std::move(scanned.keys);
        if (copying) {
            impl->copyDataVersion = impl->dataVersion();
            impl->copy = std::move(scanned.rows);
            impl->copyChecked = std::chrono::steady_clock::now();
            reading->commit();
        }
        impl->keysLoaded = true;
        impl->placeAtStart();
    }
    Recordset set;
    set.d = std::move(impl);
    return set;
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

bool Recordset::isOpen() const {
    return d != nullptr;
}

void Recordset::close() {
    d.reset();
}

bool Recordset::bof() const {
    return opened(d).bof();
}

bool Recordset::eof() const {
    return opened(d).eof();
}

int Recordset::recordCount() const {
    return opened(d).count();
}

void Recordset::moveFirst() {
    opened(d).moveFirst();
}

void Recordset::moveLast() {
    opened(d).moveLast();
}

void Recordset::moveNext() {
    opened(d).moveNext();
}

void Recordset::movePrevious() {
    opened(d).movePrevious();
}

bool Recordset::findFirst(const QString& field, const QVariant& value) {
    return opened(d).findFirst(field, value);
}

QVariant Recordset::field(int position) const {
    return opened(d).field(position);
}

QByteArrayView Recordset::fieldUtf8(int position) const {
    return opened(d).utf8(position);
}

// The name is resolved against the set's fields, not the whole table.
QVariant Recordset::field(const QString& name) const {
    Impl& impl = opened(d);
    return impl.field(impl.fieldIndex(name));
}

int Recordset::fieldCount() const {
    // The set's fields, which may be fewer than the table's.
    return int(opened(d).fields.size());
}

void Recordset::addNew() {
    opened(d).addNew();
}

void Recordset::edit() {
    opened(d).edit();
}

void Recordset::setField(const QString& name, const QVariant& value) {
    opened(d).setField(name, value);
}

void Recordset::update() {
    opened(d).update();
}

void Recordset::cancelUpdate() {
    // Only drops the pending edit; the position is unchanged.
    opened(d).dropPending();
}

void Recordset::remove() {
    opened(d).remove();
}

qint64 Recordset::currentKey() const {
    return opened(d).current();
}

// Shares the copy and takes its own copy of the keys, so later deletes and adds in the set do not
// change it; null once the set has dropped its copy.
std::shared_ptr<const OpeningRead> Recordset::openingRead() const {
    const Impl& impl = opened(d);
    if (!impl.copy)
        return nullptr;
    auto read = std::make_shared<OpeningRead>();
    read->rows_ = impl.copy;
    read->keys_ = impl.keys;
    return read;
}

// position indexes the keys as copied; field is a set position, reached by walking the fields
// before it.
QVariant OpeningRead::field(int position, int field) const {
    const auto at = std::size_t(position);
    return RowCopy::value(RowCopy::fieldAt(rows_->records[at], field), keys_[at]);
}

QByteArrayView OpeningRead::fieldUtf8(int position, int field) const {
    return copiedText(*rows_, keys_, std::size_t(position), field);
}

} // namespace storage
