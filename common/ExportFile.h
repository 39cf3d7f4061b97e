#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Prompter;
}

namespace common {

// Where an export may write its file.
enum class ExportTarget {
    Refused,       // the command ends there
    NewFile,       // no file stands at the path
    ReplacesOlder, // a file stands there, and the user chose to replace it
};

// Asks before an export replaces a file standing at path ("Fichier existant.!..."). Nothing is
// removed here: the report engine writes the new file whole beside the older one, which it
// replaces only then, so that a failed print leaves the older file as it was. Refused on any
// answer but "Oui", and when the file standing there cannot be replaced (a folder in its place,
// a protected file), told in a French message naming the file and the reason.
ExportTarget askBeforeExport(platform::Prompter& prompter, const QString& path);

// The message of an export that could not be written: its lines, then, when it was to replace
// an older file, the line that says that file is kept.
QString exportFailureMessage(const QStringList& lines, ExportTarget target);

} // namespace common
