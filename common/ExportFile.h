#pragma once

#include <QString>

namespace platform {
class Prompter;
}

namespace common {

// Makes room for a new export file: when a file stands at path, asks whether to replace it
// ("Fichier existant.!...") and deletes it on "Oui". Returns false when the command must end
// there: any other answer, or an old file that could not be deleted (told in a French message
// naming the file and the reason).
bool makeRoomForExport(platform::Prompter& prompter, const QString& path);

} // namespace common
