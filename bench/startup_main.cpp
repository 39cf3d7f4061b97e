// Start-up benchmark: the time from process start to Calvora's main window shown.
//   startup_empty: with empty databases, against a bare Qt program that shows one window with
//                  one line of text in the same font;
//   startup_big:   with a given call log and directory (1,000,000 calls and 100,000
//                  correspondents from bench/run_startup.sh), against the same program with
//                  empty databases.
// Each program runs as a child process over the same display platform, started `runs` times,
// in turn with the others, and the medians are compared.
//
//   startup_main [runs] [path to Calvora] [path to startup_bare] [call log] [directory]
//
// Calvora runs from a program folder laid out in a temporary folder (executable, templates,
// help, and the empty call log and directory the start-up creates, or copies of the given
// ones), with its registry values kept in a temporary configuration. The main window is shown
// once the directory is loaded, or under the notice an empty directory shows. No call-report
// file is laid out: the start-up reads only the end of one, whatever its size.
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#include <cstdio>
#include <vector>

namespace {

struct Timing {
    double wallMs;   // process start to exit, seen from here
    double insideMs; // main() to the window shown, as the program prints it
    double cpuMs;    // processor time of the process, user and system; steadier on a busy machine
};

// Processor time used by the children that have ended, in milliseconds.
double childrenCpuMs() {
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) {
        return t.tv_sec * 1e3 + t.tv_usec / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
#else
    return 0;
#endif
}

bool copyTree(const QString& from, const QString& to) {
    if (!QFileInfo(from).isDir())
        return false;
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile::copy(file, QDir(to).filePath(QFileInfo(file).fileName()));
    }
    return true;
}

void ensureFile(const QString& path) {
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("benchmark\r\n");
}

// The program folder: the executable with everything the start-up looks for beside it.
QString layOut(const QString& root, const QString& calvora, const QString& callLog = {},
               const QString& directory = {}) {
    const QString folder = QDir(root).filePath(QStringLiteral("Calvora"));
    for (const QString& name : storage::DataFolders)
        QDir().mkpath(QDir(folder).filePath(name));
    const QString executable = QDir(folder).filePath(QStringLiteral("Calvora"));
    QFile::copy(calvora, executable);
    const QString shipped = QFileInfo(calvora).absolutePath();
    copyTree(QDir(shipped).filePath(QStringLiteral("Etat")), QDir(folder).filePath("Etat"));
    copyTree(QDir(shipped).filePath(QStringLiteral("Help")), QDir(folder).filePath("Help"));
    for (const QString& name : storage::ReportTemplates)
        ensureFile(storage::templatePath(folder, name));
    ensureFile(storage::helpPath(folder));
    if (callLog.isEmpty())
        storage::createCallLog(storage::callLogPath(folder));
    else
        QFile::copy(callLog, storage::callLogPath(folder));
    if (directory.isEmpty())
        storage::createDirectory(storage::directoryPath(folder));
    else
        QFile::copy(directory, storage::directoryPath(folder));
    return executable;
}

bool runOnce(const QString& program, const QProcessEnvironment& environment, Timing& timing) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    timing.wallMs = clock.nsecsElapsed() / 1e6;
    timing.cpuMs = childrenCpuMs() - cpuBefore;
    bool ok = false;
    timing.insideMs = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok && process.exitCode() == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int runs = arguments.size() > 1 ? arguments[1].toInt() : 20;
    const QString here = QCoreApplication::applicationDirPath();
    const QString calvora = arguments.size() > 2
                                ? arguments[2]
                                : QDir(here).filePath(QStringLiteral("../Calvora/Calvora"));
    const QString bare =
        arguments.size() > 3 ? arguments[3] : QDir(here).filePath(QStringLiteral("startup_bare"));
    if (runs < 1 || !QFileInfo(calvora).isExecutable() || !QFileInfo(bare).isExecutable()) {
        std::fprintf(stderr, "usage: startup_main [runs] [Calvora] [startup_bare]\n");
        return 2;
    }

    const bool big = arguments.size() > 5;
    if (big && (!QFileInfo(arguments[4]).isFile() || !QFileInfo(arguments[5]).isFile())) {
        std::fprintf(stderr, "no call log or directory at %s, %s\n", qPrintable(arguments[4]),
                     qPrintable(arguments[5]));
        return 2;
    }

    QTemporaryDir root;
    const QString program = layOut(QDir(root.path()).filePath("empty"), calvora);
    const QString bigProgram =
        big ? layOut(QDir(root.path()).filePath("big"), calvora, arguments[4], arguments[5])
            : QString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CALVORA_BENCH_EXIT_ON_SHOWN"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Each installation keeps its own registry values, as on a user's machine: the start-up
    // rewrites them only when they change.
    struct Measured {
        QString program;
        QProcessEnvironment environment;
        std::vector<double> wall, inside, cpu;
    };
    auto withConfig = [&](const QString& name) {
        QProcessEnvironment own = environment;
        own.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(root.path()).filePath(name));
        return own;
    };
    std::vector<Measured> measured{{program, withConfig("config-empty"), {}, {}, {}},
                                   {bare, withConfig("config-bare"), {}, {}, {}}};
    if (big)
        measured.push_back({bigProgram, withConfig("config-big"), {}, {}, {}});
    // One run of each to warm the file cache, not counted.
    Timing timing{};
    for (const Measured& m : measured) {
        if (!runOnce(m.program, m.environment, timing)) {
            std::fprintf(stderr, "%s did not start and leave as expected\n", qPrintable(m.program));
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (Measured& m : measured) {
            if (!runOnce(m.program, m.environment, timing))
                return 1;
            m.wall.push_back(timing.wallMs);
            m.inside.push_back(timing.insideMs);
            m.cpu.push_back(timing.cpuMs);
        }
    }

    std::printf("runs: %d, platform: %s\n", runs,
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))));
    std::printf("%-34s %10s %10s %10s\n", "median, ms", "Calvora", "bare Qt",
                big ? "Calvora, big" : "");
    auto row = [&](const char* what, std::vector<double> Measured::*values) {
        std::printf("%-34s", what);
        for (Measured& m : measured)
            std::printf(" %10.1f", median(m.*values));
        std::printf("\n");
    };
    row("process start to window shown", &Measured::wall);
    row("main() to window shown", &Measured::inside);
    row("processor time of the process", &Measured::cpu);
    const double empty = median(measured[0].wall);
    std::printf("startup_empty ratio %.2f (process start to window shown; goal <= 1.5)\n",
                empty / median(measured[1].wall));
    if (big)
        std::printf("startup_big ratio %.2f (1,000,000 calls and 100,000 correspondents against "
                    "empty databases; goal <= 1.5)\n",
                    median(measured[2].wall) / empty);
    return 0;
}
