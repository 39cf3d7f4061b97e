/*
 * Takes the window system's frame margins off the wanted outer size to get the client size, and
 * applies that size as fixed or resizable. It then centres the outer rectangle on the window's
 * screen.
 */
#include "ui/OuterSize.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui {

void setOuterSizeCentred(QWidget* window, const QSize& outer, bool fixed) {
    // Forces the native window to exist, so windowHandle() is non-null and can report the frame.
    window->winId();
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize inner = outer.shrunkBy(frame);
    if (fixed)
        window->setFixedSize(inner);
    else
        window->resize(inner);
    if (const QScreen* screen = window->screen()) {
        // A window's place is that of its frame.
        const QRect area = screen->geometry();
        window->move(area.left() + (area.width() - outer.width()) / 2,
                     area.top() + (area.height() - outer.height()) / 2);
    }
}

} // namespace ui
