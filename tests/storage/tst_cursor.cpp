// The read-only cursor and the table schema that the report engine reads through.
#include "storage/Database.h"

#include "EngineRefusal.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using storage::CursorRequest;
using storage::Database;
using storage::EngineError;

namespace {

// Calls stored in this order (keys 1 to 6).
const char* const Names[] = {"Zoé", "abel", "Émile", "ABEL", nullptr, "d'Arcy"};

// Steps the cursor until next() returns false, and turns each record into its fields' text joined
// by '/'. A null field gives nothing between separators, so key 5 reads as "5/".
QStringList lines(storage::Cursor& cursor) {
    QStringList read;
    while (cursor.next()) {
        QStringList fields;
        for (int i = 0; i < cursor.fieldCount(); ++i)
            fields << cursor.text(i);
        read << fields.join(QLatin1Char('/'));
    }
    return read;
}

} // namespace

// All tests share one call log file. initTestCase fills it once with the six calls of Names, and
// textAffinity later adds its own tables to the same file.
class CursorTest : public QObject {
    Q_OBJECT

private:
    // The temporary folder lives as long as the test object, so the file stays in place for every
    // test.
    QTemporaryDir dir_;
    QString path_;
    std::shared_ptr<Database> db_;

private slots:
    void initTestCase() {
        path_ = dir_.filePath(QStringLiteral("Calvora.mdb"));
        storage::createCallLog(path_);
        // This single handle is kept for all tests. Only textAffinity opens another, to see tables
        // written after this one.
        db_ = Database::open(path_);
        storage::Recordset calls = db_->openTable(QStringLiteral("Comm"));
        // Each name becomes one record under the next key, all with the same Num. The nullptr
        // becomes a null QVariant, which leaves call 5 without a name.
        for (const char* name : Names) {
            calls.addNew();
            calls.setField(QStringLiteral("Num"), QStringLiteral("01"));
            calls.setField(QStringLiteral("Noms"),
                           name ? QVariant(QString::fromUtf8(name)) : QVariant());
            calls.update();
        }
    }

    // Field and table names are deliberately given in other cases ("noms", "NOMS", and "comm" in
    // reads) to show they are matched regardless of case. A range row is field, first, last.
    void reads_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QVariantList>("range"); // field, first, last
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("keys order when none asked")
            << QStringList{"Idx", "noms"} << QStringList{} << QVariantList{}
            << QStringList{"1/Zoé", "2/abel", "3/Émile", "4/ABEL", "5/", "6/d'Arcy"};
        // The null name sorts first. "abel" (key 2) and "ABEL" (key 4) differ only by case, so the
        // tie goes to the key. Accents are set aside, which puts Émile between d'Arcy and Zoé.
        QTest::newRow("French order, ties by key, no value first")
            << QStringList{"Noms", "Idx"} << QStringList{"NOMS"} << QVariantList{}
            << QStringList{"/5", "abel/2", "ABEL/4", "d'Arcy/6", "Émile/3", "Zoé/1"};
        // Asking for Idx twice yields two fields with the same value. The range 2 to 3 includes
        // both of its ends.
        QTest::newRow("a field twice") << QStringList{"Idx", "Idx"} << QStringList{"Idx"}
                                       << QVariantList{"Idx", 2, 3} << QStringList{"2/2", "3/3"};
        // The range ends are compared in the same order as the sort: "abel", "ABEL" and "d'Arcy"
        // fall between "ABEL" and "e", while "Émile" comes after "e" and is left out.
        QTest::newRow("range, both ends, regardless of case")
            << QStringList{"Noms"} << QStringList{"Noms"} << QVariantList{"Noms", "ABEL", "e"}
            << QStringList{"abel", "ABEL", "d'Arcy"};
        // The quoted text is bound as a value and matched like a name, not read as SQL. Only names
        // from "a' OR 1=1 --" to "b" come back, in key order because no order is asked.
        QTest::newRow("range values are values")
            << QStringList{"Noms"} << QStringList{} << QVariantList{"Noms", "a' OR 1=1 --", "b"}
            << QStringList{"abel", "ABEL"};
    }

    void reads() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, order);
        QFETCH(QVariantList, range);
        QFETCH(QStringList, expected);
        CursorRequest request;
        request.fields = fields;
        request.order = order;
        // An empty list stands for no range at all, so request.range is left unset.
        if (!range.isEmpty())
            request.range = CursorRequest::Range{range[0].toString(), range[1], range[2]};
        storage::Cursor cursor = db_->openCursor(QStringLiteral("comm"), request);
        QCOMPARE(lines(cursor), expected);
        // Once past the last record, next() keeps returning false.
        QVERIFY(!cursor.next());
    }

    // The range 5 to 5 selects the one call without a name. Reading before next() is refused. Idx
    // comes back as the integer 5 rather than text, and index 2, beyond the two fields asked, is
    // refused as an unknown field.
    void valuesKeepTheirType() {
        CursorRequest request;
        request.fields = QStringList{"Idx", "Noms"};
        request.range = CursorRequest::Range{"Idx", 5, 5};
        storage::Cursor cursor = db_->openCursor(QStringLiteral("Comm"), request);
        QCOMPARE(errorOf([&] { cursor.value(0); }), int(EngineError::NoCurrentRecord));
        QVERIFY(cursor.next());
        QCOMPARE(cursor.value(0), QVariant(5));
        QVERIFY(cursor.value(1).isNull());
        QCOMPARE(errorOf([&] { cursor.value(2); }), int(EngineError::UnknownField));
    }

    // Before the first record and past the last, a read is refused without touching a record.
    void noCurrentRecordIsRefused_data() {
        // The range 1 to 2 holds two records, so moves 0 leaves the cursor before the first and
        // moves 3 leaves it past the last.
        QTest::addColumn<int>("moves"); // next() calls before the read; 3 goes past the last
        QTest::addColumn<bool>("asText");
        QTest::newRow("value before the first") << 0 << false;
        QTest::newRow("text before the first") << 0 << true;
        QTest::newRow("value past the last") << 3 << false;
        QTest::newRow("text past the last") << 3 << true;
    }

    void noCurrentRecordIsRefused() {
        QFETCH(int, moves);
        QFETCH(bool, asText);
        CursorRequest request;
        request.fields = QStringList{"Idx", "Noms"};
        request.range = CursorRequest::Range{"Idx", 1, 2};
        storage::Cursor cursor = db_->openCursor(QStringLiteral("Comm"), request);
        for (int m = 0; m < moves; ++m)
            QCOMPARE(cursor.next(), m < 2);
        const auto read = [&] {
            // Both readers, utf8 and value, must give the same refusal.
            asText ? void(cursor.utf8(1)) : void(cursor.value(1));
        };
        QCOMPARE(errorOf(read), int(EngineError::NoCurrentRecord));
    }

    // An unknown field in a known table is UnknownField. An unknown table is reported as
    // NotADatabase.
    void unknownNamesAreRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("error");
        QTest::newRow("field") << "Comm"
                               << "Prenoms" << int(EngineError::UnknownField);
        QTest::newRow("table") << "Carnet"
                               << "Noms" << int(EngineError::NotADatabase);
    }

    void unknownNamesAreRefused() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, error);
        CursorRequest request;
        request.fields = QStringList{field};
        QCOMPARE(errorOf([&] { db_->openCursor(table, request); }), error);
    }

    // The table is found regardless of case, but its name comes back as stored, "Comm". Fields
    // keep their declared order, and find is also case-blind: "durees" gives index 5. Both an
    // absent table and SQLite's own catalogue table give no schema.
    void tableSchema() {
        const auto comm = db_->tableSchema(QStringLiteral("COMM"));
        QVERIFY(comm);
        QCOMPARE(comm->name, QStringLiteral("Comm"));
        QStringList names;
        for (const storage::FieldSchema& field : comm->fields)
            names << field.name;
        // The extra parentheses keep the commas inside the braces from being read as macro
        // argument separators.
        QCOMPARE(names, (QStringList{"Idx", "Num", "Noms", "Dates", "Heures", "Durees", "Tarifs"}));
        QVERIFY(comm->fields[0].recordKey);
        QVERIFY(!comm->fields[0].text);
        QVERIFY(comm->fields[2].text);
        QCOMPARE(comm->find(QStringLiteral("durees")), 5);
        QVERIFY(!db_->tableSchema(QStringLiteral("Agenda")));
        QVERIFY(!db_->tableSchema(QStringLiteral("sqlite_master")));
    }

    // SQLite's own rule: a declared type with "INT" is a number, else one with "CHAR", "CLOB"
    // or "TEXT" is a text.
    void textAffinity_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<bool>("text");
        QTest::newRow("TEXT(14)") << "TEXT(14)" << true;
        QTest::newRow("varchar") << "varchar(30)" << true;
        QTest::newRow("NVARCHAR") << "NVARCHAR" << true;
        QTest::newRow("CLOB") << "CLOB" << true;
        // "CHARINT" contains both "CHAR" and "INT". The INT rule is checked first, so the field is
        // a number.
        QTest::newRow("CHARINT") << "CHARINT" << false;
        QTest::newRow("INTEGER") << "INTEGER" << false;
        QTest::newRow("BLOB") << "BLOB" << false;
        // An empty declared type matches neither rule, so the field is not text.
        QTest::newRow("none") << "" << false;
    }

    void textAffinity() {
        QFETCH(QString, declared);
        QFETCH(bool, text);
        // The counter is static and survives across data rows, so each row creates a new table
        // (T1, T2, …) in the shared file and CREATE TABLE never meets an existing name.
        static int round = 0;
        const QString table = QStringLiteral("T%1").arg(++round);
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(path_.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const QByteArray sql =
            QStringLiteral("CREATE TABLE %1 (f %2)").arg(table, declared).toUtf8();
        const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
        // The raw handle is closed before rc is checked, so it is released even when the statement
        // failed.
        sqlite3_close(raw);
        QCOMPARE(rc, SQLITE_OK);
        // A fresh handle is opened so that its schema includes the table just created outside the
        // engine.
        const auto schema = Database::open(path_)->tableSchema(table);
        QVERIFY(schema);
        QCOMPARE(schema->fields.at(0).text, text);
    }
};

QTEST_GUILESS_MAIN(CursorTest)
#include "tst_cursor.moc"
