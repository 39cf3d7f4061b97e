#include "common/ExportFile.h"

#include "platform/Services.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

bool makeRoomForExport(platform::Prompter& prompter, const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (prompter.message(QStringLiteral("Le fichier ") + info.fileName() +
                             QStringLiteral(" existe déjà. Voulez-vous le remplacer ?"),
                         platform::Buttons::YesNo, platform::Icon::Question,
                         QStringLiteral("Fichier existant.!...")) != platform::AnswerYes)
        return false;
    QFile old(path);
    if (old.remove())
        return true;
    prompter.message(
        QStringLiteral("Le fichier ") + QDir::toNativeSeparators(path) +
            QStringLiteral(" ne peut pas être remplacé : ") + platform::fileErrorReason(old),
        platform::Buttons::Ok, platform::Icon::Exclamation, QStringLiteral("Erreur d'écriture..."));
    return false;
}

} // namespace common
