// Figures of the call-log windows over a program folder whose Bdd/Calvora.mdb is already filled:
//   calllog_bench <figure> <program folder>
// Prints one number: seconds for a time, bytes for a size. bench/run_calllog.sh pairs each time
// with the sqlite3 tool doing the same work.
#include "process_status.h"
#include "stop_frame.h"

#include "calllog/Listing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// Opens a listing until its list is filled and its first line drawn; returns the seconds.
template <class Window> double openListing(bench::BenchFrame& frame, int* lines = nullptr) {
    QElapsedTimer timer;
    timer.start();
    Window& window = frame.open<Window>();
    window.List1->viewport()->repaint();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (lines)
        *lines = window.data().count();
    return seconds;
}

using Figure = std::function<double(bench::BenchFrame&)>;

const std::map<std::string, Figure> Figures{
    {"listing_noms",
     [](bench::BenchFrame& frame) {
         return openListing<calllog::Par_Noms>(frame);
     }},
    {"listing_dates",
     [](bench::BenchFrame& frame) {
         return openListing<calllog::Par_Dates>(frame);
     }},
    {"listing_bytes_per_call",
     [](bench::BenchFrame& frame) {
         const long long before = bench::statusKb("VmRSS:") * 1024LL;
         int lines = 0;
         openListing<calllog::Par_Noms>(frame, &lines);
         return lines ? double(bench::statusKb("VmRSS:") * 1024LL - before) / lines : 0.0;
     }},
};

} // namespace

int main(int argc, char* argv[]) {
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
    std::printf("%.6g\n", figure->second(frame));
    return 0;
}
