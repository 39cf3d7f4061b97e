/*
 * Opens a file by raw descriptor, takes an exclusive flock for either writing access, and keeps
 * its length in size_ so that reads and appends address byte offsets with pread and pwrite. open
 * must succeed first, because readFrom, appendWhole and cutBack all work from the fd_ and size_ it
 * sets. Each failure goes through fail, which stores the systemErrorReason phrase and returns
 * false. The destructor closes the descriptor, which also drops the lock.
 */
#include "platform/LockedFile.h"

#include "platform/SystemError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool fail(int code, QString& error) {
    error = systemErrorReason(code);
    return false;
}

} // namespace

LockedFile::~LockedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LockedFile::open(const QString& path, Access access, int waitMs, QString& error) {
    // Look opens read only and takes no lock. WriteOrCreate adds O_CREAT, and the 0644 mode
    // applies only when the file is created.
    const int flags = access == Access::Look            ? O_RDONLY
                      : access == Access::WriteOrCreate ? O_RDWR | O_CREAT
                                                        : O_RDWR;
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of any program this process later
    // executes.
    fd_ = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return fail(errno, error);
    // The wait is a poll every 10 ms. With waitMs 100 that is about ten tries, after which the
    // timeout is reported as EBUSY so that it reads as a file in use.
    const QDeadlineTimer deadline(waitMs);
    while (access != Access::Look && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return fail(errno, error);
        if (deadline.hasExpired())
            return fail(EBUSY, error);
        QThread::msleep(10);
    }
    // The length is read only after the lock is held, so it already includes everything other
    // writers appended before.
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return fail(errno, error);
    size_ = qint64(status.st_size);
    return true;
}

bool LockedFile::readFrom(qint64 from, QByteArray& bytes, QString& error) {
    // The buffer is sized to size_ - from, so size 100 and from 60 ask for 40 bytes. If end of
    // file comes early, the loop stops at n == 0 and truncate keeps only the bytes read.
    bytes.resize(qsizetype(size_ - from));
    qsizetype read = 0;
    while (read < bytes.size()) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + read, std::size_t(bytes.size() - read), off_t(from + read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno, error);
        if (n == 0)
            break;
        read += n;
    }
    bytes.truncate(read);
    return true;
}

bool LockedFile::appendWhole(QByteArrayView bytes, QString& error) {
    // Writes go at the remembered length rather than through O_APPEND. takeBack cuts the file back
    // to that length and reports the original error even when the cut itself fails.
    const off_t before = off_t(size_);
    const auto takeBack = [&](int code) {
        if (::ftruncate(fd_, before) == 0)
            ::fsync(fd_);
        return fail(code, error);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + written, std::size_t(bytes.size() - written),
                                   before + written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return takeBack(errno);
        written += n;
    }
    // size_ grows only after fsync, so it never counts bytes that are not yet durable.
    if (::fsync(fd_) != 0)
        return takeBack(errno);
    size_ += bytes.size();
    return true;
}

bool LockedFile::cutBack(qint64 length, QString& error) {
    if (::ftruncate(fd_, off_t(length)) != 0 || ::fsync(fd_) != 0)
        return fail(errno, error);
    size_ = length;
    return true;
}

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // stat follows symbolic links, so the pair (st_dev, st_ino) names the file the link reaches.
    return std::pair<quint64, quint64>(quint64(status.st_dev), quint64(status.st_ino));
}

} // namespace platform
