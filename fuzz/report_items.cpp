// The call-report file's items over any content, read as the report viewer reads them: from the
// bytes in memory and from a file, the items found by their line marks one by one and in order.
// Besides the sanitizers' findings, it stops on any item that differs from the reading rule
// spelt out byte by byte.

#include "calling/CallReport.h"
#include "support/ReportItemsReference.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void expectItems(const calling::ReportItems& items, const QStringList& expected) {
    if (items.size() != expected.size())
        std::abort();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (items.at(i) != expected[i])
            std::abort();
    }
    if (items.toList() != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/calvora-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/calvora-XXXXXX"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList expected = testing::referenceItems(bytes);
    expectItems(calling::ReportItems(bytes), expected);

    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    const calling::ReportFileItems read = calling::readReportFile(path);
    if (read.status != calling::ReportFileItems::Read)
        std::abort();
    expectItems(read.items, expected);
    return 0;
}
