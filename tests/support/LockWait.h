#pragma once

#include "BusyWatch.h"

#include <QFile>
#include <QString>

#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace testing {

// Holds a database locked, from a connection of its own, until the program meets the lock and
// sleeps in the engine's wait for it; the cursor shown then is noted, and the lock let go, so that
// the program's command goes on. The wait is seen from the system: the program's thread then
// sleeps (the engine's wait), and changes no cursor meanwhile.
class LockHeldDuringWait {
public:
    explicit LockHeldDuringWait(const QString& database)
        : programThread_(gettid()) {
        if (sqlite3_open(QFile::encodeName(database).constData(), &other_) == SQLITE_OK)
            locked_ =
                sqlite3_exec(other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        holder_ = std::thread([this] { holdUntilTheWait(); });
    }
    ~LockHeldDuringWait() { cursorDuringWait(); }
    LockHeldDuringWait(const LockHeldDuringWait&) = delete;
    LockHeldDuringWait& operator=(const LockHeldDuringWait&) = delete;

    bool isLocked() const { return locked_; }

    // Once the command has returned: the cursor shown while it waited, -1 when it never waited
    // (the lock is then let go after a bound well under the engine's own).
    int cursorDuringWait() {
        if (holder_.joinable())
            holder_.join();
        return cursor_;
    }

private:
    bool programSleeps() const {
        QFile state(QStringLiteral("/proc/self/task/%1/syscall").arg(programThread_));
        if (!state.open(QIODevice::ReadOnly))
            return false;
        const long call = state.readLine().split(' ').value(0).toLong();
        return call == SYS_nanosleep || call == SYS_clock_nanosleep;
    }

    void holdUntilTheWait() {
        for (int look = 0; locked_ && look < 2500; ++look) {
            if (programSleeps()) {
                cursor_ = int(shownCursor());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (locked_)
            sqlite3_exec(other_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other_);
    }

    const pid_t programThread_;
    sqlite3* other_ = nullptr;
    bool locked_ = false;
    int cursor_ = -1;
    std::thread holder_;
};

} // namespace testing
