#include "app/Menu.h"
#include "app/StartUp.h"
#include "platform/Services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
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

    // The fonts the windows name, mapped to fonts found on every installation.
    // Tahoma is narrow: the navigation buttons' texts only fit in a narrow face.
    const QStringList installed{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    for (const char* named : {"MS Sans Serif", "Arial"})
        QFont::insertSubstitutions(QLatin1String(named), installed);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               QStringList{QStringLiteral("Liberation Sans Narrow")} + installed);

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
