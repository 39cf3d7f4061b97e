#include "app/Menu.h"
#include "app/StartUp.h"
#include "calling/Directory.h"
#include "platform/Memory.h"
#include "platform/Services.h"
#include "storage/Paths.h"
#include "ui/Look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

// The program's folder before the application object tells it: where the system's link to the
// running executable leads. Empty where there is no such link.
QString executableFolder() {
    const QFileInfo link(QStringLiteral("/proc/self/exe"));
    return link.isSymLink() ? QFileInfo(link.canonicalFilePath()).absolutePath() : QString();
}

class ExitOnShown : public QObject {
public:
    ExitOnShown(QApplication* application, const QElapsedTimer& sinceStart)
        : QObject(application)
        , sinceStart_(sinceStart) {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Menu")) {
            QTimer::singleShot(0, [this] {
                std::printf("%lld\n", static_cast<long long>(sinceStart_.elapsed()));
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
    platform::tuneAllocator();
    // A large directory is read from the start, while the application object, the splash and
    // the start-up's checks are made; the directory window takes it.
    const QString folder = executableFolder();
    const calling::DirectoryReadAhead directoryAhead(
        folder.isEmpty() ? QString() : storage::directoryPath(folder));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));

    // "Oui", "Non", "Annuler" on the standard buttons.
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);

    ui::substituteFonts();
    // Menus, status line and message boxes in the windows' own face: one font to load.
    QApplication::setFont(ui::sansSerif());

    // Start-up timing for bench/run_startup.sh: once the main window is shown and events run
    // (after the start-up, or under the message box an empty directory shows), print the time
    // spent since main() began and leave.
    if (qEnvironmentVariableIsSet("CALVORA_BENCH_EXIT_ON_SHOWN"))
        new ExitOnShown(&application, sinceStart);

    auto services = platform::makeRealServices(QCoreApplication::applicationDirPath());
    const auto menu = app::demarrer(
        *services, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    if (!menu)
        return 0;
    return application.exec();
}
