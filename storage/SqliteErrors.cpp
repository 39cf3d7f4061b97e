/*
 * Turns SQLite result codes and messages into EngineError values whose texts are for the user, in
 * French. engineError is the entry point. It dispatches on the primary code, the low byte of rc,
 * and sends constraint failures to constraintError, which reads the field out of SQLite's message.
 * File failures go to fileFailure, which adds the system's reason when there is one. The other
 * functions build specific errors directly; some throw at once and some return the error for the
 * caller to throw.
 */
#include "storage/SqliteErrors.h"

#include "platform/SystemError.h"
#include "storage/Paths.h"
#include "storage/TableSchema.h"

#include <sqlite3.h>

namespace storage::engine {

namespace {

// "UNIQUE constraint failed: Agenda.Num" gives "Num".
QString failedField(const QString& text) {
    // Qt 6.4's lastIndexOf reads before the text when the searched text is the longer.
    const qsizetype colon = text.size() < 2 ? -1 : text.lastIndexOf(QLatin1String(": "));
    // No ": " in the message gives an empty field, and duplicateKey then falls back to its text
    // without a field.
    if (colon < 0)
        return {};
    QString tail = text.mid(colon + 2).trimmed();
    // A failure named after an index instead of a table field has no field to show.
    if (tail.startsWith(QLatin1String("index ")))
        return {};
    // Drops the table prefix: "Agenda.Num" gives "Num".
    const qsizetype dot = tail.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        tail = tail.mid(dot + 1);
    // A multi-field constraint lists "Comm.A, Comm.B"; after the first dot this is "A, Comm.B",
    // and the first section keeps "A".
    return tail.section(QLatin1Char(','), 0, 0).trimmed();
}

EngineError constraintError(int extended, const QString& text, const TableSchema* table) {
    const QString tableName = table ? table->name : QString();
    switch (extended) {
    // All three codes mean the written key already exists, so each gets the same duplicate-key
    // error.
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return duplicateKey(failedField(text), tableName);
    case SQLITE_CONSTRAINT_NOTNULL:
        return EngineError(EngineError::RequiredField,
                           QStringLiteral("Le champ « %1 » est obligatoire : il ne peut pas "
                                          "rester vide.")
                               .arg(failedField(text)));
    case SQLITE_CONSTRAINT_CHECK: {
        // The schemas name their checks "size_<field>_<characters>" and "empty_<field>".
        const QString name = text.section(QLatin1String(": "), -1).trimmed();
        if (name.startsWith(QLatin1String("size_"))) {
            // The last underscore splits the field from the size, so a field with underscores
            // survives: "size_Num_Ext_14" gives field "Num_Ext" and size "14".
            const qsizetype last = name.lastIndexOf(QLatin1Char('_'));
            const QString field = name.mid(5, last - 5);
            const QString size = name.mid(last + 1);
            return EngineError(EngineError::TextTooLong,
                               QStringLiteral("Le texte du champ « %1 » est trop long : ce champ "
                                              "compte %2 caractères au plus.")
                                   .arg(field, size));
        }
        if (name.startsWith(QLatin1String("empty_")))
            return EngineError(EngineError::EmptyText,
                               QStringLiteral("Le champ « %1 » ne peut pas contenir un texte "
                                              "vide.")
                                   .arg(name.mid(6)));
        // Any other check name falls through to the general refusal below.
        break;
    }
    default:
        break;
    }
    return EngineError(
        EngineError::Other,
        QStringLiteral("Enregistrement refusé par la base de données : %1.").arg(text));
}

// A write the file refused, for that reason.
EngineError cannotWrite(int number, const QString& path, const QString& reason) {
    // The reason is passed again as its own value, so a caller such as createDatabase can read it
    // with reason() apart from the full message.
    return EngineError(number,
                       QStringLiteral("Impossible d'écrire dans la base de données « %1 » : %2.")
                           .arg(shownPath(path), reason),
                       reason);
}

// A failure of the file itself, told with the system's reason when it gave one.
EngineError fileFailure(sqlite3* db, int rc, const QString& path) {
    using platform::FileFailure;
    // Without a handle, rc serves as its own extended code and there is no system error to report.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    QString reason = platform::systemErrorReason(systemError);
    // Disk full is tested first, on SQLite's code and on the system error alike, so an I/O failure
    // caused by a full disk is reported as full.
    if ((rc & 0xff) == SQLITE_FULL || platform::isDiskFull(systemError))
        return cannotWrite(EngineError::DiskFull, path,
                           platform::failureReason(FileFailure::DiskFull));
    switch (rc & 0xff) {
    case SQLITE_IOERR:
        if (reason.isEmpty())
            reason = platform::failureReason(FileFailure::DiskError);
        return EngineError(
            EngineError::DiskError,
            QStringLiteral("La base de données « %1 » n'a pas pu être lue ou écrite : %2.")
                .arg(shownPath(path), reason),
            reason);
    case SQLITE_READONLY:
        // SQLite gives no system error here: the file was opened for reading only.
        if (extended == SQLITE_READONLY_DBMOVED)
            reason = QStringLiteral("le fichier a été déplacé ou supprimé");
        else if (extended == SQLITE_READONLY_DIRECTORY)
            reason = QStringLiteral("l'écriture est refusée dans son dossier");
        else
            reason = QStringLiteral("le fichier est en lecture seule ou l'écriture y est refusée");
        return cannotWrite(EngineError::ReadOnly, path, reason);
    // A permission failure is reported as a file that cannot be opened, with the system's
    // access-denied reason.
    case SQLITE_PERM:
        return cannotOpen(path, platform::failureReason(FileFailure::AccessDenied));
    // Covers SQLITE_CANTOPEN, the one code routed here that has no case of its own.
    default:
        if (reason.isEmpty())
            reason = QStringLiteral("le fichier ou son journal ne peut pas être ouvert");
        return cannotOpen(path, reason);
    }
}

} // namespace

// An empty field, as failedField gives for an index or an unreadable message, selects the text
// that names only the table.
EngineError duplicateKey(const QString& field, const QString& table) {
    if (!field.isEmpty())
        return EngineError(EngineError::DuplicateKey,
                           QStringLiteral("Enregistrement refusé : la valeur du champ « %1 » "
                                          "existe déjà dans la table « %2 », dont l'index "
                                          "interdit les doublons.")
                               .arg(field, table));
    return EngineError(EngineError::DuplicateKey,
                       QStringLiteral("Enregistrement refusé : il créerait un doublon dans "
                                      "l'index de la table « %1 », qui les interdit.")
                           .arg(table));
}

// Throws at once rather than returning, so loadTable needs no further return after calling it.
void noSuchTable(const QString& path, const QString& table) {
    throw EngineError(EngineError::NotADatabase,
                      QStringLiteral("La base de données « %1 » ne contient pas de table « %2 ».")
                          .arg(shownPath(path), table));
}

void noSuchField(const QString& field, const QString& table) {
    throw EngineError(
        EngineError::UnknownField,
        QStringLiteral("Le champ « %1 » n'existe pas dans la table « %2 ».").arg(field, table));
}

void noCurrentRecord() {
    throw EngineError(EngineError::NoCurrentRecord,
                      QStringLiteral("Aucun enregistrement en cours."));
}

EngineError notADatabase(const QString& path) {
    return EngineError(EngineError::NotADatabase,
                       QStringLiteral("Le fichier « %1 » n'est pas une base de données reconnue.")
                           .arg(shownPath(path)));
}

EngineError fileNotFound(const QString& path) {
    return EngineError(EngineError::FileNotFound,
                       QStringLiteral("Le fichier « %1 » est introuvable.").arg(shownPath(path)));
}

EngineError cannotOpen(const QString& path, const QString& reason) {
    return EngineError(EngineError::CannotOpen,
                       QStringLiteral("La base de données « %1 » ne peut pas être ouverte : %2.")
                           .arg(shownPath(path), reason),
                       reason);
}

// db may be null; the message then comes from sqlite3_errstr for rc alone, and the extended code
// is rc itself.
EngineError engineError(sqlite3* db, int rc, const QString& path, const TableSchema* table) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineError(EngineError::Locked,
                           QStringLiteral("La base de données « %1 » est verrouillée par un autre "
                                          "utilisateur ou un autre programme ; réessayez plus "
                                          "tard.")
                               .arg(shownPath(path)));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return notADatabase(path);
    case SQLITE_CONSTRAINT:
        // The handle's extended code is used only when its primary code is also CONSTRAINT;
        // otherwise rc is passed as it is, and a plain primary code ends in the general refusal.
        return constraintError((extended & 0xff) == SQLITE_CONSTRAINT ? extended : rc, text, table);
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return fileFailure(db, rc, path);
    // Any other code shows SQLite's own message after the file's name.
    default:
        return EngineError(
            EngineError::Other,
            QStringLiteral("Erreur de la base de données « %1 » : %2.").arg(shownPath(path), text));
    }
}

} // namespace storage::engine
