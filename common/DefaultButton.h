#pragma once

#include <QPushButton>
#include <QWidget>

namespace common {

// The button that Enter presses in a window: a button with the focus takes it itself; the
// default button takes it only when the focus is on no other button. nullptr when that button
// is disabled or there is none.
inline QPushButton* buttonForEnter(const QWidget* window, QPushButton* defaultButton) {
    if (auto* focused = qobject_cast<QPushButton*>(window->focusWidget()))
        return focused->isEnabled() ? focused : nullptr;
    return defaultButton && defaultButton->isEnabled() ? defaultButton : nullptr;
}

} // namespace common
