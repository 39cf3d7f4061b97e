// The directory window over a large directory, each figure beside its yardstick in the same run:
//
//   directory_reload: "Mise à Jour", and closing then opening the window, until the list is
//           laid out and painted, against the sqlite3 tool listing the names in name order
//           (sqlite3 Agenda.mdb "SELECT Noms FROM Agenda ORDER BY Noms COLLATE NOCASE"
//           > /dev/null, the tool's whole run), in turn, medians of the rounds. The slower of
//           the two counts, also printed in milliseconds from the click to the painted list;
//           the engine's ordered set alone is timed beside them.
//   directory_select: one selection in the list (a click on a line, an arrow key, a page down)
//           at eleven places spread over the list, handled and painted, in milliseconds: the
//           slowest place's median.
//
// Usage: directory_bench <program folder> [rounds, 7]; bench/run_directory.sh runs it pinned to
// two cores, which the tool it starts inherits.

#include "stop_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds of an action with what it left for the event loop (layout, painting).
double shownMs(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds of processor time used so far by this process (RUSAGE_SELF) or by its children
// that ended (RUSAGE_CHILDREN): steadier than the wall clock on a busy machine.
double processorMs(int whose) {
    rusage usage{};
    getrusage(whose, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Wall clock and processor time of one run, in milliseconds.
struct Cost {
    double wall;
    double processor;
};

Cost cost(const std::function<void()>& action, int whose = RUSAGE_SELF) {
    const double before = processorMs(whose);
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    return {double(timer.nsecsElapsed()) / 1e6, processorMs(whose) - before};
}

// The engine's part of a reading: the file opened and its ordered set, French order, read.
void engineReading(const QString& file) {
    auto database = storage::Database::open(file);
    storage::Recordset set =
        database->openDynaset(QStringLiteral("SELECT Num, Noms FROM Agenda ORDER BY Noms ASC"));
}

void toolListing(const QString& file) {
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(QStringLiteral("sqlite3"),
               {file, QStringLiteral("SELECT Noms FROM Agenda ORDER BY Noms COLLATE NOCASE")});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0) {
        std::fprintf(stderr, "the sqlite3 tool failed: %s\n", qPrintable(tool.errorString()));
        std::exit(1);
    }
}

// The medians of the wall clock and processor times.
Cost medians(const std::vector<Cost>& costs) {
    std::vector<double> walls, processors;
    for (const Cost& one : costs) {
        walls.push_back(one.wall);
        processors.push_back(one.processor);
    }
    return {median(walls), median(processors)};
}

// The directory window of a program folder, shown in a main window of its own.
struct Directory {
    explicit Directory(const QString& folder)
        : frame(platform::makeRealServices(folder)) {
        open();
    }

    void open() {
        agenda = &frame.open<calling::Agenda>(frame.session);
        frame.showChild(agenda);
        list = agenda->findChild<QAbstractItemView*>(QStringLiteral("List1"));
        QCoreApplication::processEvents();
        settle();
    }

    // Runs events until the list has laid out its last line: a large list is laid out in
    // batches while events run.
    void settle() {
        const int n = lines();
        for (int round = 0; n > 0 && round < 1000000; ++round) {
            if (list->visualRect(list->model()->index(n - 1, 0)).isValid())
                return;
            QCoreApplication::processEvents();
        }
    }

    void close() {
        agenda->findChild<QPushButton*>(QStringLiteral("cmdFermer"))->click();
        QCoreApplication::processEvents(); // the closed window is deleted
    }

    int lines() const { return list->model()->rowCount(); }

    // One selection of each kind at the given line: a click on it, an arrow key down from it,
    // a page down from it. The line is brought into view first, untimed.
    std::vector<double> selectAt(int row) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QCoreApplication::processEvents();
        const QPoint centre = list->visualRect(index).center();
        return {shownMs([&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre); }),
                shownMs([&] { QTest::keyClick(list, Qt::Key_Down); }),
                shownMs([&] { QTest::keyClick(list, Qt::Key_PageDown); })};
    }

    // For each kind of selection at each of eleven places spread over the list, from the first
    // line to the last, the medians of the rounds.
    std::vector<double> selections(int rounds) {
        const int n = lines();
        std::vector<std::vector<double>> shown(33);
        for (int round = 0; round < rounds; ++round) {
            for (int tenth = 0; tenth <= 10; ++tenth) {
                const std::vector<double> times =
                    selectAt(std::min(n - 1, int(qint64(n - 1) * tenth / 10)));
                for (std::size_t kind = 0; kind < times.size(); ++kind)
                    shown[std::size_t(tenth) * 3 + kind].push_back(times[kind]);
            }
        }
        std::vector<double> medians;
        for (const std::vector<double>& place : shown)
            medians.push_back(median(place));
        return medians;
    }

    bench::BenchFrame frame;
    calling::Agenda* agenda = nullptr;
    QAbstractItemView* list = nullptr;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: directory_bench <program folder> [rounds]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const QString file = storage::directoryPath(folder);

    Directory directory(folder);
    const int correspondents = directory.lines();

    std::vector<Cost> reloads, reopens, tools, engine;
    QPushButton* reload = directory.agenda->findChild<QPushButton*>(QStringLiteral("CmdMAJ"));
    for (int round = 0; round < rounds; ++round) {
        reloads.push_back(cost([&] {
            reload->click();
            directory.settle();
        }));
        tools.push_back(cost([&] { toolListing(file); }, RUSAGE_CHILDREN));
        reopens.push_back(cost([&] {
            directory.close();
            directory.open();
        }));
        reload = directory.agenda->findChild<QPushButton*>(QStringLiteral("CmdMAJ"));
        engine.push_back(cost([&] { engineReading(file); }));
        tools.push_back(cost([&] { toolListing(file); }, RUSAGE_CHILDREN));
    }
    const Cost tool = medians(tools);
    const Cost reloadCost = medians(reloads);
    const Cost reopenCost = medians(reopens);
    const Cost engineCost = medians(engine);
    std::fprintf(stderr,
                 "  directory of %d, medians of %d, wall clock (processor time): Mise à Jour "
                 "%.1f ms (%.1f); closing and opening %.1f ms (%.1f); sqlite3 tool %.1f ms "
                 "(%.1f); the engine's ordered set alone %.1f ms (%.1f); goal <= 1.5\n",
                 correspondents, rounds, reloadCost.wall, reloadCost.processor, reopenCost.wall,
                 reopenCost.processor, tool.wall, tool.processor, engineCost.wall,
                 engineCost.processor);
    const double reloadWall = std::max(reloadCost.wall, reopenCost.wall);
    std::printf("directory_reload ratio %.2f\n", reloadWall / tool.wall);
    std::printf("directory_reload ms %.1f\n", reloadWall);

    const std::vector<double> shown = directory.selections(rounds);
    const auto slowestAt = std::max_element(shown.begin(), shown.end());
    const double slowest = *slowestAt;
    const auto place = std::size_t(slowestAt - shown.begin());
    const char* const kinds[] = {"a click", "an arrow key", "a page down"};
    std::fprintf(stderr,
                 "  selection (a click, an arrow key, a page down at 11 places; medians of %d), "
                 "handled and painted: %.3f ms median, %.3f ms at the slowest place (%s at "
                 "%zu/10 of the list); goal < 1\n",
                 rounds, median(shown), slowest, kinds[place % 3], place / 3);
    std::printf("directory_select ms %.3f\n", slowest);
    return 0;
}
