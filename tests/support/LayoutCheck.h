#pragma once

#include <QStringList>

class QWidget;

namespace testing {

// What is wrong with a window's layout as it stands, one line per fault (empty when none):
// - a control that does not lie wholly inside its window (or inside the panel that holds it);
// - a label, check box or radio button whose text needs more room than the control has (its
//   size hint is wider or taller than the control);
// - a push button whose caption is wider or taller than the room its style leaves inside it
//   (on several lines for a button whose "wordWrap" property is set).
// Every control of the window is looked at, inside plain panels and group boxes too; the inner
// parts of a list or a box are not. A control hidden at the time is passed over: show it first
// to have it checked. Run it on the window as the program shows it, with the program's fonts
// (ui::substituteFonts()).
QStringList layoutFaults(const QWidget* window);

} // namespace testing
