/*
 * Builds a full program folder whose call log is filled with the given calls, and gives tests a
 * raw SQLite handle on that call log for one-off statements. The constructor lays out the folder,
 * then stores each call through addCall().
 */
#include "support/ListingFolder.h"

#include "support/LogFolder.h"
#include "support/ProgramFolder.h"

#include "storage/Paths.h"

#include <QTest>

#include <sqlite3.h>

namespace testing {

ListingFolder::ListingFolder(const QList<common::Comm>& calls) {
    layOutProgramFolder(path());
    store(calls);
}

QString ListingFolder::callLog() const {
    return storage::callLogPath(path());
}

void ListingFolder::store(const QList<common::Comm>& calls) const {
    for (const common::Comm& call : calls)
        addCall(callLog(), call);
}

void ListingFolder::exec(const QString& sql, const QVariantList& values) const {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(callLog().toUtf8().constData(), &db), SQLITE_OK);
    // A 10-second busy timeout lets the statement wait out a lock held by the program's own handle
    // instead of failing at once.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    QCOMPARE(sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr),
             SQLITE_OK);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        const bool text = value.typeId() == QMetaType::QString;
        // An invalid QVariant or a null QString binds SQL NULL, while an empty non-null string
        // binds an empty text. Every other type is bound as a 64-bit integer through toLongLong(),
        // so a double loses its fraction.
        if (!value.isValid() || (text && value.toString().isNull())) {
            sqlite3_bind_null(statement, i + 1);
        } else if (text) {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
    }
    // The statement and handle are closed before the final comparison, because QCOMPARE returns
    // from the function when it fails.
    const int step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QCOMPARE(step, SQLITE_DONE);
}

} // namespace testing
