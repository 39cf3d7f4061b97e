// The call log's one list of fields against the file the program creates and what reads it.
#include "support/LogFolder.h"

#include "common/CommFields.h"
#include "common/Records.h"
#include "common/ReportFormula.h"
#include "storage/Database.h"

#include <QtTest>

#include <sqlite3.h>

using common::CommField;

namespace {

// A call whose every field holds a text of its own.
const common::Comm Stored{40001, "01 23", "Émile", "02/01/00", "09:15:00", "00:01:02", "Réduit"};

// One row for each field of the call log, named as the field.
void rowPerField(const char* column) {
    QTest::addColumn<int>(column);
    for (int field = 0; field < common::CommFieldCount; ++field)
        QTest::newRow(qPrintable(common::commFieldName(CommField(field)))) << field;
}

} // namespace

class TestCommFields : public QObject {
    Q_OBJECT
private slots:
    void fileHoldsTheFieldsInTheirOrder();
    void recordReadsEachFieldAtItsPosition_data();
    void recordReadsEachFieldAtItsPosition();
    void reportReferencesNameTheField_data();
    void reportReferencesNameTheField();
};

// A new call log, read by plain SQLite, has the list's fields in the list's order.
void TestCommFields::fileHoldsTheFieldsInTheirOrder() {
    const testing::LogFolder folder;
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(folder.callLog()).constData(), &db,
                             SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* info = nullptr;
    const QByteArray sql =
        "SELECT name FROM pragma_table_info('" + common::commTable().toUtf8() + "') ORDER BY cid";
    QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &info, nullptr), SQLITE_OK);
    QStringList names;
    while (sqlite3_step(info) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)));
    sqlite3_finalize(info);
    sqlite3_close(db);
    QCOMPARE(names, common::commFieldNames());
    QCOMPARE(names.size(), common::CommFieldCount);
}

void TestCommFields::recordReadsEachFieldAtItsPosition_data() {
    rowPerField("last");
}

// Stored by plain SQL with the fields named, a call comes back field by field through its
// position: each read field into its own member, the others left without a value.
void TestCommFields::recordReadsEachFieldAtItsPosition() {
    QFETCH(int, last);
    const testing::LogFolder folder({Stored});
    auto database = storage::Database::open(folder.callLog());
    const storage::Recordset set =
        database->openSnapshot(QStringLiteral("SELECT * FROM ") + common::commTable());
    QVERIFY(!set.eof());
    const common::Comm call = common::commFromRecord(set, CommField(last));
    QCOMPARE(call.Idx, Stored.Idx);
    for (int field = CommField::Idx + 1; field < common::CommFieldCount; ++field) {
        const QString read = common::commText(call, CommField(field));
        if (field <= last)
            QCOMPARE(read, common::commText(Stored, CommField(field)));
        else
            QVERIFY2(read.isNull(), qPrintable(read));
    }
}

void TestCommFields::reportReferencesNameTheField_data() {
    rowPerField("field");
}

// The report engine reads the references made from the list back as the table and the field.
void TestCommFields::reportReferencesNameTheField() {
    QFETCH(int, field);
    const QString name = common::commFieldName(CommField(field));
    const auto sorted = common::parseSortField(common::commSortField(CommField(field)));
    QVERIFY(sorted);
    QCOMPARE(sorted->table, common::commTable());
    QCOMPARE(sorted->field, name);
    const common::ParsedFormula range = common::parseSelectionFormula(
        common::commFieldRef(CommField(field)) + QStringLiteral(" in 'a' to 'b'"));
    QVERIFY2(range.ok && range.range, qPrintable(range.error));
    QCOMPARE(range.range->ref.table, common::commTable());
    QCOMPARE(range.range->ref.field, name);
}

QTEST_GUILESS_MAIN(TestCommFields)
#include "tst_commfields.moc"
