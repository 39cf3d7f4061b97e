/*
 * Wraps SQLite prepared statements in a move-only owner that finalizes them when dropped, and
 * converts values in both directions between Qt and SQLite. A caller prepares a Statement and
 * binds parameters through bindValue. After stepping the statement, it copies each column into a
 * Cell with readCell, so the statement can be finalized at once. cellValue later turns a Cell into
 * a QVariant; integers pass through integerValue and come back as int when they fit.
 */
#include "storage/Statement.h"

#include "storage/SqliteErrors.h"

#include <sqlite3.h>

#include <limits>

namespace storage::engine {

// The header sets Cell's default type to the literal 5 because it does not include sqlite3.h. This
// assertion ties that literal to SQLITE_NULL, so a default Cell reads back as an invalid QVariant.
static_assert(SQLITE_NULL == 5, "Cell's default type is SQLite's NULL");

Statement::Statement(sqlite3* db, const QByteArray& sql, const QString& path, bool persistent) {
    // The SQL's byte size is passed, so the QByteArray need not end in a NUL. The persistent flag
    // tells SQLite the statement will be kept and reused.
    const int rc =
        sqlite3_prepare_v3(db, sql.constData(), int(sql.size()),
                           persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement_, nullptr);
    if (rc != SQLITE_OK) {
        // A throwing constructor never runs the destructor, so whatever the failed prepare left is
        // released here; sqlite3_finalize on null does nothing.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw engineError(db, rc, path);
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : statement_(other.statement_) {
    // The source is emptied so that only one of the two objects finalizes the statement.
    other.statement_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this guard a self-move would finalize the statement and then keep the dangling
    // pointer.
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = other.statement_;
        other.statement_ = nullptr;
    }
    return *this;
}

void Statement::finalize() {
    sqlite3_finalize(statement_);
    // Nulling the pointer keeps the destructor from finalizing twice; the object then tests false.
    statement_ = nullptr;
}

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because the local UTF-8 buffer dies at the
        // return. The string case comes before the null check, so an empty string binds as text,
        // not NULL.
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The value is reinterpreted as signed 64 bits, so 18446744073709551615 binds as -1.
        sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    // Any other valid type binds as whatever QVariant::toString yields for it.
    const QByteArray utf8 = value.toString().toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QVariant integerValue(qint64 value) {
    // 5 comes back as an int, while 3000000000 stays a qlonglong.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return QVariant(int(value));
    return QVariant(qlonglong(value));
}

void readCell(sqlite3_stmt* statement, int column, Cell& cell) {
    // Only the member for the read type is written, so a reused Cell keeps stale values in the
    // other members; cellValue reads only the member its type names.
    cell.type = sqlite3_column_type(statement, column);
    switch (cell.type) {
    case SQLITE_INTEGER:
        cell.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // sqlite3_column_bytes is called after sqlite3_column_text so the count is the byte length
        // of the UTF-8 form.
        cell.bytes.assign(text, std::size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // A zero-length blob yields a null pointer, so an empty literal is used instead to give
        // assign a valid address.
        cell.bytes.assign(blob ? blob : "", std::size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    default:
        break;
    }
}

QVariant cellValue(const Cell& cell) {
    switch (cell.type) {
    case SQLITE_INTEGER:
        return integerValue(cell.integer);
    case SQLITE_FLOAT:
        return QVariant(cell.real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size())));
    case SQLITE_BLOB:
        return QVariant(QByteArray(cell.bytes.data(), qsizetype(cell.bytes.size())));
    default:
        // SQLITE_NULL, or any other type, gives an invalid QVariant.
        return QVariant();
    }
}

} // namespace storage::engine
