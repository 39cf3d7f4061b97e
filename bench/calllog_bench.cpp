// One figure of the call-log windows over a program folder whose Bdd/Calvora.mdb is filled, in
// a process of its own (bench/run_calllog.sh runs it beside the sqlite3 tool):
//   calllog_bench <figure> <program folder>
// listing_noms, listing_dates: a listing opened until its list is filled and drawn;
// selection_load: the selection window opened, its list filled and drawn;
// search_noms: in the selection window, a search for "*ar*" by name, its list filled and drawn;
// group_noms: in the selection window, the name group report printed and read back.
// Prints one line: "seconds S peak_bytes P kept_bytes K", where P is the peak resident
// size the window added over its load (VmHWM less the resident size before) and K what it keeps
// afterwards; for search_noms the load is the window's opening and the search together.
#include "process_status.h"
#include "stop_frame.h"

#include "calllog/GroupReport.h"
#include "calllog/Listing.h"
#include "calllog/Selection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// Answers the search's input box with the pattern; prints any message.
class SearchingPrompter : public bench::PrintingPrompter {
public:
    QString input(const QString&, const QString&) override { return QStringLiteral("*ar*"); }
};

struct Measure {
    QElapsedTimer timer;
    bench::MemoryWatch memory;
    double seconds = 0;
    long long peak = 0;

    void start() {
        memory.start();
        timer.start();
    }
    void startClock() { timer.start(); }
    void stopClock() { seconds = double(timer.nsecsElapsed()) / 1e9; }
    void stop() {
        stopClock();
        peak = memory.peakAdded();
    }
};

// Draws a window's list now, as it first shows.
void drawList(QWidget& window) {
    window.findChild<QAbstractItemView*>(QStringLiteral("List1"))->viewport()->repaint();
}

template <class Window> void listing(bench::BenchFrame& frame, Measure& measure) {
    measure.start();
    drawList(frame.open<Window>());
    measure.stop();
}

void clickNamed(QWidget& window, const char* name) {
    window.findChild<QPushButton*>(QLatin1String(name))->click();
}

using Figure = std::function<void(bench::BenchFrame&, Measure&)>;

const std::map<std::string, Figure> Figures{
    {"listing_noms", listing<calllog::Par_Noms>},
    {"listing_dates", listing<calllog::Par_Dates>},
    {"selection_load",
     [](bench::BenchFrame& frame, Measure& measure) {
         measure.start();
         drawList(frame.open<calllog::Selection>());
         measure.stop();
     }},
    {"search_noms",
     [](bench::BenchFrame& frame, Measure& measure) {
         measure.memory.start();
         calllog::Selection& selection = frame.open<calllog::Selection>();
         drawList(selection);
         measure.startClock();
         clickNamed(selection, "cmdNoms");
         drawList(selection);
         measure.stop();
     }},
    {"group_noms",
     [](bench::BenchFrame& frame, Measure& measure) {
         clickNamed(frame.open<calllog::Selection>(), "cmdGroupe_Noms");
         QWidget& report = *frame.opened<calllog::ReportNom>();
         QFile::remove(
             storage::printPath(frame.services().programFolder, QStringLiteral("GrpNoms.txt")));
         measure.start();
         clickNamed(report, "cmdImprimeReport");
         measure.stop();
     }},
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto figure = argc == 3 ? Figures.find(argv[1]) : Figures.end();
    if (figure == Figures.end()) {
        std::fprintf(stderr, "usage: calllog_bench <figure> <program folder>; figures:");
        for (const auto& [name, run] : Figures)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    bench::makeProgramFolder(folder);
    bench::BenchFrame frame(platform::makeRealServices(folder));
    frame.services().prompter = std::make_unique<SearchingPrompter>();
    Measure measure;
    figure->second(frame, measure);
    std::printf("seconds %.4f peak_bytes %lld kept_bytes %lld\n", measure.seconds, measure.peak,
                measure.memory.kept());
    return 0;
}
