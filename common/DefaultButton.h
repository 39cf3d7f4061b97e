#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace common {

// The keys of a window's default and cancel buttons, as Windows gives them. Enter presses the
// push button that has the focus; with the focus on anything else it presses the default button.
// Escape presses the cancel button wherever the focus is. A disabled button takes no key.
// Call it from the window's keyPressEvent, where the keys its controls left arrive; returns true
// when a button took the key.
inline bool pressDialogButton(const QKeyEvent* event, QWidget* window, QPushButton* defaultButton,
                              QPushButton* cancelButton) {
    QPushButton* pressed = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(window->focusWidget());
        pressed = focused ? focused : defaultButton;
    } else if (event->key() == Qt::Key_Escape) {
        pressed = cancelButton;
    }
    if (!pressed || !pressed->isEnabled())
        return false;
    pressed->click();
    return true;
}

} // namespace common
