#pragma once

// Fills a database file straight through SQLite, in one transaction that does not wait for the
// disk: the benchmarks' generators, not the program. A failure ends the process with SQLite's
// message.

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

class BulkInsert {
public:
    // Opens the existing file and prepares the insert, whose values are ?1, ?2...
    BulkInsert(const QString& path, const char* insertSql) {
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                              nullptr),
              "open");
        exec("PRAGMA synchronous=OFF");
        exec("BEGIN");
        check(sqlite3_prepare_v2(db_, insertSql, -1, &insert_, nullptr), "prepare");
    }
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;
    ~BulkInsert() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }

    // Binds the next row's text at position (from 1); the bytes are copied.
    void text(int position, QByteArrayView utf8) {
        sqlite3_bind_text(insert_, position, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // Binds the next row's number at position.
    void integer(int position, qint64 value) { sqlite3_bind_int64(insert_, position, value); }
    // Inserts the row bound.
    void insert() {
        check(sqlite3_step(insert_), "insert");
        sqlite3_reset(insert_);
    }
    // Commits the rows and folds the journal into the file.
    void commit() {
        exec("COMMIT");
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

private:
    void check(int rc, const char* what) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
            std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db_));
            std::exit(1);
        }
    }
    void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), sql); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

} // namespace bench
