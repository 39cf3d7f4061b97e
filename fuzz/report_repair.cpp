// The start-up repair over any content of the call-report file, beside a call log that holds
// three calls (the first two with their blocks in the seed). Besides the sanitizers' findings, it
// stops on a repair that takes off more than a block cut short at the end of the file.

#include "calling/CallReport.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Folder {
    Folder()
        : dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/calvora-XXXXXX")
                                                        : QDir::tempPath() + "/calvora-XXXXXX") {
        for (const QString& sub : storage::DataFolders)
            QDir(dir.path()).mkpath(sub);
        pristine = dir.filePath(QStringLiteral("Comm.pristine"));
        storage::createCallLog(pristine);
        auto log = storage::Database::open(pristine);
        storage::Recordset comm = log->openTable(QStringLiteral("Comm"));
        for (const char* name : {"Dupont", "Martin", "Durand"}) {
            comm.addNew();
            comm.setField(QStringLiteral("Noms"), QString::fromLatin1(name));
            comm.setField(QStringLiteral("Num"), QStringLiteral("0102"));
            comm.update();
        }
    }
    // The call log as it was before the last run's repair mended it.
    void resetCallLog() const {
        const QString path = storage::callLogPath(dir.path());
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        QFile::copy(pristine, path);
    }
    QTemporaryDir dir;
    QString pristine;
};

// Whether a line of the text begins with a closing rule of 47 asterisks.
bool holdsARule(QByteArrayView text) {
    for (qsizetype at = 0; at + 47 <= text.size(); ++at) {
        if ((at == 0 || text[at - 1] == '\r' || text[at - 1] == '\n') &&
            text.sliced(at, 47) == QByteArray(47, '*'))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    folder.resetCallLog();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString report = storage::reportTextPath(folder.dir.path());
    {
        QFile file(report);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(input) != input.size())
            std::abort();
    }
    calling::repairCallReport(folder.dir.path());
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray after = file.readAll();
    // What went is a block cut short at the end: no closing rule, fewer than eleven lines.
    qsizetype kept = 0;
    while (kept < input.size() && kept < after.size() && input[kept] == after[kept])
        ++kept;
    const QByteArrayView gone = QByteArrayView(input).sliced(kept);
    if (holdsARule(gone) || gone.count('\n') + gone.count('\r') > 20)
        std::abort();

    // A stop reads the file back from its end only: the same content behind more older blocks
    // than it reads at first, so that what it reads starts anywhere in the content.
    static const QByteArray older =
        calling::reportBlockBytes(calling::reportBlockLines(calling::CallReportEntry()))
            .repeated(400);
    {
        QFile file(report);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(older + input) != older.size() + input.size())
            std::abort();
    }
    if (calling::appendReportBlock(report, calling::reportBlockLines(calling::CallReportEntry()))) {
        if (!file.seek(0))
            std::abort();
        if (!file.read(older.size()).startsWith(older))
            std::abort();
    }
    return 0;
}
