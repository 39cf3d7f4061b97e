#include "common/ExportFile.h"

#include "common/MessageText.h"
#include "platform/Services.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

ExportTarget askBeforeExport(platform::Prompter& prompter, const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return ExportTarget::NewFile;
    if (prompter.message(QStringLiteral("Le fichier ") + info.fileName() +
                             QStringLiteral(" existe déjà. Voulez-vous le remplacer ?"),
                         platform::Buttons::YesNo, platform::Icon::Question,
                         QStringLiteral("Fichier existant.!...")) != platform::AnswerYes)
        return ExportTarget::Refused;
    // Opened for writing, changing nothing, to learn before the print whether the file may be
    // replaced at all; the print itself writes a new file and leaves this one alone.
    QFile older(path);
    if (older.open(QIODevice::ReadWrite))
        return ExportTarget::ReplacesOlder;
    prompter.message(
        QStringLiteral("Le fichier ") + QDir::toNativeSeparators(path) +
            QStringLiteral(" ne peut pas être remplacé : ") + platform::fileErrorReason(older),
        platform::Buttons::Ok, platform::Icon::Exclamation, QStringLiteral("Erreur d'écriture..."));
    return ExportTarget::Refused;
}

QString exportFailureMessage(const QStringList& lines, ExportTarget target) {
    if (target != ExportTarget::ReplacesOlder)
        return messageLines(lines);
    return messageLines(lines + QStringList{QStringLiteral("L'ancien fichier est conservé.")});
}

} // namespace common
