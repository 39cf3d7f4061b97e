#include "storage/RecordWrite.h"

#include "storage/FrenchSql.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"
#include "storage/Transaction.h"

#include <sqlite3.h>

namespace storage::engine {

namespace {

QByteArray mark(std::size_t number) {
    return "?" + QByteArray::number(qulonglong(number));
}

// The unique indexes that SQLite alone would not keep unique under the French order: those on
// a text field whose value this write gives.
std::vector<const std::vector<int>*> indexesToCheck(const TableSchema& table,
                                                    const GivenFields& given) {
    std::vector<const std::vector<int>*> indexes;
    for (const std::vector<int>& index : table.uniqueIndexes) {
        bool text = false;
        bool written = false;
        for (int field : index) {
            text = text || table.fields[std::size_t(field)].text;
            written = written || given[std::size_t(field)].has_value();
        }
        if (text && written)
            indexes.push_back(&index);
    }
    return indexes;
}

// The value a field will hold after the write.
QVariant valueAfter(sqlite3* db, const QString& path, const TableSchema& table,
                    const GivenFields& given, std::optional<qint64> key, int field) {
    if (given[std::size_t(field)])
        return *given[std::size_t(field)];
    if (!key)
        return QVariant(); // left to the engine: no value
    Statement stored(db,
                     "SELECT " + table.fields[std::size_t(field)].quoted + " FROM " + table.quoted +
                         " WHERE rowid = ?1",
                     path);
    sqlite3_bind_int64(stored.get(), 1, *key);
    if (sqlite3_step(stored.get()) != SQLITE_ROW)
        noCurrentRecord();
    Cell cell;
    readCell(stored.get(), 0, cell);
    return cellValue(cell);
}

// Throws DuplicateKey when another record holds, in every field of the index, a value equal
// under the engine's comparison.
void checkUnique(sqlite3* db, const QString& path, const TableSchema& table,
                 const GivenFields& given, std::optional<qint64> key,
                 const std::vector<int>& index) {
    QByteArray sql = "SELECT 1 FROM " + table.quoted + " WHERE ";
    QVariantList values;
    for (std::size_t i = 0; i < index.size(); ++i) {
        const FieldSchema& field = table.fields[std::size_t(index[i])];
        const QVariant value = valueAfter(db, path, table, given, key, index[i]);
        if (value.isNull())
            return; // no value repeats no other
        sql += (i ? " AND " : "") + field.quoted + " = " + mark(i + 1);
        if (field.text)
            sql += QByteArray(" COLLATE ") + FrenchCollation;
        values << value;
    }
    if (key)
        sql += " AND rowid <> " + mark(index.size() + 1);
    Statement statement(db, sql + " LIMIT 1", path);
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement.get(), i + 1, values[i]);
    if (key)
        sqlite3_bind_int64(statement.get(), int(index.size() + 1), *key);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        throw duplicateKey(index.size() == 1 ? table.fields[std::size_t(index[0])].name : QString(),
                           table.name);
    if (rc != SQLITE_DONE)
        throw engineError(db, rc, path, &table);
}

QByteArray writeStatement(const TableSchema& table, const std::vector<std::size_t>& set,
                          bool adding) {
    if (adding) {
        if (set.empty())
            return "INSERT INTO " + table.quoted + " DEFAULT VALUES";
        QByteArray names, marks;
        for (std::size_t i = 0; i < set.size(); ++i) {
            names += (i ? ", " : "") + table.fields[set[i]].quoted;
            marks += (i ? ", " : "") + mark(i + 1);
        }
        return "INSERT INTO " + table.quoted + " (" + names + ") VALUES (" + marks + ")";
    }
    if (set.empty())
        return "UPDATE " + table.quoted + " SET rowid = rowid WHERE rowid = ?1";
    QByteArray assignments;
    for (std::size_t i = 0; i < set.size(); ++i)
        assignments += (i ? ", " : "") + table.fields[set[i]].quoted + " = " + mark(i + 1);
    return "UPDATE " + table.quoted + " SET " + assignments +
           " WHERE rowid = " + mark(set.size() + 1);
}

} // namespace

qint64 writeRecord(sqlite3* db, const QString& path, const TableSchema& table,
                   const GivenFields& given, std::optional<qint64> key) {
    std::vector<std::size_t> set;
    for (std::size_t f = 0; f < given.size(); ++f)
        if (given[f])
            set.push_back(f);

    // The check and the write in one transaction that holds the write lock from its start, so
    // that no other handle stores the same value in between: one of their own unless the handle
    // is already in a transaction, which keeps them together.
    const auto checks = indexesToCheck(table, given);
    std::optional<Transaction> writing;
    if (!checks.empty()) {
        if (sqlite3_get_autocommit(db))
            writing.emplace(db, path, Transaction::Mode::Immediate);
        for (const std::vector<int>* index : checks)
            checkUnique(db, path, table, given, key, *index);
    }

    Statement statement(db, writeStatement(table, set, !key), path);
    for (std::size_t i = 0; i < set.size(); ++i)
        bindValue(statement.get(), int(i + 1), *given[set[i]]);
    if (key)
        sqlite3_bind_int64(statement.get(), int(set.size() + 1), *key);
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE)
        throw engineError(db, rc, path, &table);
    if (key && sqlite3_changes(db) == 0)
        noCurrentRecord(); // deleted through another handle meanwhile
    const qint64 written = key ? *key : sqlite3_last_insert_rowid(db);
    statement.finalize();
    if (writing)
        writing->commit();
    return written;
}

} // namespace storage::engine
