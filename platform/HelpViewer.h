#pragma once

#include "platform/Services.h"

namespace platform {

// The program's help viewer over its help file.
std::unique_ptr<HelpEngine> makeHelpViewer();

} // namespace platform
