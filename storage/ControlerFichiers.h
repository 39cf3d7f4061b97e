#pragma once

namespace platform {
struct Services;
}

namespace storage {

// The start-up's data check: offers to create a missing call log or directory, and ends the
// program when a report template or the help file is missing, or the user declines. Returns
// true when every required file is there; false once it has called services.endProgram().
bool ControlerFichiers(platform::Services& services);

} // namespace storage
