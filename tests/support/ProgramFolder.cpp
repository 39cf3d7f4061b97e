/*
 * Lays out program folders for tests. layOutProgramFolder makes the data folders, has
 * copyTemplatesAndHelp fill in the templates and the help file, creates the call log and the
 * directory, and then adds one row to table Agenda. copyOrMake copies each file from the source
 * tree's data folder when it is there, and otherwise writes a short placeholder.
 */
#include "ProgramFolder.h"

#include "storage/Database.h"
#include "storage/Paths.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace testing {

namespace {

void copyOrMake(const QString& source, const QString& target) {
    // The target's folder is made first so that the copy or the write has somewhere to go. The old
    // target is removed because QFile::copy does not overwrite an existing file.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (QFile::exists(source)) {
        // A failed QVERIFY returns from this helper only. The test is marked failed, but the
        // caller goes on to its next file.
        QVERIFY(QFile::copy(source, target));
        return;
    }
    // The start-up only looks for the file; its content is read by other parts.
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Calvora test fixture\r\n");
}

} // namespace

void copyTemplatesAndHelp(const QString& folder) {
    // CALVORA_SOURCE_DIR must expand to a string literal, since it is joined to "/data" at compile
    // time.
    const QString data = QStringLiteral(CALVORA_SOURCE_DIR "/data");
    for (const QString& name : storage::ReportTemplates)
        copyOrMake(data + QStringLiteral("/Etat/") + name, storage::templatePath(folder, name));
    copyOrMake(data + QStringLiteral("/Help/") + storage::HelpFile, storage::helpPath(folder));
}

void layOutProgramFolder(const QString& folder) {
    for (const QString& name : storage::DataFolders)
        QDir(folder).mkpath(name);
    copyTemplatesAndHelp(folder);
    // The call log and the directory are created only once the data folders exist.
    storage::createCallLog(storage::callLogPath(folder));
    storage::createDirectory(storage::directoryPath(folder));
    // One correspondent, so that the directory window loads without a notice.
    const auto directory = storage::Database::open(storage::directoryPath(folder));
    storage::Recordset table = directory->openTable(QStringLiteral("Agenda"));
    table.addNew();
    table.setField(QStringLiteral("Num"), QStringLiteral("0102030405"));
    table.setField(QStringLiteral("Noms"), QStringLiteral("Dupont"));
    table.update();
}

} // namespace testing
