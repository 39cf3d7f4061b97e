#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace platform {

// Keeps a window's title bar empty while its title is empty. Given an empty title, Qt hands the
// system the application's name in its place; from now on the empty title is written to the
// system's window itself each time the window is shown or its title changes (on Windows and
// X11; elsewhere the system decides).
void keepEmptyTitleBar(QWidget* window);

// The text of a window's title bar as the system holds it, or nothing where the system keeps no
// title of its own (offscreen) or we do not read it.
std::optional<QString> titleBarText(QWidget* window);

} // namespace platform
