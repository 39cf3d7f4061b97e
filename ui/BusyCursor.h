#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace ui {

// The busy cursor over the whole program while it lives: for a command that can run long
// enough for the user to wonder whether it was taken (half a second or more). Let it go before
// a message box waits for the user.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Runs the command under the busy cursor and gives what it returns.
template <typename Command> auto whileBusy(Command command) {
    const BusyCursor busy;
    return command();
}

} // namespace ui
