/*
 * Turns file and system failures into French phrases meant to follow a colon. failureReason words
 * the four common cases, and systemErrorReason maps errno, or Windows error numbers, onto those
 * cases or onto phrases of its own. isDiskFull tests the same numbers that map to the disk-full
 * phrase. fileErrorReason starts from a QFileDevice's error kind and turns to the path and to
 * errno for detail. A number with no known meaning yields a phrase that carries the number itself.
 */
#include "platform/SystemError.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace platform {

namespace {

// Why a file could not be opened, from what its path shows; empty when nothing shows.
QString openObstacle(const QString& path) {
    // A directory at the path itself is checked first, then whether the parent directory exists.
    // An empty result means neither applies.
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("un dossier porte ce nom");
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("le dossier qui doit le contenir est introuvable");
    return {};
}

} // namespace

// DiskError, and any value outside the switch, falls through to the final generic disk phrase.
QString failureReason(FileFailure failure) {
    switch (failure) {
    case FileFailure::DiskFull:
        return QStringLiteral("le disque est plein");
    case FileFailure::AccessDenied:
        return QStringLiteral("l'accès est refusé");
    case FileFailure::NotFound:
        return QStringLiteral("le fichier ou le dossier est introuvable");
    case FileFailure::DiskError:
        break;
    }
    return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
}

QString systemErrorReason(int systemError) {
    // Zero means no error, so the result is an empty phrase.
    if (systemError == 0)
        return {};
#ifdef _WIN32
    // On Windows the numbers are GetLastError codes, as noted on each case.
    switch (systemError) {
    case 2: // ERROR_FILE_NOT_FOUND
    case 3: // ERROR_PATH_NOT_FOUND
        return failureReason(FileFailure::NotFound);
    case 5: // ERROR_ACCESS_DENIED
        return failureReason(FileFailure::AccessDenied);
    case 19: // ERROR_WRITE_PROTECT
        return QStringLiteral("le disque est protégé en écriture");
    case 21: // ERROR_NOT_READY
        return QStringLiteral("le disque n'est pas prêt");
    case 32: // ERROR_SHARING_VIOLATION
    case 33: // ERROR_LOCK_VIOLATION
        return QStringLiteral("le fichier est utilisé par un autre programme");
    case 39:  // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
        return failureReason(FileFailure::DiskFull);
    case 23:   // ERROR_CRC
    case 30:   // ERROR_READ_FAULT
    case 29:   // ERROR_WRITE_FAULT
    case 1117: // ERROR_IO_DEVICE
        return failureReason(FileFailure::DiskError);
    case 206: // ERROR_FILENAME_EXCED_RANGE
        return QStringLiteral("le nom du fichier est trop long");
    default:
        break;
    }
#else
    switch (systemError) {
    // ENOSPC and EDQUOT are exactly the numbers isDiskFull accepts, so the two functions agree.
    case ENOSPC:
    case EDQUOT:
        return failureReason(FileFailure::DiskFull);
    case EFBIG:
        return QStringLiteral("le fichier a atteint la plus grande taille permise");
    case EACCES:
    case EPERM:
        return failureReason(FileFailure::AccessDenied);
    case EROFS:
        return QStringLiteral("le disque est en lecture seule");
    case ENOENT:
        return failureReason(FileFailure::NotFound);
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("un dossier porte ce nom");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("le fichier est utilisé par un autre programme");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers sont ouverts");
    case ENAMETOOLONG:
        return QStringLiteral("le nom du fichier est trop long");
    case EIO:
        return failureReason(FileFailure::DiskError);
    case ENOMEM:
        return QStringLiteral("la mémoire est insuffisante");
    default:
        break;
    }
#endif
    // An unmapped number such as 9999 gives the generic phrase followed by 9999.
    return QStringLiteral("erreur du système n° %1").arg(systemError);
}

bool isDiskFull(int systemError) {
#ifdef _WIN32
    // These cases must stay in step with the disk-full cases of systemErrorReason.
    return systemError == 39 || systemError == 112;
#else
    return systemError == ENOSPC || systemError == EDQUOT;
#endif
}

QString fileErrorReason(const QFileDevice& file) {
    // errno is read before anything else runs, because openObstacle's file lookups may overwrite
    // it.
    const int systemError = errno; // as the failed call left it, when nothing changed it since
    switch (file.error()) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::ResourceError:
        // Qt gives this error for a write refused for want of space.
        return failureReason(FileFailure::DiskFull);
    case QFileDevice::OpenError: {
        // Obstacles visible in the path come before errno, so a folder in the file's place is
        // reported as such.
        const QString obstacle = openObstacle(file.fileName());
        if (!obstacle.isEmpty())
            return obstacle;
        if (systemError != 0)
            return systemErrorReason(systemError);
        return QStringLiteral("le fichier ne peut pas être ouvert");
    }
    case QFileDevice::PermissionsError:
        return failureReason(FileFailure::AccessDenied);
    case QFileDevice::ReadError:
        return QStringLiteral("erreur de lecture sur le disque");
    default:
        // Every other error kind, write errors included, uses the saved errno when it is nonzero
        // and otherwise a generic write phrase.
        if (systemError != 0)
            return systemErrorReason(systemError);
        return QStringLiteral("erreur d'écriture sur le disque");
    }
}

} // namespace platform
