// The directory window over a large directory, each figure beside its yardstick in the same run:
//
//   reload: "Mise à Jour", and closing then opening the window, against the sqlite3 tool listing
//           the names in name order (sqlite3 Agenda.mdb "SELECT Noms FROM Agenda ORDER BY Noms
//           COLLATE NOCASE" > /dev/null), medians of the rounds in wall clock and in processor
//           time; the engine's ordered set alone is timed beside them. The goal is a ratio of
//           1.0 or less.
//   select: one selection in the list (a click on a line, an arrow key, a page down) at places
//           spread over the list, as handled and as handled and painted, against the same
//           selections in a directory of 1,000; the goal is under 1 ms anywhere and a ratio of
//           2 or less.
//
// Usage: directory_bench <large program folder> <program folder of 1,000> [rounds, 7]
// (bench/run_directory.sh makes both folders).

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

struct Timing {
    double handled; // milliseconds of the action itself
    double shown;   // the same with what it left for the event loop (layout, painting)
};

Timing timing(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    const double handled = double(timer.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    return {handled, double(timer.nsecsElapsed()) / 1e6};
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
        agenda = &frame.open<calling::Agenda>();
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
    std::vector<Timing> selectAt(int row) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QCoreApplication::processEvents();
        const QPoint centre = list->visualRect(index).center();
        return {timing([&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre); }),
                timing([&] { QTest::keyClick(list, Qt::Key_Down); }),
                timing([&] { QTest::keyClick(list, Qt::Key_PageDown); })};
    }

    // For each kind of selection at each of eleven places spread over the list, from the first
    // line to the last, the medians of the rounds.
    std::vector<Timing> selections(int rounds) {
        const int n = lines();
        std::vector<std::vector<double>> handled(33), shown(33);
        for (int round = 0; round < rounds; ++round) {
            for (int tenth = 0; tenth <= 10; ++tenth) {
                const std::vector<Timing> times =
                    selectAt(std::min(n - 1, int(qint64(n - 1) * tenth / 10)));
                for (std::size_t kind = 0; kind < times.size(); ++kind) {
                    handled[std::size_t(tenth) * 3 + kind].push_back(times[kind].handled);
                    shown[std::size_t(tenth) * 3 + kind].push_back(times[kind].shown);
                }
            }
        }
        std::vector<Timing> medians;
        for (std::size_t place = 0; place < handled.size(); ++place)
            medians.push_back({median(handled[place]), median(shown[place])});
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: directory_bench <large folder> <folder of 1,000> [rounds]\n");
        return 2;
    }
    const QString large = QString::fromLocal8Bit(argv[1]);
    const QString small = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const QString file = storage::directoryPath(large);

    Directory directory(large);
    const int correspondents = directory.lines();
    std::printf("correspondents: %d\n", correspondents);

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
    std::printf("medians of %d, wall clock (processor time): Mise à Jour %.1f ms (%.1f); "
                "closing and opening %.1f ms (%.1f); sqlite3 tool %.1f ms (%.1f); the engine's "
                "ordered set alone %.1f ms (%.1f)\n",
                rounds, reloadCost.wall, reloadCost.processor, reopenCost.wall,
                reopenCost.processor, tool.wall, tool.processor, engineCost.wall,
                engineCost.processor);
    std::printf("directory_reload ratio %.2f (processor time %.2f; Mise à Jour %.2f, closing and "
                "opening %.2f, the engine alone %.2f; goal <= 1.0)\n",
                std::max(reloadCost.wall, reopenCost.wall) / tool.wall,
                std::max(reloadCost.processor, reopenCost.processor) / tool.processor,
                reloadCost.wall / tool.wall, reopenCost.wall / tool.wall,
                engineCost.wall / tool.wall);

    const std::vector<Timing> largeTimes = directory.selections(rounds);
    Directory thousand(small);
    const std::vector<Timing> smallTimes = thousand.selections(rounds);
    auto summary = [](const std::vector<Timing>& times, double Timing::*part) {
        std::vector<double> values;
        for (const Timing& time : times)
            values.push_back(time.*part);
        return std::make_pair(median(values), *std::max_element(values.begin(), values.end()));
    };
    const auto [largeHandled, largeHandledMax] = summary(largeTimes, &Timing::handled);
    const auto [smallHandled, smallHandledMax] = summary(smallTimes, &Timing::handled);
    const auto [largeShown, largeShownMax] = summary(largeTimes, &Timing::shown);
    const auto [smallShown, smallShownMax] = summary(smallTimes, &Timing::shown);
    std::printf("selection (a click, an arrow key, a page down at 11 places; medians of %d), "
                "handled: %d correspondents %.3f ms (slowest place %.3f), %d correspondents "
                "%.3f ms (slowest place %.3f)\n",
                rounds, correspondents, largeHandled, largeHandledMax, thousand.lines(),
                smallHandled, smallHandledMax);
    std::printf("selection handled and painted: %d correspondents %.3f ms (slowest place %.3f), "
                "%d correspondents %.3f ms (slowest place %.3f)\n",
                correspondents, largeShown, largeShownMax, thousand.lines(), smallShown,
                smallShownMax);
    std::printf("directory_select ratio %.2f (painted %.2f; goal <= 2, each under 1 ms)\n",
                largeHandled / smallHandled, largeShown / smallShown);
    return 0;
}
