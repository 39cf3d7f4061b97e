// The yardstick of the start-up benchmark: a bare Qt program that shows one main window and,
// like Calvora under CALVORA_BENCH_EXIT_ON_SHOWN, prints the time since main() began and leaves.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(582, 540);
    window.show();
    QTimer::singleShot(0, [&sinceStart] {
        std::printf("%lld\n", static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
        std::_Exit(0);
    });
    return application.exec();
}
