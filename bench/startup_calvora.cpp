// Calvora's start-up as the program's main() makes it, over a given program folder, timed to
// what the user waits for: the first painting of the main window and of the directory window
// in it (or, over an empty directory, of the notice box that the directory window opens with).
// Then prints the milliseconds since main() began, and what ended the wait, and leaves at once.
//   startup_calvora <program folder>
// The steps below follow app/main.cpp: a change there belongs here too.
#include "app/Menu.h"
#include "app/StartUp.h"
#include "platform/Services.h"
#include "ui/Look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

// Notes the first painting of each window waited for; once the main window and the directory
// (or a message box) have been painted and the painting has ended, prints the time and leaves.
class FirstPaints : public QObject {
public:
    FirstPaints(QApplication& application, const QElapsedTimer& sinceStart)
        : QObject(&application)
        , sinceStart_(sinceStart) {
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
                std::printf("%lld %s\n", static_cast<long long>(sinceStart_.elapsed()),
                            qPrintable(directory_));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    const QElapsedTimer& sinceStart_;
    bool mainWindow_ = false;
    QString directory_; // what was painted below the main window: "directory" or "message"
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_calvora <program folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    ui::substituteFonts();
    QApplication::setFont(ui::sansSerif());
    new FirstPaints(application, sinceStart);

    auto services = platform::makeRealServices(folder);
    const auto menu = app::demarrer(*services, QStringLiteral("Calvora"));
    if (!menu) {
        std::fprintf(stderr, "the start-up ended the program\n");
        return 1;
    }
    return application.exec();
}
