/*
 * Builds a throwaway program folder on disk for tests and reads its directory back. The
 * constructor lays out the Bdd, Print and Etat folders, copies the shipped report templates and
 * creates the call log; unless told not to, it then creates the directory file and fills table
 * Agenda inside one write transaction. stored() later reopens that file on a handle of its own and
 * returns the rows sorted by number.
 */
#include "DirectoryFolder.h"

#include "storage/Database.h"
#include "storage/Paths.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace testing {

// Names are zero-padded to five digits so their text order matches number order: i = 7 gives "Nom
// 00007" at "100007". This only holds while count stays at or below 100000.
QList<Correspondent> numberedCorrespondents(int count) {
    QList<Correspondent> correspondents;
    for (int i = 0; i < count; ++i)
        correspondents << Correspondent{QStringLiteral("Nom %1").arg(i, 5, 10, QLatin1Char('0')),
                                        QString::number(100000 + i)};
    return correspondents;
}

DirectoryFolder::DirectoryFolder(const QList<Correspondent>& correspondents, bool withDirectory) {
    QDir(dir_.path()).mkpath(QStringLiteral("Bdd"));
    QDir(dir_.path()).mkpath(QStringLiteral("Print"));
    // The shipped templates, for the print commands.
    QDir(dir_.path()).mkpath(QStringLiteral("Etat"));
    const QDir shipped(QStringLiteral(CALVORA_SOURCE_DIR "/data/Etat"));
    for (const QString& name : storage::ReportTemplates)
        QFile::copy(shipped.filePath(name), storage::templatePath(dir_.path(), name));
    storage::createCallLog(storage::callLogPath(dir_.path()));
    // With withDirectory false, the folder keeps its call log and templates but has no directory
    // file at all.
    if (!withDirectory)
        return;
    storage::createDirectory(directoryFile());
    auto database = storage::Database::open(directoryFile());
    // Together: a long directory is written at once.
    storage::WriteTransaction writing(*database);
    {
        // The inner block ends the recordset's life before commit() runs.
        storage::Recordset table = database->openTable(QStringLiteral("Agenda"));
        for (const Correspondent& correspondent : correspondents) {
            table.addNew();
            table.setField(QStringLiteral("Noms"), correspondent.name);
            table.setField(QStringLiteral("Num"), correspondent.number);
            table.update();
        }
    }
    writing.commit();
}

QString DirectoryFolder::directoryFile() const {
    return storage::directoryPath(dir_.path());
}

QList<Correspondent> DirectoryFolder::stored() const {
    QList<Correspondent> found;
    auto database = storage::Database::open(directoryFile());
    storage::Recordset table = database->openTable(QStringLiteral("Agenda"));
    while (!table.eof()) {
        found << Correspondent{table.field(QStringLiteral("Noms")).toString(),
                               table.field(QStringLiteral("Num")).toString()};
        table.moveNext();
    }
    // The rows are sorted here, so the result does not depend on the order the table is read in.
    // For numberedCorrespondents() the sort gives back the order that was stored.
    std::sort(found.begin(), found.end(),
              [](const Correspondent& a, const Correspondent& b) { return a.number < b.number; });
    return found;
}

} // namespace testing
