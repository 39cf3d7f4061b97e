#include "storage/DatabaseCheck.h"

#include "storage/Connection.h"
#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/SchemaReader.h"
#include "storage/SqliteErrors.h"

#include <QFileInfo>

namespace storage {

namespace {

// What the file system tells without opening the file. The file itself is read by SQLite alone:
// on Linux, closing any handle on a file drops every lock the process holds on it, so a plain
// handle closed while a connection of the process is open would leave that connection unguarded
// (another program could then take its write-ahead journal away).
void checkFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw engine::fileNotFound(path);
    if (info.isDir())
        throw EngineError(
            EngineError::NotADatabase,
            QStringLiteral("« %1 » est un dossier, pas une base de données.").arg(shownPath(path)));
    if (info.size() == 0)
        throw EngineError(EngineError::NotADatabase,
                          QStringLiteral("Le fichier « %1 » est vide : il ne contient pas de base "
                                         "de données.")
                              .arg(shownPath(path)));
}

} // namespace

void checkCallLog(const QString& path) {
    checkDatabase(path, callLogLayout());
}

void checkDirectory(const QString& path) {
    checkDatabase(path, directoryLayout());
}

void checkDatabase(const QString& path, const TableLayout& layout) {
    checkFile(path);
    // A journal beside the file: another handle may be writing through it, so the file is read
    // through it, with the locks of any reader. Otherwise the file alone tells all, and is read
    // without making a journal.
    const bool journal = QFileInfo::exists(path + QStringLiteral("-wal"));
    const engine::Connection connection(path, journal ? engine::Connection::Access::ReadOnly
                                                      : engine::Connection::Access::AsItStands);
    engine::TableCache tables;
    const auto table = engine::loadTable(connection.get(), path, tables, layout.table);

    QStringList missing;
    for (const QString& field : layout.fields)
        if (table->find(field) < 0)
            missing << QStringLiteral("« %1 »").arg(field);
    if (missing.isEmpty())
        return;
    const QString text = missing.size() == 1
                             ? QStringLiteral("La table « %1 » de la base de données « %2 » n'a "
                                              "pas de champ %3.")
                             : QStringLiteral("La table « %1 » de la base de données « %2 » n'a "
                                              "pas les champs %3.");
    throw EngineError(EngineError::UnknownField,
                      text.arg(table->name, shownPath(path), missing.join(QStringLiteral(", "))));
}

} // namespace storage
