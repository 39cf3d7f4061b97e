#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace ui {

// The button that Enter presses in a window: a button with the focus takes it itself; the
// default button takes it only when the focus is on no other button. nullptr when that button
// is disabled or there is none.
inline QPushButton* buttonForEnter(const QWidget* window, QPushButton* defaultButton) {
    if (auto* focused = qobject_cast<QPushButton*>(window->focusWidget()))
        return focused->isEnabled() ? focused : nullptr;
    return defaultButton && defaultButton->isEnabled() ? defaultButton : nullptr;
}

// The keys of a window's default and cancel buttons, as Windows gives them: Enter as above,
// Escape presses the cancel button wherever the focus is; a disabled button takes no key. Call
// it from the window's keyPressEvent, where the keys its controls left arrive; returns true when
// a button took the key.
inline bool pressDialogButton(const QKeyEvent* event, QWidget* window, QPushButton* defaultButton,
                              QPushButton* cancelButton) {
    QPushButton* pressed = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        pressed = buttonForEnter(window, defaultButton);
    else if (event->key() == Qt::Key_Escape && cancelButton && cancelButton->isEnabled())
        pressed = cancelButton;
    if (!pressed)
        return false;
    pressed->click();
    return true;
}

} // namespace ui
