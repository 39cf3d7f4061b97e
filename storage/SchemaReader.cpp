#include "storage/SchemaReader.h"

#include "storage/SqliteErrors.h"
#include "storage/Statement.h"

#include <sqlite3.h>

namespace storage::engine {

// Example: the name a"b gives "a""b", so a quote inside the name cannot end the quoted identifier
// early.
QByteArray quoted(const QString& name) {
    QByteArray utf8 = name.toUtf8();
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

bool hasTextAffinity(const QString& declared) {
    const QString upper = declared.toUpper();
    // The INT test comes first and wins: "VARCHAR(30)" gives true, "BIGINT" false, and an empty
    // declared type false.
    if (upper.contains(QLatin1String("INT")))
        return false;
    return upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
           upper.contains(QLatin1String("TEXT"));
}

namespace {

// The field positions of each unique index; an index on an expression is left out.
std::vector<std::vector<int>> uniqueIndexes(sqlite3* db, const QString& path,
                                            const QString& table) {
    std::vector<std::vector<int>> indexes;
    Statement list(db, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\"", path);
    bindValue(list.get(), 1, table);
    // Prepared once and rebound for each index name; the reset after each inner loop is what
    // allows the next bind.
    Statement fields(db, "SELECT cid FROM pragma_index_info(?1)", path);
    int rc;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        bindValue(
            fields.get(), 1,
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0))));
        std::vector<int> positions;
        bool plain = true;
        int step;
        while ((step = sqlite3_step(fields.get())) == SQLITE_ROW) {
            const int position = sqlite3_column_int(fields.get(), 0);
            // A negative column number means the index covers something other than a plain column
            // (an expression or the rowid), so the whole index is dropped.
            plain = plain && position >= 0;
            positions.push_back(position);
        }
        // Reset before the error check, so the statement is ready for the next index whatever the
        // outcome.
        sqlite3_reset(fields.get());
        if (step != SQLITE_DONE)
            throw engineError(db, step, path);
        if (plain && !positions.empty())
            indexes.push_back(positions);
    }
    if (rc != SQLITE_DONE)
        throw engineError(db, rc, path);
    return indexes;
}

} // namespace

// The fields and indexes come from the schema the handle read when it opened.
std::shared_ptr<const TableSchema> findTable(sqlite3* db, const QString& path, TableCache& cache,
                                             const QString& name) {
    // The lower-case key makes "Agenda" and "AGENDA" share one entry; a hit skips every SQLite
    // call.
    const QString lookup = name.toLower();
    const auto known = cache.byName.find(lookup);
    if (known != cache.byName.end())
        return known->second;

    // SQLite's own tables are reported as absent and are never cached.
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        return nullptr;
    const QByteArray nameUtf8 = name.toUtf8();
    // With no column name, this call only checks that the table exists; SQLITE_ERROR means there
    // is no such table.
    int rc = sqlite3_table_column_metadata(db, "main", nameUtf8.constData(), nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
    if (rc == SQLITE_ERROR)
        return nullptr;
    if (rc != SQLITE_OK)
        throw engineError(db, rc, path);

    // Prepared, never run: its result columns are the table's fields.
    Statement all(db, "SELECT * FROM main." + quoted(name), path);
    sqlite3_stmt* statement = all.get();
    auto table = std::make_shared<TableSchema>();
    // Takes the name as the schema stores it, so the cached schema keeps the file's case even when
    // the caller wrote another.
    table->name = QString::fromUtf8(sqlite3_column_table_name(statement, 0));
    table->quoted = quoted(table->name);
    const QByteArray tableUtf8 = table->name.toUtf8();
    int keyFields = 0;
    int keyField = -1;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const char* fieldName = sqlite3_column_origin_name(statement, i);
        const char* declared = sqlite3_column_decltype(statement, i);
        FieldSchema field;
        field.name = QString::fromUtf8(fieldName);
        field.declared = QString::fromUtf8(declared ? declared : "");
        field.quoted = quoted(field.name);
        field.text = hasTextAffinity(field.declared);
        int primaryKey = 0;
        rc = sqlite3_table_column_metadata(db, "main", tableUtf8.constData(), fieldName, nullptr,
                                           nullptr, nullptr, &primaryKey, nullptr);
        if (rc != SQLITE_OK)
            throw engineError(db, rc, path);
        if (primaryKey) {
            ++keyFields;
            keyField = int(table->fields.size());
        }
        table->fields.push_back(field);
    }
    // Only a single-field key declared exactly INTEGER, in any case, is SQLite's rowid alias;
    // "INT" or a two-field key leaves every field unmarked.
    if (keyFields == 1 && table->fields[std::size_t(keyField)].declared.compare(
                              QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        table->fields[std::size_t(keyField)].recordKey = true;
    table->uniqueIndexes = uniqueIndexes(db, path, table->name);

    // Stored only after every step succeeded, so a failure in between caches nothing.
    cache.byName[lookup] = table;
    return table;
}

std::shared_ptr<const TableSchema> loadTable(sqlite3* db, const QString& path, TableCache& cache,
                                             const QString& name) {
    auto table = findTable(db, path, cache, name);
    if (!table)
        noSuchTable(path, name);
    return table;
}

} // namespace storage::engine
