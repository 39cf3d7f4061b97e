/*
 * Picks the call-log help file from three candidate paths in turn and opens a keyword's topic in
 * it through the platform's help service.
 */
#include "calllog/ListingHelp.h"

#include "platform/Services.h"
#include "storage/Paths.h"
#include "ui/MainFrame.h"

#include <QDir>
#include <QFileInfo>

namespace calllog {

QString listingHelpFile(const QString& currentDirectory, const QString& programFolder) {
    const QString here = storage::helpPath(currentDirectory);
    for (const QString& candidate :
         {here, storage::helpPath(currentDirectory + QStringLiteral("/../..")),
          storage::helpPath(programFolder)}) {
        // Only an existing regular file is accepted, so a directory of that name is passed over;
        // with no match the current directory's path is returned anyway.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return here;
}

void showListingHelp(ui::MainFrame& frame, const QString& keyword, QWidget* owner) {
    platform::Services& services = frame.services();
    services.help->showTopic(listingHelpFile(QDir::currentPath(), services.programFolder), keyword,
                             owner);
}

} // namespace calllog
