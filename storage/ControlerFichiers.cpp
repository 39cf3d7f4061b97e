/*
 * Checks at start-up, in a fixed order, the files the program needs under its folder. The call log
 * comes first, then the directory; each is offered for creation when absent. Every report template
 * and then the help file follow, and the program ends when any of them is absent. Each box's text
 * is assembled from French pieces, SautLigne breaks and the shown data folder. The first failure
 * ends the program through services and stops the check, so no later file is looked at.
 */
#include "storage/ControlerFichiers.h"

#include "common/MessageText.h"
#include "platform/Services.h"
#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/Schemas.h"

#include <QFileInfo>

#include <functional>

namespace storage {

namespace {

using common::SautLigne;
using platform::Buttons;
using platform::Icon;

// Only an ordinary, visible file of that path counts.
bool present(const QString& path) {
    // A directory of that name, or a hidden file, counts as missing, so creation is offered over
    // it.
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

// The box shows the text exactly as these pieces join, spaces and SautLigne breaks included;
// changing a piece changes the layout.
QString callLogQuestion(const QString& programFolder) {
    return QStringLiteral("Le fichier \"CALVORA.MDB\" n'a pas été trouvé dans le") + SautLigne +
           QStringLiteral("répertoire ") + shownDataFolder(programFolder, QStringLiteral("Bdd")) +
           SautLigne + SautLigne + QStringLiteral("La base de données va être créée.") + SautLigne +
           SautLigne + QStringLiteral("ATTENTION : Si un seul fichier est créé, il ne va") +
           SautLigne +
           QStringLiteral("                        plus être synchronisé avec l'autre.") +
           SautLigne + SautLigne +
           QStringLiteral("Vérifiez bien que les deux Fichiers-Rapport sont supprimés.") +
           SautLigne + SautLigne +
           QStringLiteral("Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter");
}

QString directoryQuestion(const QString& programFolder) {
    return QStringLiteral("Le fichier \"AGENDA.MDB\" n'a pas été trouvé dans le") + SautLigne +
           QStringLiteral("répertoire ") + shownDataFolder(programFolder, QStringLiteral("Bdd")) +
           SautLigne + SautLigne +
           QStringLiteral("Ce fichier est nécessaire pour afficher la liste") + SautLigne +
           QStringLiteral("de correspondants à appeler.") + SautLigne + SautLigne +
           QStringLiteral("Agenda.mdb") + QStringLiteral(" va être créée, et il faudra.") +
           SautLigne + QStringLiteral("saisir les correspondants manuellement.") + SautLigne +
           SautLigne + QStringLiteral("Dans le cas contraire, récupérez ") +
           QStringLiteral("Agenda.mdb") + SautLigne +
           QStringLiteral("pour obtenir la liste originale.") + SautLigne + SautLigne +
           QStringLiteral("Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter");
}

QString templateMissing(const QString& programFolder) {
    return QStringLiteral("Un des fichiers \"ETATxxxxx.RPT\" n'a pas été trouvé dans") + SautLigne +
           QStringLiteral("le répertoire ") +
           shownDataFolder(programFolder, QStringLiteral("Etat")) + SautLigne + SautLigne +
           QStringLiteral("Cet état est absolument nécessaire pour obtenir") + SautLigne +
           QStringLiteral("une impression") + SautLigne + SautLigne +
           QStringLiteral("Le programme va s'arrêter pour permettre de") + SautLigne +
           QStringLiteral("récupérer le fichier manquant.") + SautLigne + SautLigne +
           QStringLiteral("Dès que c'est fait, il faudra relancer \"CALVORA\".") + SautLigne +
           SautLigne;
}

QString helpMissing(const QString& programFolder) {
    return QStringLiteral("Le fichier \"CALVORA.HLP\" n'a pas été trouvé dans") + SautLigne +
           QStringLiteral("le répertoire ") +
           shownDataFolder(programFolder, QStringLiteral("Help")) + SautLigne + SautLigne +
           QStringLiteral("Ce fichier est nécessaire pour obtenir l'aide") + SautLigne +
           QStringLiteral("et des aides sur différentes rubriques.") + SautLigne + SautLigne +
           QStringLiteral("Le programme va s'arrêter pour vous permettre") + SautLigne +
           QStringLiteral("de le récuprérer et de relancer \"CALVORA\".") + SautLigne;
}

// Asks, then creates the database; false once the program has been ended.
bool offerCreation(platform::Services& services, const QString& path, const QString& question,
                   const QString& title, const std::function<void(const QString&)>& create) {
    // A file already there is not asked about and not touched.
    if (present(path))
        return true;
    // Any answer other than Yes, closing the box included, ends the program rather than going on
    // without the file.
    if (services.prompter->message(question, Buttons::YesNo, Icon::Question, title) !=
        platform::AnswerYes) {
        services.endProgram();
        return false;
    }
    // Only EngineError is caught here; any other exception from create passes on to the caller of
    // ControlerFichiers.
    try {
        create(path);
    } catch (const EngineError& error) {
        // The engine's own text, in a box without a title of its own.
        services.prompter->message(error.message(), Buttons::Ok, Icon::Critical);
        services.endProgram();
        return false;
    }
    return true;
}

} // namespace

bool ControlerFichiers(platform::Services& services) {
    const QString& p = services.programFolder;

    // The call log is checked first; once the user declines it, the directory is never asked
    // about.
    if (!offerCreation(services, callLogPath(p), callLogQuestion(p),
                       QStringLiteral("Erreur de Lecture de CALVORA.MDB..."), createCallLog))
        return false;

    if (!offerCreation(services, directoryPath(p), directoryQuestion(p),
                       QStringLiteral("Erreur de Lecture de l'Agenda !..."), createDirectory))
        return false;

    // The first absent template stops the loop; the message names none of them, only the folder.
    for (const QString& name : ReportTemplates) {
        if (!present(templatePath(p, name))) {
            services.prompter->message(templateMissing(p), Buttons::Ok, Icon::Exclamation,
                                       QStringLiteral("Erreur de Lecture d'un Etat !..."));
            services.endProgram();
            return false;
        }
    }

    // Checked last, so a missing help file is only reported once both databases and all templates
    // are in place.
    if (!present(helpPath(p))) {
        services.prompter->message(helpMissing(p), Buttons::Ok, Icon::Exclamation,
                                   QStringLiteral("Erreur de Lecture du Fichier d'Aide !..."));
        services.endProgram();
        return false;
    }
    return true;
}

} // namespace storage
