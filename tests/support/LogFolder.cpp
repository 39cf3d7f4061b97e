/*
 * Builds call-log fixtures for tests and reads them back. The constructor stores the given calls
 * in order through add, and each addCall opens its own SQLite handle, inserts one row into table
 * Comm and closes it again. storedCalls reads the table through storage::Database instead, in Idx
 * order, turning each record into a Comm. The helper call fills in the fields a test seldom cares
 * about.
 */
#include "support/LogFolder.h"

#include "storage/Database.h"
#include "storage/Paths.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>

namespace testing {

common::Comm call(qint64 idx, const QString& num, const QString& noms, const QString& dates,
                  const QString& tarifs) {
    // Every call made here shares this time and this duration; only the index, number, names, date
    // and tariff vary.
    return {idx, num, noms, dates, QStringLiteral("14:05:09"), QStringLiteral("00:01:30"), tarifs};
}

LogFolder::LogFolder(const QList<common::Comm>& calls) {
    for (const common::Comm& call : calls)
        add(call);
}

QString LogFolder::callLog() const {
    return storage::callLogPath(path());
}

// Straight through SQLite, as another program would: the engine numbers Idx alone, and a test
// chooses its indexes.
void addCall(const QString& callLog, const common::Comm& call) {
    sqlite3* db = nullptr;
    QVERIFY2(sqlite3_open(QFile::encodeName(callLog).constData(), &db) == SQLITE_OK,
             sqlite3_errmsg(db));
    sqlite3_busy_timeout(db, 10000); // a window of the test may be writing too
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Comm (Idx, Num, Noms, Dates, Heures, Durees, Tarifs) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       -1, &insert, nullptr);
    // With an Idx of 0, parameter ?1 stays unbound and NULL is inserted, which is how the engine
    // comes to number the row.
    if (call.Idx != 0)
        sqlite3_bind_int64(insert, 1, call.Idx);
    // These are in the order of parameters ?2 to ?7, so texts[i] binds to i + 2.
    const QString* texts[] = {&call.Num,    &call.Noms,   &call.Dates,
                              &call.Heures, &call.Durees, &call.Tarifs};
    // toUtf8 makes a temporary that is gone after the statement, so SQLITE_TRANSIENT has SQLite
    // copy the bytes first.
    for (int i = 0; i < 6; ++i) {
        // Left unbound, the field stays without value.
        if (!texts[i]->isNull())
            sqlite3_bind_text(insert, i + 2, texts[i]->toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(insert);
    // The statement is finalized before the check, because QVERIFY2 returns from this function
    // when it fails.
    sqlite3_finalize(insert);
    QVERIFY2(rc == SQLITE_DONE, sqlite3_errmsg(db));
    sqlite3_close(db);
}

QList<common::Comm> LogFolder::stored() const {
    return storedCalls(callLog());
}

QList<common::Comm> storedCalls(const QString& callLog) {
    QList<common::Comm> found;
    auto database = storage::Database::open(callLog);
    storage::Recordset set =
        database->openSnapshot(QStringLiteral("SELECT * FROM Comm ORDER BY Idx"));
    while (!set.eof()) {
        found << common::commFromRecord(set);
        set.moveNext();
    }
    return found;
}

} // namespace testing
