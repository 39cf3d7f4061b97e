#include "storage/Database.h"

#include "storage/EngineSupport.h"

#include <QDir>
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
                          .arg(QDir::toNativeSeparators(path), reason));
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
        return QStringLiteral("le dossier « %1 » n'existe pas")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("l'écriture est refusée dans le dossier « %1 »")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    return attempt.errorString();
}

void createDatabase(const QString& path, const QByteArray& schema) {
    // The file is made here, never over an existing one.
    {
        QFile file(path);
        if (QFileInfo::exists(path) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            cannotCreate(path, creationObstacle(path, file));
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString failure;
    if (rc == SQLITE_OK) {
        engine::prepareHandle(db);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // One transaction: a failure leaves no half-made schema.
        const QByteArray script = "BEGIN;\n" + schema + "COMMIT;";
        char* error = nullptr;
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            failure = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
            sqlite3_free(error);
        } else {
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        }
    } else {
        failure = QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close_v2(db);
    if (!failure.isEmpty()) {
        removeFiles(path);
        cannotCreate(path, failure);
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
