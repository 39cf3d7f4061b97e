/*
 * Opens one SQLite handle on the file as the chosen Access asks and readies it before any
 * statement runs, with a busy wait, extended result codes and the French SQL functions; execute()
 * runs statement text on it and turns a failure into EngineError.
 */
#include "storage/Connection.h"

#include "storage/FrenchSql.h"
#include "storage/SqliteErrors.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace storage::engine {

Connection::Connection(const QString& path, Access access)
    : path_(path) {
    int flags = (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                SQLITE_OPEN_NOMUTEX;
    QByteArray name = path.toUtf8();
    if (access == Access::AsItStands) {
        flags |= SQLITE_OPEN_URI;
        // AsItStands needs a file: URI, so the path is made absolute, encoded as a URI and given
        // immutable=1, which SQLITE_OPEN_URI lets SQLite read.
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    }
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built before the close because it reads its text from db_, which SQLite can
        // hand back even when the open fails.
        const EngineError error = engineError(db_, rc, path);
        sqlite3_close_v2(db_);
        throw error;
    }
    // In milliseconds: a locked file is retried for up to ten seconds before a call fails as busy.
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_extended_result_codes(db_, 1);
    registerFrenchSql(db_);
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

void Connection::execute(const char* sql) const {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw engineError(db_, rc, path_);
}

} // namespace storage::engine
