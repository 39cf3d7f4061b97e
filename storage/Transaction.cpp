/*
 * Begins a SQLite transaction in the constructor and ends it by commit or, if the object is
 * destroyed first, by rollback. open_ records that a commit was attempted. sqlite3_get_autocommit
 * guards each ROLLBACK, so nothing is issued once SQLite has already ended the transaction itself.
 */
#include "storage/Transaction.h"

#include "storage/SqliteErrors.h"

#include <sqlite3.h>

namespace storage::engine {

Transaction::Transaction(sqlite3* db, const QString& path, Mode mode)
    : db_(db)
    , path_(path) {
    const int rc = sqlite3_exec(db, mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN", nullptr,
                                nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw engineError(db, rc, path);
}

Transaction::~Transaction() {
    if (open_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built before the ROLLBACK, which would otherwise replace the handle's error
        // message.
        const EngineError error = engineError(db_, rc, path_);
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        open_ = false;
        throw error;
    }
    open_ = false;
}

} // namespace storage::engine
