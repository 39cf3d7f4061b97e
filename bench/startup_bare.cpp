// The yardstick of the start-up benchmark: a bare Qt program that shows one main window with one
// line of text in the font Calvora's windows use and, like bench/startup_calvora, prints the
// milliseconds since main() began once the window has been painted, then leaves at once.
#include "ui/Look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Prints the time and leaves once the watched widget's first painting has ended.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& watched, const QElapsedTimer& sinceStart)
        : QObject(&watched)
        , sinceStart_(sinceStart) {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, this, [this] {
                std::printf("%lld window\n", static_cast<long long>(sinceStart_.elapsed()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    const QElapsedTimer& sinceStart_;
};

} // namespace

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
    new FirstPaint(window, sinceStart);
    window.show();
    return application.exec();
}
