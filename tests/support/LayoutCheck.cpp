/*
 * Walks a window's widget tree and reports layout faults as text lines. layoutFaults() starts
 * checkChildren() at the window. Each visible direct child that is not a window is checked for
 * lying inside its holder and, through checkText(), for text that needs more room than it has. The
 * walk goes down only into plain QWidget, QFrame or QGroupBox holders, and describe() and size()
 * format each fault with the control's name or class and its geometry.
 */
#include "LayoutCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace testing {

namespace {

QString describe(const QWidget* widget) {
    const QRect r = widget->geometry();
    // A control without an object name is named by its class, such as "QLabel".
    const QString name = widget->objectName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className())
                             : widget->objectName();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(name)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

QString size(const QSize& s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// A plain panel or a group box holds controls of its own; any other widget's children are its
// inner parts.
bool holdsControls(const QWidget* widget) {
    const QMetaObject* kind = widget->metaObject();
    // The metaobject comparison is exact, so QFrame subclasses such as QLabel are not entered as
    // holders. QGroupBox matches through qobject_cast, so its subclasses count as holders too.
    return qobject_cast<const QGroupBox*>(widget) || kind == &QWidget::staticMetaObject ||
           kind == &QFrame::staticMetaObject;
}

void checkText(const QWidget* control, QStringList& faults) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        // A word-wrapped label is judged only by the height it needs at its current width, since
        // its text can wrap to any width.
        const QSize needed =
            label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        if (needed.width() > label->width() || needed.height() > label->height())
            faults << describe(control) + QStringLiteral(": its text needs ") + size(needed);
        return;
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        if (button->text().isEmpty())
            return;
        // The option is filled as the style would paint this button, default flag included, so
        // subElementRect gives the contents area for its actual state.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // A button that runs its caption onto further lines (property "wordWrap") needs the
        // height of the lines it makes in its own width.
        const QSize needed =
            button->property("wordWrap").toBool()
                ? button->fontMetrics()
                      .boundingRect(QRect(0, 0, room.width(), 0),
                                    Qt::TextShowMnemonic | Qt::TextWordWrap, button->text())
                      .size()
                : button->fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine,
                                             button->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            faults << describe(control) + QStringLiteral(": its caption needs ") + size(needed) +
                          QStringLiteral(", the button leaves ") + size(room.size());
        return;
    }
    // Check boxes and radio buttons are judged by their size hint, which covers the indicator as
    // well as the text.
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        const QSize needed = control->sizeHint();
        if (needed.width() > control->width() || needed.height() > control->height())
            faults << describe(control) + QStringLiteral(": its text needs ") + size(needed);
    }
}

void checkChildren(const QWidget* holder, QStringList& faults) {
    const QList<QWidget*> children = holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* control : children) {
        // isHidden() reflects only the control's own hidden flag, so a control inside a hidden
        // holder is still looked at if the walk reaches it.
        if (control->isWindow() || control->isHidden())
            continue;
        // Geometry is relative to the holder, hence the test against holder->rect() from 0,0: in a
        // holder 100 wide, a child at x 90 with width 20 is reported.
        if (!holder->rect().contains(control->geometry()))
            faults << describe(control) + QStringLiteral(" is not wholly inside ") +
                          holder->objectName() + QLatin1Char(' ') + size(holder->size());
        checkText(control, faults);
        // Inside a holder, controls are checked against that holder's rectangle, not the window's.
        if (holdsControls(control))
            checkChildren(control, faults);
    }
}

} // namespace

QStringList layoutFaults(const QWidget* window) {
    QStringList faults;
    checkChildren(window, faults);
    return faults;
}

} // namespace testing
