#pragma once

#include <QString>

namespace testing {

// Lays out a complete program folder: the five data folders, the report templates and the
// help file (copied from the sources' data/ when it has them, else made as files of our own),
// the empty call log and a directory of one correspondent.
void layOutProgramFolder(const QString& folder);

// Only the report templates and the help file, nothing else.
void copyTemplatesAndHelp(const QString& folder);

} // namespace testing
