#include "app/Menu.h"
#include "app/StartUp.h"
#include "common/Look.h"
#include "platform/Services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));

    // "Oui", "Non", "Annuler" on the standard buttons.
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);

    common::substituteFonts();

    auto services = platform::makeRealServices(QCoreApplication::applicationDirPath());
    const auto menu = app::demarrer(
        *services, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    if (!menu)
        return 0;

    // Start-up timing for bench/run_startup.sh: once the main window is up, print the time
    // spent since main() began and leave.
    if (qEnvironmentVariableIsSet("CALVORA_BENCH_EXIT_ON_SHOWN")) {
        QTimer::singleShot(0, [&sinceStart] {
            std::printf("%lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            std::_Exit(0);
        });
    }
    return application.exec();
}
