/*
 * Checks whether the files the program needs are in its folder and creates either of the two
 * databases when asked. Paths come from the path helpers; creation goes to createCallLog or
 * createDirectory, whose EngineError is turned into a returned message.
 */
#include "storage/RequiredFiles.h"

#include "storage/Database.h"
#include "storage/Paths.h"
#include "storage/Schemas.h"

#include <QFileInfo>
#include <QtGlobal>

namespace storage {

bool isPresentFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

bool isPresent(const QString& programFolder, RequiredFile file) {
    switch (file) {
    case RequiredFile::CallLog:
        return isPresentFile(callLogPath(programFolder));
    case RequiredFile::Directory:
        return isPresentFile(directoryPath(programFolder));
    case RequiredFile::ReportTemplates:
        // The templates count as present only when every name in ReportTemplates is; the first
        // missing one ends the check.
        for (const QString& name : ReportTemplates) {
            if (!isPresentFile(templatePath(programFolder, name)))
                return false;
        }
        return true;
    case RequiredFile::HelpFile:
        return isPresentFile(helpPath(programFolder));
    }
    return false;
}

QString createDatabase(const QString& programFolder, RequiredFile database) {
    Q_ASSERT(database == RequiredFile::CallLog || database == RequiredFile::Directory);
    try {
        if (database == RequiredFile::CallLog)
            createCallLog(callLogPath(programFolder));
        else if (database == RequiredFile::Directory)
            createDirectory(directoryPath(programFolder));
    } catch (const EngineError& error) {
        // Only EngineError is turned into a message; any other exception passes to the caller.
        return error.message();
    }
    return QString();
}

} // namespace storage
