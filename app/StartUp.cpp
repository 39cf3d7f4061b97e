#include "app/StartUp.h"

#include "app/Menu.h"
#include "app/WaitForm.h"
#include "common/MessageText.h"
#include "platform/Services.h"
#include "storage/ControlerFichiers.h"
#include "storage/Paths.h"
#include "storage/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace app {

std::optional<FolderFailure> assurerDossiers(const QString& programFolder) {
    for (const QString& folder : storage::DataFolders) {
        const QString path = QDir(programFolder).filePath(folder);
        // exists() follows links; a dangling link is still an entry of that name.
        const QFileInfo entry(path);
        if (entry.exists() || entry.isSymLink())
            continue;
        std::error_code error;
        std::filesystem::create_directory(
            std::filesystem::path(QFile::encodeName(path).toStdString()), error);
        if (error)
            return FolderFailure{QDir::toNativeSeparators(path),
                                 QString::fromLocal8Bit(error.message())};
    }
    return std::nullopt;
}

QString folderFailureMessage(const FolderFailure& failure) {
    return common::messageLines(
        {QStringLiteral("Impossible de créer le dossier \"%1\".").arg(failure.path), QString(),
         failure.reason, QString(), QStringLiteral("Le programme va s'arrêter.")});
}

std::unique_ptr<Menu> demarrer(platform::Services& services, const QString& executableName) {
    auto splash = std::make_unique<WaitForm>();
    splash->sizeAndCentre();
    // The message line separator is the constant common::SautLigne.

    if (const auto failure = assurerDossiers(services.programFolder)) {
        services.prompter->message(folderFailureMessage(*failure), platform::Buttons::Ok,
                                   platform::Icon::Critical);
        services.endProgram();
        return nullptr;
    }

    splash->show();
    // Let the window system map the splash, then draw it before the long steps hold the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    splash->repaint();

    storage::EnregistrerChemins(services.programFolder, executableName);
    if (!storage::ControlerFichiers(services))
        return nullptr;

    auto menu = std::make_unique<Menu>(services);
    menu->load();
    splash.reset();
    return menu;
}

} // namespace app
