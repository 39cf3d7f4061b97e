#pragma once

#include <QString>

class QFileDevice;

namespace platform {

// The usual reasons, as the functions below word them.
enum class FileFailure { DiskFull, AccessDenied, NotFound, DiskError };
QString failureReason(FileFailure failure);

// Why an operation on a file failed, in French, as a phrase to follow a colon ("le disque est
// plein", "l'accès est refusé", "le fichier ou le dossier est introuvable"…), from the
// system's error number: errno, or GetLastError() on Windows. Empty for 0.
QString systemErrorReason(int systemError);

// Whether the system's error number says the disk is full (or the user's quota used up).
bool isDiskFull(int systemError);

// The same for a QFile or QSaveFile that has just failed, from its error and from what its
// path shows (a missing folder, a folder in the file's place).
QString fileErrorReason(const QFileDevice& file);

} // namespace platform
