#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace platform {

// A file written whole or not at all: the bytes go to a temporary file beside it, which takes
// the file's place only once every byte has been written. Every writer of the program's files
// goes through it, so that a failed write (a full disk…) is never taken for a written file.
class WholeFile {
public:
    explicit WholeFile(const QString& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // False when the temporary file cannot be made (failureReason() says why).
    bool open();
    // A failed write is kept: commit() then fails.
    void write(QByteArrayView bytes);
    // True once the file stands whole at its path. Otherwise nothing is written there (a file
    // that stood there before stays as it was) and failureReason() says why.
    bool commit();

    // Why the file could not be written, as a phrase to follow a colon.
    const QString& failureReason() const { return reason_; }

private:
    bool fail();

    QSaveFile file_;
    bool failed_ = false;
    QString reason_;
};

} // namespace platform
