// The yardstick of the start-up benchmark: a bare Qt program that shows one main window with one
// line of text in the font Calvora's windows use and, like Calvora under
// CALVORA_BENCH_EXIT_ON_SHOWN, prints the time since main() began once it is shown and leaves.
#include "ui/Look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    ui::substituteFonts();
    QMainWindow window;
    auto* line = new QLabel(QStringLiteral("Menu général"));
    line->setFont(ui::sansSerif(9.75));
    window.setCentralWidget(line);
    window.resize(582, 540);
    window.show();
    QTimer::singleShot(0, [&sinceStart] {
        std::printf("%lld\n", static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
        std::_Exit(0);
    });
    return application.exec();
}
