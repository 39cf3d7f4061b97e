#pragma once

#include <QSize>

class QWidget;

namespace ui {

// Gives a top-level window an outer size, its frame included, and centres that outer size on
// the window's screen. The frame is the one the window system tells once the window exists
// (none without a window manager). fixed: the user may not resize the window.
void setOuterSizeCentred(QWidget* window, const QSize& outer, bool fixed);

} // namespace ui
