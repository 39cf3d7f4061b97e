// The report-file command on a large call-report file, as the user meets it: the first opening
// in a fresh process, the file in the page cache.
//   report_file write <program folder> <blocks>   writes ReportText/Calvora.txt of that many calls
//   report_file open <program folder>             opens it once in the counter window and prints
//       "ms M peak_bytes P file_bytes F lines L": the milliseconds until the list is filled and its
//       first line shown, and the peak resident size the command added (VmHWM less the resident
//       size before).
// bench/run_report_file.sh runs it beside `cat` of the file.

#include "process_status.h"
#include "stop_frame.h"

#include "calling/CallReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Calls of every length: names of one to thirty characters, some with a comma.
void writeReportFile(const QString& path, int blocks) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    for (int i = 1; i <= blocks; ++i) {
        const QString name = i % 7 == 0 ? QStringLiteral("Dupont, Émile %1").arg(i)
                                        : QStringLiteral("Correspondant n° %1").arg(i);
        const calling::CallReportEntry entry{
            QStringLiteral("01 02 %1").arg(i % 100000, 5, 10, QLatin1Char('0')),
            name.left(1 + i % 30),
            QStringLiteral("MARDI 04/01/00"),
            QStringLiteral("14:05:09"),
            QStringLiteral("00:%1:05").arg(i % 60, 2, 10, QLatin1Char('0')),
            i % 3 ? QStringLiteral("Tarif Plein") : QStringLiteral("Tarif Réduit")};
        file.write(calling::reportBlockBytes(calling::reportBlockLines(entry, i)));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString mode = argc > 2 ? QString::fromLatin1(argv[1]) : QString();
    if (!(mode == QLatin1String("write") && argc == 4) &&
        !(mode == QLatin1String("open") && argc == 3)) {
        std::fprintf(stderr, "usage: report_file write <program folder> <blocks> | "
                             "report_file open <program folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    bench::makeProgramFolder(folder);
    const QString path = storage::reportTextPath(folder);
    if (mode == QLatin1String("write")) {
        writeReportFile(path, std::max(1, std::atoi(argv[3])));
        return 0;
    }

    bench::BenchFrame frame(platform::makeRealServices(folder));
    QWidget& counter = frame.open<calling::Calvora>(frame.session);
    frame.host.show();
    QApplication::processEvents();
    auto* list = counter.findChild<QAbstractItemView*>(QStringLiteral("List1"));

    bench::MemoryWatch memory;
    memory.start();
    QElapsedTimer timer;
    timer.start();
    static_cast<calling::Calvora&>(counter).afficherFichierRapport(true);
    // Shown: laid out and painted, the first line read from the model.
    list->viewport()->repaint();
    const QString first = list->model()->index(0, 0).data().toString();
    const double ms = timer.nsecsElapsed() / 1e6;
    const long long peak = memory.peakAdded();
    if (!first.startsWith(QStringLiteral("CALVORA - "))) {
        std::fprintf(stderr, "the list was not filled: %d lines, first \"%s\"\n",
                     list->model()->rowCount(), qPrintable(first));
        return 1;
    }
    std::printf("ms %.2f peak_bytes %lld file_bytes %lld lines %d\n", ms, peak,
                QFileInfo(path).size(), list->model()->rowCount());
    return 0;
}
