#pragma once

// What the system says of the benchmark's own process.

#include <QByteArray>
#include <QFile>

namespace bench {

// A field of /proc/self/status in kB ("VmRSS:", the resident size; "VmHWM:", its peak); -1
// when it cannot be read.
inline long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The memory one load adds: its peak (the resident size's peak since the start, less the
// resident size then) and what it keeps.
class MemoryWatch {
public:
    // From now on: the peak so far is forgotten, so that the next one is the load's own.
    void start() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        before_ = statusKb("VmRSS:") * 1024LL;
    }
    long long peakAdded() const { return statusKb("VmHWM:") * 1024LL - before_; }
    long long kept() const { return statusKb("VmRSS:") * 1024LL - before_; }

private:
    long long before_ = 0;
};

} // namespace bench
