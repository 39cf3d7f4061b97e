#include "platform/WholeFile.h"

#include "platform/SystemError.h"

#include <cerrno>

namespace platform {

WholeFile::WholeFile(const QString& path)
    : file_(path) {}

// Not committed: QSaveFile drops the temporary file, and the file stays as it was.
WholeFile::~WholeFile() = default;

bool WholeFile::fail() {
    if (!failed_) {
        const int systemError = errno; // as the failed call left it
        failed_ = true;
        reason_ = fileErrorReason(file_);
        if (reason_.isEmpty())
            reason_ = systemErrorReason(systemError);
        if (reason_.isEmpty())
            reason_ = QStringLiteral("erreur d'écriture sur le disque");
    }
    return false;
}

bool WholeFile::open() {
    if (file_.open(QIODevice::WriteOnly))
        return true;
    return fail();
}

void WholeFile::write(QByteArrayView bytes) {
    if (failed_ || !file_.isOpen())
        return;
    // A write that goes straight to the disk may stop part way without an error of its own.
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        fail();
}

bool WholeFile::commit() {
    if (!file_.isOpen())
        return failed_ ? false : fail();
    // Qt 6.4's QSaveFile::commit() flushes its buffer without looking at the outcome and then
    // reports success, leaving an empty or cut file in place of the old one: the last buffered
    // bytes are flushed, and looked at, here.
    if (!failed_ && (!file_.flush() || file_.error() != QFileDevice::NoError))
        fail();
    if (failed_) {
        file_.cancelWriting();
        file_.commit(); // drops the temporary file; the outcome is already known
        return false;
    }
    if (!file_.commit())
        return fail();
    return true;
}

} // namespace platform
