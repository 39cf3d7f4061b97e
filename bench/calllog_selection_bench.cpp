// Times one piece of the selection window's work over the call log of a program folder, the way
// a user meets it:
//   calllog_selection_bench <program folder> selection_load | search_noms | group_noms
// selection_load: the window's opening (its two queries, the list filled, the first call shown);
// search_noms: a search for "*ar*" by name, the list filled with what it finds;
// group_noms: a print of the name group report over the whole log, read back into its list.
// Prints "NAME seconds S (detail)"; bench/run_calllog_selection.sh pairs each with the sqlite3
// tool doing the same work.
#include "stop_frame.h"

#include "calllog/GroupReport.h"
#include "calllog/Selection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Answers the search's input box with the pattern; prints any message.
class SearchingPrompter : public bench::PrintingPrompter {
public:
    QString input(const QString&, const QString&) override { return QStringLiteral("*ar*"); }
};

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString mode = argc == 3 ? QString::fromLatin1(argv[2]) : QString();
    if (mode != QLatin1String("selection_load") && mode != QLatin1String("search_noms") &&
        mode != QLatin1String("group_noms")) {
        std::fprintf(stderr, "usage: calllog_selection_bench <program folder> "
                             "selection_load|search_noms|group_noms\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bench::makeProgramFolder(folder);
    bench::BenchFrame frame(platform::makeRealServices(folder));
    frame.services().prompter = std::make_unique<SearchingPrompter>();

    QElapsedTimer timer;
    timer.start();
    calllog::Selection& selection = frame.open<calllog::Selection>();
    if (mode == QLatin1String("selection_load")) {
        std::printf("selection_load seconds %.3f (%d lines)\n", seconds(timer),
                    selection.NbLignes());
    } else if (mode == QLatin1String("search_noms")) {
        timer.restart();
        selection.cmdNoms->click();
        std::printf("search_noms seconds %.3f (%d found)\n", seconds(timer), selection.NbLignes());
    } else {
        selection.cmdGroupe_Noms->click();
        calllog::ReportNom& report = *frame.opened<calllog::ReportNom>();
        QFile::remove(storage::printPath(folder, QStringLiteral("GrpNoms.txt")));
        timer.restart();
        report.cmdImprimeReport->click();
        std::printf("group_noms seconds %.3f (%s calls of %s)\n", seconds(timer),
                    qPrintable(report.Text2->text()), qPrintable(report.Text1->text()));
    }
    return 0;
}
