#include "storage/SqliteErrors.h"

#include "storage/Paths.h"
#include "storage/TableSchema.h"

#include <sqlite3.h>

namespace storage::engine {

namespace {

// "UNIQUE constraint failed: Agenda.Num" gives "Num".
QString failedField(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1String(": "));
    if (colon < 0)
        return {};
    QString tail = text.mid(colon + 2).trimmed();
    if (tail.startsWith(QLatin1String("index ")))
        return {};
    const qsizetype dot = tail.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        tail = tail.mid(dot + 1);
    return tail.section(QLatin1Char(','), 0, 0).trimmed();
}

EngineError constraintError(int extended, const QString& text, const TableSchema* table) {
    const QString tableName = table ? table->name : QString();
    switch (extended) {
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
        break;
    }
    default:
        break;
    }
    return EngineError(
        EngineError::Other,
        QStringLiteral("Enregistrement refusé par la base de données : %1.").arg(text));
}

} // namespace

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
        return constraintError((extended & 0xff) == SQLITE_CONSTRAINT ? extended : rc, text, table);
    case SQLITE_CANTOPEN:
        return EngineError(
            EngineError::Other,
            QStringLiteral("Le fichier « %1 » ne peut pas être ouvert.").arg(shownPath(path)));
    case SQLITE_READONLY:
        return EngineError(
            EngineError::Other,
            QStringLiteral("La base de données « %1 » est en lecture seule.").arg(shownPath(path)));
    case SQLITE_FULL:
        return EngineError(EngineError::Other,
                           QStringLiteral("Le disque est plein : impossible d'écrire dans « %1 ».")
                               .arg(shownPath(path)));
    case SQLITE_IOERR:
        return EngineError(EngineError::Other,
                           QStringLiteral("Erreur de lecture ou d'écriture du fichier « %1 ».")
                               .arg(shownPath(path)));
    default:
        return EngineError(
            EngineError::Other,
            QStringLiteral("Erreur de la base de données « %1 » : %2.").arg(shownPath(path), text));
    }
}

} // namespace storage::engine
