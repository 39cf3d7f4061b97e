/*
 * Turns SQLite's result codes and messages into EngineErrors with French messages naming the file
 * and, for constraint failures, the field or table. prepareHandle gives each handle a busy
 * timeout, the French collation, the LIKE function and extended result codes, which engineError
 * relies on to tell one constraint from another. Statement owns one prepared statement and
 * finalizes it when it is dropped, reset or replaced by a move.
 */
#include "storage/EngineSupport.h"

#include "storage/FrenchText.h"

#include <QDir>

#include <sqlite3.h>

namespace storage::engine {

namespace {

// Paths are shown with the platform's separators, so "C:/base/a.db" reads "C:\base\a.db" on
// Windows.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// SQLite hands the collation two UTF-8 byte runs with their sizes, not terminated; they are
// wrapped as views, and the sign of french::compare gives the order.
int frenchCollation(void*, int sizeA, const void* a, int sizeB, const void* b) {
    return french::compare(std::string_view(static_cast<const char*>(a), std::size_t(sizeA)),
                           std::string_view(static_cast<const char*>(b), std::size_t(sizeB)));
}

// The text is asked for before its size, so the size is that of the UTF-8 form; a null pointer
// gives an empty view.
std::string_view textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    return text ? std::string_view(text, std::size_t(size)) : std::string_view();
}

// calvora_like(value, pattern); SQLite keeps the compiled pattern for the whole statement.
void frenchLike(sqlite3_context* context, int, sqlite3_value** arguments) {
    // As with SQL's own LIKE, a NULL value or NULL pattern gives NULL rather than false.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Auxiliary slot 1 belongs to the pattern argument: once one row has compiled the pattern,
    // later rows with the same pattern reuse it.
    const auto* kept = static_cast<const french::Pattern*>(sqlite3_get_auxdata(context, 1));
    if (kept) {
        sqlite3_result_int(context, kept->matches(textOf(arguments[0])) ? 1 : 0);
        return;
    }
    // The pattern is used before it is handed over, since SQLite then owns it and may delete it at
    // once through the deleter.
    auto* pattern = new french::Pattern(textOf(arguments[1]));
    sqlite3_result_int(context, pattern->matches(textOf(arguments[0])) ? 1 : 0);
    sqlite3_set_auxdata(context, 1, pattern,
                        [](void* p) { delete static_cast<french::Pattern*>(p); });
}

// "UNIQUE constraint failed: Agenda.Num" gives "Num".
QString failedField(const QString& text) {
    // Example: "UNIQUE constraint failed: Agenda.Num, Agenda.Date" keeps what follows the last ":
    // ", drops "Agenda." and keeps the first name, "Num". A message naming an index gives an empty
    // name.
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

EngineError constraintError(int extended, const QString& text, const Table* table) {
    const QString tableName = table ? table->name : QString();
    // The extended code, not the primary one, tells a duplicate from an empty required field or a
    // failed check.
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: {
        const QString field = failedField(text);
        // Without a field name, the message speaks of the table's index instead.
        if (!field.isEmpty())
            return EngineError(EngineError::DuplicateKey,
                               QStringLiteral("Enregistrement refusé : la valeur du champ « %1 » "
                                              "existe déjà dans la table « %2 », dont l'index "
                                              "interdit les doublons.")
                                   .arg(field, tableName));
        return EngineError(EngineError::DuplicateKey,
                           QStringLiteral("Enregistrement refusé : il créerait un doublon dans "
                                          "l'index de la table « %1 », qui les interdit.")
                               .arg(tableName));
    }
    case SQLITE_CONSTRAINT_NOTNULL:
        return EngineError(EngineError::RequiredField,
                           QStringLiteral("Le champ « %1 » est obligatoire : il ne peut pas "
                                          "rester vide.")
                               .arg(failedField(text)));
    case SQLITE_CONSTRAINT_CHECK: {
        // The schemas name their checks "size_<field>_<characters>" and "empty_<field>".
        const QString name = text.section(QLatin1String(": "), -1).trimmed();
        // Example: "CHECK constraint failed: size_Nom_30" splits at the last underscore, giving
        // field "Nom" and 30 characters, so a field name holding underscores stays whole.
        if (name.startsWith(QLatin1String("size_"))) {
            const qsizetype last = name.lastIndexOf(QLatin1Char('_'));
            const QString field = name.mid(5, last - 5);
            const QString size = name.mid(last + 1);
            return EngineError(EngineError::TextTooLong,
                               QStringLiteral("Le texte du champ « %1 » est trop long : ce champ "
                                              "compte %2 caractères au plus.")
                                   .arg(field, size));
        }
        // "empty_Nom" gives the field "Nom", after the six-character prefix.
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
    // Any other constraint, or a check named otherwise, gets SQLite's own text.
    return EngineError(
        EngineError::Other,
        QStringLiteral("Enregistrement refusé par la base de données : %1.").arg(text));
}

} // namespace

int Table::find(const QString& field) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// persistent tells SQLite that the statement will be kept and reused. Only the first statement in
// sql is compiled. On failure, the handle's message becomes an EngineError and no statement is
// left behind.
Statement::Statement(sqlite3* db, const QByteArray& sql, const QString& path, bool persistent) {
    const int rc =
        sqlite3_prepare_v3(db, sql.constData(), int(sql.size()),
                           persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw engineError(db, rc, path);
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

// The source is emptied so that its destructor finalizes nothing.
Statement::Statement(Statement&& other) noexcept
    : statement_(other.statement_) {
    other.statement_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = other.statement_;
        other.statement_ = nullptr;
    }
    return *this;
}

// Finalizing a null statement does nothing, so reset can be called again or after a move.
void Statement::reset() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
}

void prepareHandle(sqlite3* db) {
    // Another handle or process writing waits its turn instead of failing.
    sqlite3_busy_timeout(db, 10000);
    // Extended codes let engineError tell SQLITE_CONSTRAINT_UNIQUE from SQLITE_CONSTRAINT_NOTNULL;
    // the wait set above is 10 000 ms.
    sqlite3_extended_result_codes(db, 1);
    // The collation and the function are registered on each handle, so SQL naming them fails on a
    // handle that skipped this.
    sqlite3_create_collation_v2(db, FrenchCollation, SQLITE_UTF8, nullptr, frenchCollation,
                                nullptr);
    sqlite3_create_function_v2(db, LikeFunction.constData(), 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               frenchLike, nullptr, nullptr, nullptr);
}

EngineError notADatabase(const QString& path) {
    return EngineError(EngineError::NotADatabase,
                       QStringLiteral("Le fichier « %1 » n'est pas une base de données reconnue.")
                           .arg(shown(path)));
}

// The low byte of rc is the primary code, so an extended code such as SQLITE_BUSY_SNAPSHOT (517)
// falls under SQLITE_BUSY (5). With no handle, SQLite's generic text for rc replaces the handle's
// message.
EngineError engineError(sqlite3* db, int rc, const QString& path, const Table* table) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineError(EngineError::Locked,
                           QStringLiteral("La base de données « %1 » est verrouillée par un autre "
                                          "utilisateur ou un autre programme ; réessayez plus "
                                          "tard.")
                               .arg(shown(path)));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return notADatabase(path);
    case SQLITE_CONSTRAINT:
        // The handle's extended code is used only while it is still a constraint code; otherwise
        // rc decides, and rc may itself be extended.
        return constraintError((extended & 0xff) == SQLITE_CONSTRAINT ? extended : rc, text, table);
    case SQLITE_CANTOPEN:
        return EngineError(
            EngineError::Other,
            QStringLiteral("Le fichier « %1 » ne peut pas être ouvert.").arg(shown(path)));
    case SQLITE_READONLY:
        return EngineError(
            EngineError::Other,
            QStringLiteral("La base de données « %1 » est en lecture seule.").arg(shown(path)));
    case SQLITE_FULL:
        return EngineError(EngineError::Other,
                           QStringLiteral("Le disque est plein : impossible d'écrire dans « %1 ».")
                               .arg(shown(path)));
    case SQLITE_IOERR:
        return EngineError(
            EngineError::Other,
            QStringLiteral("Erreur de lecture ou d'écriture du fichier « %1 ».").arg(shown(path)));
    default:
        return EngineError(
            EngineError::Other,
            QStringLiteral("Erreur de la base de données « %1 » : %2.").arg(shown(path), text));
    }
}

} // namespace storage::engine
