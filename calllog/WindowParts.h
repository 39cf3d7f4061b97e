#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace calllog {

// The colours of the call-log windows.
struct Colours {
    static inline const QColor Window{128, 128, 128};
    static inline const QColor List{192, 192, 192};
    static inline const QColor Notice{255, 255, 0};
};

// The controls of the call-log windows, each named as the window names it (its objectName) and
// placed in twips; a size of 0 lets a label size itself to its text (in its own font when given,
// else the window's).
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width = 0, int height = 0, const QFont* font = nullptr);
// A one-line text box; locked ones are read-only.
QLineEdit* makeBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                   bool locked);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height);

// A label's text in white on the window's background, as the call-log windows write them.
void whiteText(QLabel* label);
// A box's background colour.
void boxColour(QLineEdit* box, const QColor& colour);

// Watches a window's editable boxes: a box that the focus arrives in has its whole text selected,
// so that typing replaces it, and a key that would edit a box (a character, Backspace, Enter, or
// the release of Delete) is told before the box takes it.
class BoxWatcher : public QObject {
public:
    using EditKey = std::function<void(QLineEdit* box)>;
    BoxWatcher(QObject* parent, const QList<QLineEdit*>& boxes, EditKey editKey = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLineEdit*> boxes_;
    EditKey editKey_;
};

} // namespace calllog
