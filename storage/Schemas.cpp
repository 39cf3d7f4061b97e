#include "storage/Schemas.h"

#include "platform/SystemError.h"
#include "storage/CallLogTable.h"
#include "storage/Connection.h"
#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/SchemaReader.h"
#include "storage/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <iterator>

#include <sqlite3.h>

namespace storage {

namespace {

const FieldDefinition DirectoryFields[] = {{"Num", 14, true}, {"Noms", 30, true}};

// Plain SQLite: no collation of ours appears in the schema, so any SQLite tool reads and writes
// the files. Each text field refuses the empty text and a text longer than its size through
// named checks, which the engine turns into its own errors.
QByteArray textFields(const FieldDefinition* begin, const FieldDefinition* end) {
    QByteArray fields;
    for (const FieldDefinition* f = begin; f != end; ++f) {
        const QByteArray field(f->name);
        if (f->recordKey) {
            fields +=
                (f == begin ? "    " : ",\n    ") + field + " INTEGER PRIMARY KEY AUTOINCREMENT";
            continue;
        }
        const QByteArray characters = QByteArray::number(f->size);
        fields += (f == begin ? "    " : ",\n    ") + field + " TEXT(" + characters + ")" +
                  (f->required ? " NOT NULL" : "") + "\n        CONSTRAINT size_" + field + "_" +
                  characters + " CHECK (length(" + field + ") <= " + characters + ")" +
                  "\n        CONSTRAINT empty_" + field + " CHECK (" + field + " <> '')";
    }
    return fields;
}

QByteArray callLogSchema() {
    const QByteArray table(CallLogTable::Name);
    return "CREATE TABLE " + table + " (\n" +
           textFields(std::begin(CallLogTable::Fields), std::end(CallLogTable::Fields)) +
           "\n);\n"
           "CREATE UNIQUE INDEX PrimaryKey ON " +
           table + " (" + CallLogTable::Fields[CallLogTable::Idx].name + ");\n" +
           keyTableSchema(QString::fromLatin1(OwedBlocksTable::Name)) + ";\n";
}

QByteArray directorySchema() {
    // Two correspondents never share a number, whatever the case of its letters.
    return "CREATE TABLE Agenda (\n" +
           textFields(std::begin(DirectoryFields), std::end(DirectoryFields)) +
           "\n);\n"
           "CREATE UNIQUE INDEX \"Index\" ON Agenda (Num COLLATE NOCASE);\n";
}

QStringList names(const FieldDefinition* begin, const FieldDefinition* end) {
    QStringList list;
    for (const FieldDefinition* f = begin; f != end; ++f)
        list << QString::fromLatin1(f->name);
    return list;
}

[[noreturn]] void cannotCreate(const QString& path, const QString& reason) {
    throw EngineError(EngineError::CannotCreate,
                      QStringLiteral("Impossible de créer la base de données « %1 » : %2.")
                          .arg(shownPath(path), reason));
}

void removeFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Why a new file cannot be made at path, in the user's words.
QString creationObstacle(const QString& path, const QFile& attempt) {
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("un dossier de ce nom existe déjà");
    if (info.exists())
        return QStringLiteral("un fichier de ce nom existe déjà");
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("le dossier « %1 » n'existe pas").arg(shownPath(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("l'écriture est refusée dans le dossier « %1 »")
            .arg(shownPath(folder.filePath()));
    return platform::fileErrorReason(attempt);
}

void createDatabase(const QString& path, const QByteArray& schema) {
    // The file is made here, never over an existing one.
    {
        QFile file(path);
        if (QFileInfo::exists(path) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            cannotCreate(path, creationObstacle(path, file));
    }

    try {
        engine::Connection connection(path, engine::Connection::Access::ReadWrite);
        connection.execute("PRAGMA synchronous=FULL");
        // One transaction: a failure leaves no half-made schema.
        engine::Transaction transaction(connection.get(), path);
        connection.execute(schema.constData());
        transaction.commit();
        // Like every handle, the creation leaves a file on read-only media in its mode.
        sqlite3_exec(connection.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    } catch (const EngineError& error) {
        removeFiles(path);
        if (!error.reason().isEmpty())
            cannotCreate(path, error.reason());
        throw EngineError(EngineError::CannotCreate,
                          QStringLiteral("Impossible de créer la base de données « %1 ». %2")
                              .arg(shownPath(path), error.message()));
    }
}

} // namespace

QByteArray keyTableSchema(const QString& table) {
    return "CREATE TABLE IF NOT EXISTS " + engine::quoted(table) + " (" +
           engine::quoted(QString::fromLatin1(KeyTableField)) + " INTEGER PRIMARY KEY)";
}

TableLayout callLogLayout() {
    return {QString::fromLatin1(CallLogTable::Name),
            names(std::begin(CallLogTable::Fields), std::end(CallLogTable::Fields))};
}

TableLayout directoryLayout() {
    return {QStringLiteral("Agenda"),
            names(std::begin(DirectoryFields), std::end(DirectoryFields))};
}

void createCallLog(const QString& path) {
    createDatabase(path, callLogSchema());
}

void createDirectory(const QString& path) {
    createDatabase(path, directorySchema());
}

} // namespace storage
