#include "app/Menu.h"
#include "app/StartUp.h"
#include "platform/Services.h"
#include "ui/Look.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[]) {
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

    auto services = platform::makeRealServices(QCoreApplication::applicationDirPath());
    const auto menu = app::demarrer(
        *services, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    if (!menu)
        return 0;
    return application.exec();
}
