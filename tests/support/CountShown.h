#pragma once

#include <QFontMetrics>
#include <QLineEdit>

namespace testing {

// Whether the whole text of a box is in view: drawn with the cursor at its end, the text's
// first character still lies inside the box.
inline bool wholeTextShown(QLineEdit* box) {
    box->setCursorPosition(int(box->text().size()));
    box->grab(); // the box scrolls its text when it is drawn
    const int right = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int left = right - QFontMetrics(box->font()).horizontalAdvance(box->text());
    return left >= 0 && right <= box->width();
}

} // namespace testing
