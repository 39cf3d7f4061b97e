// The report-file command on a large call-report file: the time until the list is filled and
// its first line is shown, against `cat` of the same file to /dev/null, and the memory the
// command takes against the file's size.
//
// Writes a Calvora.txt of `blocks` calls (100,000 unless given: 1.1 million lines) in a program
// folder beside the build, then runs the command and cat alternately, `runs` times each, and
// compares the medians. The memory is measured at the first run: resident size before the
// command, after it, and its peak meanwhile.
// Usage: report_file [blocks] [runs]

#include "process_status.h"
#include "stop_frame.h"

#include "calling/CallReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Forgets the peak resident size so far, so that the next peak is the command's own.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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

double catMs(const QString& path) {
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    cat.start(QStringLiteral("cat"), {path});
    cat.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // Beside the build, not in /tmp: the file is read from the disk the program would use.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/report_file-XXXXXX"));
    bench::makeProgramFolder(folder.path());
    const QString path = storage::reportTextPath(folder.path());
    writeReportFile(path, blocks);
    const double sizeMb = QFileInfo(path).size() / 1e6;
    std::printf("file: %d blocks, %d lines, %.1f MB\n", blocks, blocks * 11, sizeMb);
    catMs(path); // the same warm cache for both

    bench::BenchFrame frame(platform::makeRealServices(folder.path()));
    calling::Calvora& counter = frame.open<calling::Calvora>();
    frame.host.show();
    QApplication::processEvents();

    std::vector<double> commands;
    std::vector<double> cats;
    long rssBefore = 0;
    long rssAfter = 0;
    long peak = 0;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        cats.push_back(catMs(path));
        if (run == 0) {
            rssBefore = bench::statusKb("VmRSS:");
            resetPeak();
        }
        timer.start();
        counter.afficherFichierRapport(true);
        // Shown: laid out and painted, the first line read from the model.
        counter.List1->viewport()->repaint();
        const QString first = counter.List1->model()->index(0, 0).data().toString();
        commands.push_back(timer.nsecsElapsed() / 1e6);
        if (run == 0) {
            rssAfter = bench::statusKb("VmRSS:");
            peak = bench::statusKb("VmHWM:");
        }
        if (!first.startsWith(QStringLiteral("CALVORA - ")) ||
            counter.List1->model()->rowCount() < blocks * 11) {
            std::fprintf(stderr, "the list was not filled: %d lines, first \"%s\"\n",
                         counter.List1->model()->rowCount(), qPrintable(first));
            return 1;
        }
    }

    const double command = bench::median(commands);
    const double yardstick = bench::median(cats);
    std::printf("cat to /dev/null, median of %d: %.1f ms\n", runs, yardstick);
    std::printf("report-file command (list filled, first line shown), median of %d: %.1f ms "
                "(first %.1f ms)\n",
                runs, command, commands.front());
    std::printf("report_file ratio %.2f (goal <= 10)\n", command / yardstick);
    const double grown = (rssAfter - rssBefore) / 1e3;
    const double peakGrown = (peak - rssBefore) / 1e3;
    std::printf("memory: +%.1f MB resident after the command, +%.1f MB at its peak, for a file "
                "of %.1f MB\n",
                grown, peakGrown, sizeMb);
    std::printf("report_file memory ratio %.2f (peak / file size, goal <= 2)\n",
                peakGrown / sizeMb);
    return 0;
}
