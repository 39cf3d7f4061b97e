#pragma once

#include <QString>

class QWidget;

namespace ui {
class MainFrame;
}

namespace calllog {

// The help file of the call-log windows: looked for under the current directory first, then
// two folders above it, then in the program folder, so that help is found however the program
// was started. When none stands, the current directory's, for the help viewer to report.
QString listingHelpFile(const QString& currentDirectory, const QString& programFolder);

// Shows the help topic of a keyword from the help file above.
void showListingHelp(ui::MainFrame& frame, const QString& keyword, QWidget* owner);

} // namespace calllog
