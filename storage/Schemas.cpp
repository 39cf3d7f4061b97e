#include "storage/Schemas.h"

#include "platform/SystemError.h"
#include "storage/Connection.h"
#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/Transaction.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace storage {

namespace {

// Plain SQLite: no collation of ours appears in the schema, so any SQLite tool reads and writes
// the files. Each text field refuses the empty text and a text longer than its size through
// named checks, which the engine turns into its own errors.
QByteArray textField(const char* name, int size, bool required) {
    const QByteArray field(name);
    const QByteArray characters = QByteArray::number(size);
    return "    " + field + " TEXT(" + characters + ")" + (required ? " NOT NULL" : "") +
           "\n        CONSTRAINT size_" + field + "_" + characters + " CHECK (length(" + field +
           ") <= " + characters + ")" + "\n        CONSTRAINT empty_" + field + " CHECK (" + field +
           " <> '')";
}

QByteArray callLogSchema() {
    return "CREATE TABLE Comm (\n"
           "    Idx INTEGER PRIMARY KEY AUTOINCREMENT,\n" +
           textField("Num", 14, false) + ",\n" + textField("Noms", 30, false) + ",\n" +
           textField("Dates", 8, false) + ",\n" + textField("Heures", 8, false) + ",\n" +
           textField("Durees", 8, false) + ",\n" + textField("Tarifs", 6, false) +
           "\n);\n"
           "CREATE UNIQUE INDEX PrimaryKey ON Comm (Idx);\n";
}

QByteArray directorySchema() {
    // Two correspondents never share a number, whatever the case of its letters.
    return "CREATE TABLE Agenda (\n" + textField("Num", 14, true) + ",\n" +
           textField("Noms", 30, true) +
           "\n);\n"
           "CREATE UNIQUE INDEX \"Index\" ON Agenda (Num COLLATE NOCASE);\n";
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

void createCallLog(const QString& path) {
    createDatabase(path, callLogSchema());
}

void createDirectory(const QString& path) {
    createDatabase(path, directorySchema());
}

} // namespace storage
