#pragma once

class QLineEdit;

namespace ui {

// Keeps every digit of a count box in view, however large the count: a text wider than the box
// is drawn in a smaller size of the box's font, and a text that fits again gets the box's own
// size back. Called once the box has its font.
void keepCountInView(QLineEdit* box);

} // namespace ui
