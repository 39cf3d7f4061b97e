#pragma once

#include <QString>

namespace storage {

// The files the program needs in its folder, in the order the start-up's data check looks for
// them.
enum class RequiredFile { CallLog, Directory, ReportTemplates, HelpFile };

// An ordinary, visible file of that exact path; a folder or a hidden file does not count.
bool isPresentFile(const QString& path);

// Whether a required file is in the program folder; for the report templates, all six.
bool isPresent(const QString& programFolder, RequiredFile file);

// Creates the empty call log or directory (database: CallLog or Directory) in the program folder.
// Returns the engine's error text when it cannot, "" once created.
QString createDatabase(const QString& programFolder, RequiredFile database);

} // namespace storage
