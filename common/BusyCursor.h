#pragma once

#include <QApplication>

namespace common {

// Shows the busy cursor over the whole program while it lives: for a command that may keep the
// window busy for a noticeable time. End it before showing a message, which waits for the user.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace common
