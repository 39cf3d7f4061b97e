#include "app/StartUp.h"

#include "app/Menu.h"
#include "app/WaitForm.h"
#include "calling/CallStore.h"
#include "common/MessageText.h"
#include "platform/Services.h"
#include "platform/SystemError.h"
#include "storage/DatabaseCheck.h"
#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/Registry.h"
#include "storage/RequiredFiles.h"
#include "ui/BusyCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace app {

namespace {

using common::SautLigne;
using platform::Buttons;
using platform::Icon;
using storage::RequiredFile;
using storage::shownDataFolder;

// The data check's messages, line by line.
QString callLogQuestion(const QString& programFolder) {
    return common::messageLines(
        {QStringLiteral("Le fichier \"CALVORA.MDB\" n'a pas été trouvé dans le"),
         QStringLiteral("répertoire ") + shownDataFolder(programFolder, QStringLiteral("Bdd")),
         QString(), QStringLiteral("La base de données va être créée."), QString(),
         QStringLiteral("ATTENTION : Si un seul fichier est créé, il ne va"),
         QStringLiteral("                        plus être synchronisé avec l'autre."), QString(),
         QStringLiteral("Vérifiez bien que les deux Fichiers-Rapport sont supprimés."), QString(),
         QStringLiteral("Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter")});
}

QString directoryQuestion(const QString& programFolder) {
    return common::messageLines(
        {QStringLiteral("Le fichier \"AGENDA.MDB\" n'a pas été trouvé dans le"),
         QStringLiteral("répertoire ") + shownDataFolder(programFolder, QStringLiteral("Bdd")),
         QString(), QStringLiteral("Ce fichier est nécessaire pour afficher la liste"),
         QStringLiteral("de correspondants à appeler."), QString(),
         QStringLiteral("Agenda.mdb") + QStringLiteral(" va être créée, et il faudra."),
         QStringLiteral("saisir les correspondants manuellement."), QString(),
         QStringLiteral("Dans le cas contraire, récupérez ") + QStringLiteral("Agenda.mdb"),
         QStringLiteral("pour obtenir la liste originale."), QString(),
         QStringLiteral("Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter")});
}

// Ends with two line breaks, so that an empty line closes it.
QString templateMissing(const QString& programFolder) {
    return common::messageLines(
               {QStringLiteral("Un des fichiers \"ETATxxxxx.RPT\" n'a pas été trouvé dans"),
                QStringLiteral("le répertoire ") +
                    shownDataFolder(programFolder, QStringLiteral("Etat")),
                QString(), QStringLiteral("Cet état est absolument nécessaire pour obtenir"),
                QStringLiteral("une impression"), QString(),
                QStringLiteral("Le programme va s'arrêter pour permettre de"),
                QStringLiteral("récupérer le fichier manquant."), QString(),
                QStringLiteral("Dès que c'est fait, il faudra relancer \"CALVORA\".")}) +
           SautLigne + SautLigne;
}

// Ends with one line break.
QString helpMissing(const QString& programFolder) {
    return common::messageLines(
               {QStringLiteral("Le fichier \"CALVORA.HLP\" n'a pas été trouvé dans"),
                QStringLiteral("le répertoire ") +
                    shownDataFolder(programFolder, QStringLiteral("Help")),
                QString(), QStringLiteral("Ce fichier est nécessaire pour obtenir l'aide"),
                QStringLiteral("et des aides sur différentes rubriques."), QString(),
                QStringLiteral("Le programme va s'arrêter pour vous permettre"),
                QStringLiteral("de le récuprérer et de relancer \"CALVORA\".")}) +
           SautLigne;
}

// What the user can do about a database that the check refused. Only a damaged file is to be
// moved aside: the next start then offers a new, empty one in its place, which would hide a
// sound log that another program merely holds, or that the system will not let be read.
QStringList checkAdvice(const storage::EngineError& error) {
    switch (error.number()) {
    case storage::EngineError::NotADatabase:
    case storage::EngineError::UnknownField:
        return {QStringLiteral("Déplacez ou renommez ce fichier : au prochain démarrage,"),
                QStringLiteral("Calvora proposera d'en créer un nouveau, vide."), QString()};
    case storage::EngineError::Locked:
        return {QStringLiteral("Ce fichier est utilisé par un autre programme, peut-être un"),
                QStringLiteral("autre Calvora. Fermez-le, puis relancez Calvora."), QString()};
    default:
        return {};
    }
}

// A database that stands must hold its table and fields: a stop could not store its call into
// anything else. The file is left as it is. False once the program has been ended.
bool checkDatabase(platform::Services& services, RequiredFile database, const QString& title) {
    const QString& p = services.programFolder;
    try {
        if (database == RequiredFile::CallLog)
            storage::checkCallLog(storage::callLogPath(p));
        else
            storage::checkDirectory(storage::directoryPath(p));
        return true;
    } catch (const storage::EngineError& error) {
        services.prompter->message(
            common::messageLines(QStringList{error.message(), QString()} + checkAdvice(error) +
                                 QStringList{QStringLiteral("Le programme va s'arrêter.")}),
            Buttons::Ok, Icon::Critical, title);
        services.endProgram();
        return false;
    }
}

// Asks whether to create a missing database, then creates it; false once the program has been
// ended.
bool offerCreation(platform::Services& services, RequiredFile database, const QString& question,
                   const QString& title) {
    const QString& p = services.programFolder;
    if (storage::isPresent(p, database))
        return checkDatabase(services, database, title);
    if (services.prompter->message(question, Buttons::YesNo, Icon::Question, title) !=
        platform::AnswerYes) {
        services.endProgram();
        return false;
    }
    const QString failure = storage::createDatabase(p, database);
    if (!failure.isEmpty()) {
        // The engine's own text, in a box without a title of its own.
        services.prompter->message(failure, Buttons::Ok, Icon::Critical);
        services.endProgram();
        return false;
    }
    return true;
}

// Shows why a required file is missing, then ends the program; false once it has.
bool refuseToRun(platform::Services& services, const QString& text, const QString& title) {
    services.prompter->message(text, Buttons::Ok, Icon::Exclamation, title);
    services.endProgram();
    return false;
}

} // namespace

bool ControlerFichiers(platform::Services& services) {
    const QString& p = services.programFolder;
    if (!offerCreation(services, RequiredFile::CallLog, callLogQuestion(p),
                       QStringLiteral("Erreur de Lecture de CALVORA.MDB...")))
        return false;
    if (!offerCreation(services, RequiredFile::Directory, directoryQuestion(p),
                       QStringLiteral("Erreur de Lecture de l'Agenda !...")))
        return false;
    if (!storage::isPresent(p, RequiredFile::ReportTemplates))
        return refuseToRun(services, templateMissing(p),
                           QStringLiteral("Erreur de Lecture d'un Etat !..."));
    if (!storage::isPresent(p, RequiredFile::HelpFile))
        return refuseToRun(services, helpMissing(p),
                           QStringLiteral("Erreur de Lecture du Fichier d'Aide !..."));
    return true;
}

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
                                 platform::systemErrorReason(error.value())};
    }
    return std::nullopt;
}

QString folderFailureMessage(const FolderFailure& failure) {
    return common::messageLines(
        {QStringLiteral("Impossible de créer le dossier \"%1\".").arg(failure.path), QString(),
         failure.reason, QString(), QStringLiteral("Le programme va s'arrêter.")});
}

void reparerRapports(platform::Services& services) {
    calling::ReportRepair repair;
    {
        // A call log locked by another program is waited for, at most 10 s.
        const ui::BusyCursor busy;
        repair = calling::repairCallReport(services.programFolder);
    }
    if (repair.error.isEmpty())
        return;
    services.prompter->message(
        common::messageLines(
            {QStringLiteral("Le fichier des rapports %1 n'a pas pu être mis en accord avec le "
                            "journal des appels :")
                 .arg(QDir::toNativeSeparators(storage::reportTextPath(services.programFolder))),
             repair.error}),
        Buttons::Ok, Icon::Exclamation, QStringLiteral("Erreur d'écriture..."));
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
    if (!ControlerFichiers(services))
        return nullptr;
    reparerRapports(services);

    auto menu = std::make_unique<Menu>(services);
    menu->load();
    splash.reset();
    return menu;
}

} // namespace app
