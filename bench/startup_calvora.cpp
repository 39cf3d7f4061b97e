// Calvora's start-up timed to what the user waits for: the first painting of the main window
// and of the directory window in it (or, over an empty directory, of the notice box that the
// directory window opens with). Then prints the milliseconds since main() began, what ended
// the wait and the process's peak resident size in kB, "<ms> <directory|message> <kB>", and
// leaves at once.
//
// The start-up is the program's own: app/main.cpp is compiled in with its main() renamed
// calvoraMain (see CMakeLists.txt), so this stays in step with it. Like the program, it takes
// its program folder from where the executable lies: bench/run_startup.sh copies it there.
#include "process_status.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int calvoraMain(int argc, char* argv[]);

namespace {

QElapsedTimer sinceStart;

// Notes the first painting of each window waited for; once the main window and the directory
// (or a message box) have been painted and the painting has ended, prints the time and leaves.
class FirstPaints : public QObject {
public:
    explicit FirstPaints(QCoreApplication& application)
        : QObject(&application) {
        application.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_)
            return false;
        if (watched->objectName() == QLatin1String("Menu"))
            mainWindow_ = true;
        else if (watched->objectName() == QLatin1String("Agenda"))
            directory_ = QStringLiteral("directory");
        else if (directory_.isEmpty() && qobject_cast<QMessageBox*>(watched))
            directory_ = QStringLiteral("message");
        if (mainWindow_ && !directory_.isEmpty()) {
            done_ = true;
            // After the painting under way, so that its cost is counted.
            QTimer::singleShot(0, this, [this] {
                std::printf("%lld %s %ld\n", static_cast<long long>(sinceStart.elapsed()),
                            qPrintable(directory_), bench::statusKb("VmHWM:"));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool mainWindow_ = false;
    QString directory_; // what was painted below the main window: "directory" or "message"
    bool done_ = false;
};

// Runs as the program's application object is made.
void watchPaintings() {
    new FirstPaints(*QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaintings)

int main(int argc, char* argv[]) {
    sinceStart.start();
    calvoraMain(argc, argv);
    std::fprintf(stderr, "the start-up ended the program before the windows were painted\n");
    return 1;
}
