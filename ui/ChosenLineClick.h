#pragma once

#include <functional>

class QAbstractItemView;

namespace ui {

// Reports a click on the line that was already chosen when the mouse went down: such a click
// changes neither the current line nor the selection, so no other signal tells of it. chosenRow
// gives the list's chosen line as the window counts it (-1 for none); clicked receives the row.
void onClickOnChosenLine(QAbstractItemView* list, std::function<int()> chosenRow,
                         std::function<void(int)> clicked);

} // namespace ui
