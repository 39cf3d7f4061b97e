// The start-up repair over any content of the call-report file, beside a call log that holds
// three calls (the first two with their blocks in the seed). Besides the sanitizers' findings, it
// stops on a repair or a stop that takes off any byte but those of a block cut short at the end
// of the file, as a stop cut off leaves it.

#include "calling/CallStore.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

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

// Where each line of the text starts, the text's size last; a line ends at CR LF, LF or CR.
std::vector<qsizetype> lineStarts(QByteArrayView text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' ||
            (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
            starts.push_back(at + 1);
    }
    if (starts.back() != text.size())
        starts.push_back(text.size());
    return starts;
}

// Whether the text from a line's start on is what a stop cut off can leave of a block: its first
// line begins with the numbered banner up to the number, or is a part of it with nothing after;
// none of its lines is a closing rule; fewer than eleven of its lines are ended.
bool isBlockCutShort(QByteArrayView text, qsizetype from) {
    static const QByteArray banner = calling::numberedBannerStart();
    const QByteArrayView rest = text.sliced(from);
    if (rest.isEmpty() || !(rest.startsWith(banner) || QByteArrayView(banner).startsWith(rest)))
        return false;
    const std::vector<qsizetype> starts = lineStarts(rest);
    int ended = 0;
    for (std::size_t line = 0; line + 1 < starts.size(); ++line) {
        const QByteArrayView part = rest.sliced(starts[line], starts[line + 1] - starts[line]);
        if (part.startsWith(QByteArray(47, '*')))
            return false;
        ended += part.endsWith('\n') || part.endsWith('\r');
    }
    return ended <= 10;
}

// Whether after keeps every byte of before but, at most, a block cut short at its end (blocks
// appended after are fine).
bool onlyABlockCutShortWent(QByteArrayView before, QByteArrayView after) {
    if (after.startsWith(before))
        return true;
    for (const qsizetype start : lineStarts(before)) {
        if (after.startsWith(before.first(start)) && isBlockCutShort(before, start))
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
    if (!onlyABlockCutShortWent(input, file.readAll()))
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
        if (!file.seek(0) || !onlyABlockCutShortWent(older + input, file.readAll()))
            std::abort();
    }
    return 0;
}
