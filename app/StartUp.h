#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {
struct Services;
}

namespace app {

class Menu;

// The first of the data folders that could not be created, with the system's reason.
struct FolderFailure {
    QString path;   // with the platform's separators
    QString reason; // the system's error text
};

// Makes sure each data folder exists in the program folder, in order; an entry of that name,
// folder or plain file, counts as present. Stops at the first folder it cannot create.
std::optional<FolderFailure> assurerDossiers(const QString& programFolder);

// The French message shown when a data folder cannot be created.
QString folderFailureMessage(const FolderFailure& failure);

// The start-up's data check: offers to create a missing call log or directory, and ends the
// program when a report template or the help file is missing, or the user declines. Returns
// true when every required file is there; false once it has called services.endProgram().
bool ControlerFichiers(platform::Services& services);

// The whole start-up, from the splash to the main window with the directory window in it.
// Returns nullptr once the program has been ended (services.endProgram() was called).
// executableName: the program's file name without its extension.
// Makes the call log and the call-report file agree again after a crash during a stop; a file
// that cannot be mended is told, and the program goes on.
void reparerRapports(platform::Services& services);

std::unique_ptr<Menu> demarrer(platform::Services& services, const QString& executableName);

} // namespace app
