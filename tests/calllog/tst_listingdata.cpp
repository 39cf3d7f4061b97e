/*
 * Checks the listing data behind the call-log listing windows. lineOf builds a display line from a
 * design's pieces and one call. load reads the log once and keeps lines paired with their Idx.
 * recordAt then reads the matching record from the log as it stands at that moment, so later edits
 * appear in the record but not in the loaded line. Storage recordsets are tested for fieldUtf8,
 * which returns the stored bytes or a null view.
 */
#include "support/ListingFolder.h"

#include "calllog/ListingData.h"
#include "storage/Database.h"

#include <QFile>
#include <QtTest>

namespace {

// Ordered as the design numbers used in the data tables, from 0 (index) to 4 (hours).
const calllog::ListingDesign* const Designs[] = {&calllog::DesignParIndex, &calllog::DesignParNum,
                                                 &calllog::DesignParNoms, &calllog::DesignParDates,
                                                 &calllog::DesignParHeures};

// Accents, a field without a value, and keys above what 16 bits hold.
const QList<common::Comm> Mixed{
    {5, "04 55", "Zoé", "02/01/00", "09:15:00", "00:01:00", "Plein"},
    {40000, "01 22", {}, "01/02/00", "18:30:00", "00:02:00", "Réduit"},
    {40001, {}, "Émile", {}, "07:45:00", {}, {}},
    {70000, "03 33", "ÉLODIE", "15/12/99", {}, "00:10:00", "Plein"},
};

} // namespace

class TestListingData : public QObject {
    Q_OBJECT
private slots:
    void lineOfPieces_data();
    void lineOfPieces();
    void loadedLinesLeadToTheirRecords_data();
    void loadedLinesLeadToTheirRecords();
    void recordAtReadsTheLogAsItNowStands();
    void unreadableLogThrowsAndLeavesNoLines();
    void fieldUtf8ReadsStoredBytes();
};

void TestListingData::lineOfPieces_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("empty"); // every text field without a value
    // The empty row has Idx 7 and no text fields: each absent field gives nothing, while the index
    // design still shows the key and its separators.
    QTest::newRow("index") << 0 << "40001     (01 23 - Émile)"
                           << "7     ( - )";
    QTest::newRow("numbers") << 1 << "01 23   (Émile )"
                             << "   ( )";
    QTest::newRow("names") << 2 << "Émile   (01 23)"
                           << "   ()";
    QTest::newRow("dates") << 3 << "02/01/00   (01 23  -  Émile)"
                           << "   (  -  )";
    // The hours design shows the duration field, "00:01:02", between the parentheses.
    QTest::newRow("hours") << 4 << "09:15:00   ( 00:01:02)   01 23 - Émile"
                           << "   ( )    - ";
}

void TestListingData::lineOfPieces() {
    QFETCH(int, design);
    QFETCH(QString, full);
    QFETCH(QString, empty);
    const QList<calllog::LinePiece>& pieces = Designs[design]->line;
    const common::Comm call{40001, "01 23", "Émile", "02/01/00", "09:15:00", "00:01:02", "Plein"};
    QCOMPARE(calllog::lineOf(pieces, call), full);
    QCOMPARE(calllog::lineOf(pieces, common::Comm{7, {}, {}, {}, {}, {}, {}}), empty);
}

void TestListingData::loadedLinesLeadToTheirRecords_data() {
    QTest::addColumn<int>("design");
    for (int design = 0; design < 5; ++design)
        QTest::newRow(Designs[design]->windowName) << design;
}

// The lines the load puts together from the stored bytes are the lines of their records, and
// each leads to its own record whatever its Idx.
void TestListingData::loadedLinesLeadToTheirRecords() {
    QFETCH(int, design);
    testing::ListingFolder folder(Mixed);
    calllog::ListingData data(*Designs[design]);
    data.load(folder.callLog());
    QCOMPARE(data.count(), Mixed.size());
    QList<qint64> keys;
    for (int line = 0; line < data.count(); ++line) {
        const std::optional<common::Comm> call = data.recordAt(line);
        QVERIFY(call);
        QCOMPARE(call->Idx, data.lines().idxAt(line));
        QCOMPARE(data.lines().line(line), calllog::lineOf(Designs[design]->line, *call));
        keys << call->Idx;
    }
    std::sort(keys.begin(), keys.end());
    QCOMPARE(keys, (QList<qint64>{5, 40000, 40001, 70000}));
}

void TestListingData::recordAtReadsTheLogAsItNowStands() {
    testing::ListingFolder folder(Mixed);
    calllog::ListingData data(calllog::DesignParIndex);
    data.load(folder.callLog());
    const QString line0 = data.lines().line(0);

    folder.exec(QStringLiteral("UPDATE Comm SET Noms = ?, Num = ? WHERE Idx = 5"),
                {QStringLiteral("Zoé Martin"), QStringLiteral("09 99")});
    folder.exec(QStringLiteral("DELETE FROM Comm WHERE Idx = 40000"));
    // The record added after the load gets no line, so the count stays 4.
    folder.store({{80000, "07 77", "Nouveau", "03/01/00", "10:00:00", "00:00:10", "Plein"}});

    // The lines stay as loaded; the records are read as they are now.
    QCOMPARE(data.count(), 4);
    QCOMPARE(data.lines().line(0), line0);
    const std::optional<common::Comm> corrected = data.recordAt(0);
    QVERIFY(corrected);
    QCOMPARE(corrected->Noms, QStringLiteral("Zoé Martin"));
    QCOMPARE(corrected->Num, QStringLiteral("09 99"));
    // Fields the update did not touch are read back unchanged.
    QCOMPARE(corrected->Tarifs, QStringLiteral("Plein"));
    QVERIFY(!data.recordAt(1)); // deleted
    QVERIFY(data.recordAt(2));
    QVERIFY(!data.recordAt(4)); // no such line

    // A log that can no longer be read is told, not taken for a deleted record.
    folder.exec(QStringLiteral("DROP TABLE Comm"));
    // With the table gone, recordAt throws instead of returning nothing, which is what a deleted
    // record or a line past the end gives.
    QVERIFY_THROWS_EXCEPTION(storage::EngineError, data.recordAt(0));
}

// A failed reload must drop the four lines from the earlier load, not keep them.
void TestListingData::unreadableLogThrowsAndLeavesNoLines() {
    testing::ListingFolder folder(Mixed);
    calllog::ListingData data(calllog::DesignParNoms);
    data.load(folder.callLog());
    QCOMPARE(data.count(), 4);

    QFile file(folder.callLog());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Overwrites the whole log with 4096 bytes of text, so it no longer opens as a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    QVERIFY_THROWS_EXCEPTION(storage::EngineError, data.load(folder.callLog()));
    QCOMPARE(data.count(), 0);
    QCOMPARE(data.lines().rowCount(), 0);
    QVERIFY(!data.recordAt(0));
}

// The query has four columns, Idx first, so column 0 is a number and index 4 lies past the last
// column and throws.
void TestListingData::fieldUtf8ReadsStoredBytes() {
    testing::ListingFolder folder(Mixed);
    auto database = storage::Database::open(folder.callLog());
    storage::Recordset set = database->openDynaset(
        QStringLiteral("SELECT Idx, Num, Noms, Dates FROM Comm ORDER BY Idx"));
    QVERIFY(set.fieldUtf8(0).isNull()); // a number is no text
    QCOMPARE(set.fieldUtf8(2), QByteArrayView("Zoé"));
    set.moveNext();
    // The second row is Idx 40000, whose name has no value.
    QVERIFY(set.fieldUtf8(2).isNull()); // no value
    QCOMPARE(set.fieldUtf8(1), QByteArrayView("01 22"));
    QVERIFY_THROWS_EXCEPTION(storage::EngineError, set.fieldUtf8(4));

    // A record being added reads as it is set so far.
    storage::Recordset table = database->openTable(QStringLiteral("Comm"));
    // A new record is read from the values set so far: Noms, column 2 of the table, gives its
    // bytes, while the unset Num reads as null.
    table.addNew();
    table.setField(QStringLiteral("Noms"), QStringLiteral("Hélène"));
    QCOMPARE(table.fieldUtf8(2), QByteArrayView("Hélène"));
    QVERIFY(table.fieldUtf8(1).isNull());
}

QTEST_MAIN(TestListingData)
#include "tst_listingdata.moc"
