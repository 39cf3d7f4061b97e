/*
 * Builds the labels, one-line boxes and buttons of the call-log windows and colours them. Each
 * control is named and then placed in twips through ui::placeTwips. WrappingButton paints its
 * frame with an empty caption, then draws the caption itself, centred and word-wrapped, inside the
 * contents rectangle. BoxWatcher installs itself as the event filter of each listed box when it is
 * built. It selects a box's text when the focus enters, and calls the edit-key callback before the
 * box handles an editing key; it never consumes an event.
 */
#include "calllog/WindowParts.h"

#include "ui/Look.h"
#include "ui/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace calllog {

namespace {

// A button whose caption runs onto a second line when it is wider than the button.
class WrappingButton : public QPushButton {
public:
    WrappingButton(const QString& caption, QWidget* parent)
        : QPushButton(caption, parent) {
        // Tells a layout check to measure the caption as it is drawn, on several lines.
        setProperty("wordWrap", true);
    }

protected:
    // The caption is taken out of the option so that drawControl paints only the button's frame;
    // the caption is then drawn once, by drawItemText with Qt::TextWordWrap, so a long one breaks
    // onto a second line.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        // Computed from the option with its text already cleared, so the rectangle is the frame's
        // inner area and the wrapped text stays within the drawn frame.
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // TextShowMnemonic underlines an ampersand-marked letter, and passing isEnabled makes a
        // disabled button draw its caption in the disabled colour group.
        painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                             option.palette, isEnabled(), caption, QPalette::ButtonText);
    }
};

} // namespace

// A null font leaves the label with the font it inherits from its parent.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width, int height, const QFont* font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (font)
        label->setFont(*font);
    ui::placeTwips(label, left, top, width, height);
    return label;
}

QLineEdit* makeBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                   bool locked) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Read-only still lets the box take the focus and have its text selected.
    box->setReadOnly(locked);
    ui::placeTwips(box, left, top, width, height);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height) {
    // Built as a WrappingButton but returned as a QPushButton, so callers get the wrapping caption
    // without knowing the type.
    auto* button = new WrappingButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    ui::placeTwips(button, left, top, width, height);
    return button;
}

void whiteText(QLabel* label) {
    ui::setTextColour(label, Qt::white);
}

void boxColour(QLineEdit* box, const QColor& colour) {
    ui::setColour(box, QPalette::Base, colour);
}

BoxWatcher::BoxWatcher(QObject* parent, const QList<QLineEdit*>& boxes, EditKey editKey)
    : QObject(parent)
    , boxes_(boxes)
    , editKey_(std::move(editKey)) {
    // Only the boxes given here are filtered; a box created later is not watched, and boxes_ lets
    // the filter ignore every other object.
    for (QLineEdit* box : boxes_)
        box->installEventFilter(this);
}

bool BoxWatcher::eventFilter(QObject* watched, QEvent* event) {
    // A box being destroyed still sends events, when it is no longer a QLineEdit.
    auto* box = qobject_cast<QLineEdit*>(watched);
    // qobject_cast gives null for a box in the middle of its destruction, so such events are let
    // through.
    if (!box || !boxes_.contains(box))
        return false;
    if (event->type() == QEvent::FocusIn) {
        // The event still passes on, and the box then has its whole text selected, so the first
        // typed character replaces it.
        box->selectAll();
        return false;
    }
    if (!editKey_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Example: pressing "a" or Backspace calls editKey_ on the press; holding Delete calls it
    // once, on the final release, because auto-repeated releases are skipped.
    const bool edits = event->type() == QEvent::KeyRelease
                           ? key->key() == Qt::Key_Delete && !key->isAutoRepeat()
                           : key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                                 key->key() == Qt::Key_Enter ||
                                 (!key->text().isEmpty() && key->text()[0].isPrint());
    // Never swallowed: the box takes the key afterwards if it is unlocked by then.
    if (edits)
        editKey_(box);
    // Returning false for every event leaves each key and focus change to the box itself.
    return false;
}

} // namespace calllog
