#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace calllog {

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

} // namespace calllog
