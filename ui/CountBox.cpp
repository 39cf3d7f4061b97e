/*
 * Shrinks a line edit's font in quarter-point steps until its text fits the width the style leaves
 * for text. It starts again from the box's original font at every text change, so a shorter count
 * grows back to the own size.
 */
#include "ui/CountBox.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

namespace {

// QLineEdit's own blank on each side of its text.
constexpr int TextBlank = 2;

// The width the box gives its text.
int textRoom(const QLineEdit& box) {
    // Rebuilds the frame option the line edit paints with, so the style reports the same contents
    // rectangle it draws in.
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.contentsRect();
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * TextBlank;
}

void fit(QLineEdit* box, const QFont& own) {
    constexpr qreal Smallest = 4.0;
    const int room = textRoom(*box);
    QFont font = own;
    // Example: a 9-point font that is too wide tries 8.75, then 8.5 and so on, and stops at 4
    // points even if the text still overflows.
    while (font.pointSizeF() > Smallest && QFontMetrics(font).horizontalAdvance(box->text()) > room)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != box->font())
        box->setFont(font);
}

} // namespace

void keepCountInView(QLineEdit* box) {
    const QFont own = box->font();
    QObject::connect(box, &QLineEdit::textChanged, box, [box, own] { fit(box, own); });
    // Fitted once now as well, since the signal only fires at later text changes.
    fit(box, own);
}

} // namespace ui
