#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>

namespace platform {

// A file that several processes of the program append to, each holding the file's own lock
// while it reads it and appends, so that what one read stays true until what it appends. The
// lock goes with the file's closing, also when the process dies. Beside WholeFile, which writes
// a file anew: this one only grows, or is cut back.
class LockedFile {
public:
    enum class Access {
        Look,          // read only, without the lock: a look that changes nothing
        Write,         // the file as it is, locked
        WriteOrCreate, // created when missing, locked
    };

    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens the file and, but for a look, waits for its lock, at most waitMs (polling, the
    // thread held). False with the system's reason, as a phrase to follow a colon.
    bool open(const QString& path, Access access, int waitMs, QString& error);
    // Its length: as opened, then as appended to or cut back.
    qint64 size() const { return size_; }
    // The bytes from `from` to its end, read back from there.
    bool readFrom(qint64 from, QByteArray& bytes, QString& error);
    // Appends the bytes at its end and makes them durable, whole or not at all: on failure the
    // file is cut back to its length before.
    bool appendWhole(QByteArrayView bytes, QString& error);
    // Cuts the file back to `length` and makes that durable.
    bool cutBack(qint64 length, QString& error);

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// The device and inode of the file a path names, which tell a file replaced or moved aside from
// the one still there; none when it cannot be looked at.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path);

} // namespace platform
