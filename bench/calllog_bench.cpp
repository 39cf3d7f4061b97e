// One wait of the windows over the call log and its report file, as the user meets it: the
// program's own main window over a program folder, its command clicked, in a process of its
// own (bench/run_calllog.sh and bench/run_report_file.sh run it beside their yardsticks):
//   calllog_bench <figure> <program folder>
// listing_index, listing_num, listing_noms, listing_dates, listing_heures: a listing's toolbar
//     button clicked, until its window is painted and the program is quiet;
// selection_load: the selection window's button clicked, the same;
// search_noms: in the selection window, a search for "*ar*" by name, its list painted;
// group_noms: in the selection window, the name group report printed into its file;
// report_file: the report file's button ("Contenu") clicked, until its list is painted.
// Quiet: the painting done and no event left to handle. Prints one line:
//   "ms M peak_bytes P kept_bytes K lines L"
// M the milliseconds from the click to quiet, P the peak resident size the command added
// (VmHWM less the resident size before), K what it keeps afterwards, L the lines of the list;
// for search_noms the memory is the window's opening and the search together.
//
// The windows are reached through the main window's toolbar and buttons only, so that the
// figures hold whatever the windows do inside.
#include "process_status.h"
#include "stop_frame.h"

#include "app/Menu.h"
#include "calllog/GroupReport.h"
#include "calllog/Selection.h"
#include "ui/Look.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

// Answers the search's input box with the pattern; prints any message.
class SearchingPrompter : public bench::PrintingPrompter {
public:
    QString input(const QString&, const QString&) override { return QStringLiteral("*ar*"); }
};

// Notes which widgets were painted since it was last cleared.
class Paintings : public QObject {
public:
    explicit Paintings(QCoreApplication& application) { application.installEventFilter(this); }

    void clear() { painted_.clear(); }
    bool painted(const QObject* widget) const { return painted_.count(widget) != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_.insert(watched);
        return false;
    }

private:
    std::set<const QObject*> painted_;
};

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

// Handles events until done() holds and two rounds in a row found nothing to do.
void untilQuiet(const std::function<bool()>& done) {
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    QElapsedTimer bound;
    bound.start();
    for (int idle = 0; idle < 2;) {
        const bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
        idle = handled || !done() ? 0 : idle + 1;
        if (bound.elapsed() > 300000)
            fail(QStringLiteral("the window was not painted within five minutes"));
    }
}

struct Bench {
    app::Menu& menu;
    Paintings& paintings;

    // The list of an open window, by the window's objectName.
    QAbstractItemView& list(const char* window) const {
        QWidget* shown = menu.findChild<QWidget*>(QLatin1String(window));
        auto* list =
            shown ? shown->findChild<QAbstractItemView*>(QStringLiteral("List1")) : nullptr;
        if (!list)
            fail(QStringLiteral("no list in the window %1").arg(QLatin1String(window)));
        return *list;
    }

    // Clicks, then waits until the list of the window is painted and all is quiet; returns the
    // list.
    QAbstractItemView& clickUntilPainted(QAbstractButton& button, const char* window) {
        paintings.clear();
        button.click();
        QAbstractItemView* shown = nullptr;
        untilQuiet([&] {
            if (!shown && menu.findChild<QWidget*>(QLatin1String(window)))
                shown = &list(window);
            return shown && shown->isVisible() && paintings.painted(shown->viewport());
        });
        return *shown;
    }

    QAbstractButton& toolbar(ui::ToolButton button) const { return *menu.toolButton(int(button)); }

    QAbstractButton& named(const char* window, const char* name) const {
        QWidget* shown = menu.findChild<QWidget*>(QLatin1String(window));
        auto* button = shown ? shown->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
        if (!button)
            fail(QStringLiteral("no button %1 in %2")
                     .arg(QLatin1String(name), QLatin1String(window)));
        return *button;
    }
};

struct Measure {
    QElapsedTimer timer;
    bench::MemoryWatch memory;
    double ms = 0;
    long long peak = 0;
    int lines = 0;

    void start() {
        memory.start();
        timer.start();
    }
    void stop(const QAbstractItemView* list = nullptr) {
        ms = double(timer.nsecsElapsed()) / 1e6;
        peak = memory.peakAdded();
        if (list)
            lines = list->model()->rowCount();
    }
};

using Figure = std::function<void(Bench&, Measure&)>;

template <ui::ToolButton Button> Figure listing(const char* window) {
    return [window](Bench& bench, Measure& measure) {
        measure.start();
        QAbstractItemView& list = bench.clickUntilPainted(bench.toolbar(Button), window);
        measure.stop(&list);
    };
}

const std::map<std::string, Figure> Figures{
    {"listing_index", listing<ui::ToolButton::Index>("Par_Index")},
    {"listing_num", listing<ui::ToolButton::Numeros>("Par_Num")},
    {"listing_noms", listing<ui::ToolButton::Noms>("Par_Noms")},
    {"listing_dates", listing<ui::ToolButton::Dates>("Par_Dates")},
    {"listing_heures", listing<ui::ToolButton::Heures>("Par_Heures")},
    {"selection_load", listing<ui::ToolButton::Selections>("Selection")},
    {"search_noms",
     [](Bench& bench, Measure& measure) {
         measure.memory.start();
         bench.clickUntilPainted(bench.toolbar(ui::ToolButton::Selections), "Selection");
         measure.timer.start();
         QAbstractItemView& list =
             bench.clickUntilPainted(bench.named("Selection", "cmdNoms"), "Selection");
         measure.stop(&list);
     }},
    {"group_noms",
     [](Bench& bench, Measure& measure) {
         bench.clickUntilPainted(bench.toolbar(ui::ToolButton::Selections), "Selection");
         bench.named("Selection", "cmdGroupe_Noms").click();
         untilQuiet([] { return true; });
         QFile::remove(storage::printPath(bench.menu.services().programFolder,
                                          QStringLiteral("GrpNoms.txt")));
         QAbstractButton& print = bench.named("ReportNom", "cmdImprimeReport");
         measure.start();
         print.click();
         untilQuiet([] { return true; });
         measure.stop();
     }},
    {"report_file",
     [](Bench& bench, Measure& measure) {
         // The counter window in front first (its menu item "Rapport" brings it there), as
         // "Contenu" leaves the window where it is.
         bench.menu.mnuRapport->trigger();
         untilQuiet([] { return true; });
         measure.start();
         QAbstractItemView& list =
             bench.clickUntilPainted(bench.toolbar(ui::ToolButton::Contenu), "Calvora");
         measure.stop(&list);
         // Shown from its first line.
         if (!list.model()->index(0, 0).data().toString().startsWith(QStringLiteral("CALVORA - ")))
             fail(QStringLiteral("the report file's list does not start with a block"));
     }},
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    const auto figure = argc == 3 ? Figures.find(argv[1]) : Figures.end();
    if (figure == Figures.end()) {
        std::fprintf(stderr, "usage: calllog_bench <figure> <program folder>; figures:");
        for (const auto& [name, run] : Figures)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // As the program starts: its fonts, then its main window over the folder, the directory
    // shown in it.
    ui::substituteFonts();
    QApplication::setFont(ui::sansSerif());
    const QString folder = QString::fromLocal8Bit(argv[2]);
    bench::makeProgramFolder(folder);
    auto services = platform::makeRealServices(folder);
    services->prompter = std::make_unique<SearchingPrompter>();
    Paintings paintings(application);
    app::Menu menu(*services);
    menu.load();
    menu.activateWindow();
    untilQuiet([] { return true; });

    Bench bench{menu, paintings};
    Measure measure;
    figure->second(bench, measure);
    std::printf("ms %.2f peak_bytes %lld kept_bytes %lld lines %d\n", measure.ms, measure.peak,
                measure.memory.kept(), measure.lines);
    return 0;
}
