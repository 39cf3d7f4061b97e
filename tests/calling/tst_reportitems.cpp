#include "calling/CallReport.h"
#include "support/ReportItemsReference.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qsizetype Piece = qsizetype(1) << 20; // what a file is read by

// Line ends of every kind, commas, blanks, UTF-8 and Windows-1252 bytes, and words, drawn at
// random up to size bytes.
QByteArray randomText(QRandomGenerator& random, qsizetype size) {
    static const char* const pieces[] = {"a",   "b",        " ",     ",",
                                         "\r",  "\n",       "\r\n",  "\r\r",
                                         ", ",  "\xc3\xa9", "\xe9",  "\xe2\x82\xac",
                                         "xyz", "\r\n\r\n", "ligne", "Appel n\xc2\xb0 12"};
    constexpr int Count = int(std::size(pieces));
    QByteArray text;
    text.reserve(size + 16);
    while (text.size() < size)
        text += pieces[random.bounded(Count)];
    text.truncate(size);
    return text;
}

} // namespace

// The call-report file is read in pieces of a megabyte and its lines read again from the file
// when asked for: whatever falls on the edge of a piece, the items are those of the whole text.
class TestReportItems : public QObject {
    Q_OBJECT

private slots:
    void piecesGiveTheWholeText_data();
    void piecesGiveTheWholeText();
    void randomTextsReadAsTheRuleSays();
};

void TestReportItems::piecesGiveTheWholeText_data() {
    QTest::addColumn<QByteArray>("edge"); // the bytes that straddle the end of the first piece
    QTest::newRow("CR LF split") << QByteArray("a\r\nb");
    QTest::newRow("lone CR") << QByteArray("a\rb");
    QTest::newRow("lone CR then LF line") << QByteArray("a\r\n\nb");
    QTest::newRow("commas") << QByteArray("x, y,  z,\r\n");
    QTest::newRow("accent split") << QByteArray("Zoé, Émile\r\n");
    QTest::newRow("old encoding") << QByteArray("Zo\xe9, \xc9mile\r\n");
}

void TestReportItems::piecesGiveTheWholeText() {
    QFETCH(QByteArray, edge);
    QByteArray bytes;
    for (int i = 0; bytes.size() < Piece - 2; ++i)
        bytes += " ligne " + QByteArray::number(i) + (i % 3 ? ", suite\r\n" : "\r\n");
    bytes.truncate(Piece - 2);
    bytes += edge;
    for (int i = 0; i < 1000; ++i)
        bytes += "fin " + QByteArray::number(i) + "\r\n";
    bytes += "sans fin de ligne";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const QStringList expected = calling::ReportItems(bytes).toList();
    const calling::ReportFileItems read = calling::readReportFile(path);
    QCOMPARE(read.status, calling::ReportFileItems::Read);
    QCOMPARE(read.items.size(), expected.size());
    QCOMPARE(read.items.toList(), expected);
    // Each item alone, from the end back, as a list drawn upwards asks for them.
    for (qsizetype i = expected.size() - 1; i >= 0; --i)
        if (read.items.at(i) != expected.at(i))
            QFAIL(qPrintable(QStringLiteral("item %1 reads \"%2\"").arg(i).arg(read.items.at(i))));
}

// Line starts are found 64 bytes at a time, and a file a piece at a time: texts of every kind of
// line end and byte, in memory and in files whose pieces end anywhere in them, must give the items
// the rule gives, whatever falls on the edge of a block or a piece.
void TestReportItems::randomTextsReadAsTheRuleSays() {
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        const QByteArray bytes = randomText(random, random.bounded(round < 1500 ? 200 : 3000));
        const QStringList expected = testing::referenceItems(bytes);
        const calling::ReportItems items(bytes);
        QCOMPARE(items.size(), expected.size());
        QCOMPARE(items.toList(), expected);
        for (qsizetype i = expected.size() - 1; i >= 0; --i)
            QCOMPARE(items.at(i), expected.at(i));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    // A file of exactly one piece, one a byte longer, one that spans three pieces.
    for (const qsizetype size : {Piece, Piece + 1, 2 * Piece + 1 + random.bounded(300)}) {
        const QByteArray bytes = randomText(random, size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), size);
        file.close();

        const QStringList expected = testing::referenceItems(bytes);
        const calling::ReportFileItems read = calling::readReportFile(path);
        QCOMPARE(read.status, calling::ReportFileItems::Read);
        QCOMPARE(read.items.size(), expected.size());
        QCOMPARE(read.items.toList(), expected);
        // Items one by one: the last ones, and some anywhere.
        for (qsizetype i = expected.size() - 1; i >= expected.size() - 100; --i)
            QCOMPARE(read.items.at(i), expected.at(i));
        for (int k = 0; k < 1000; ++k) {
            const qsizetype i = random.bounded(int(expected.size()));
            QCOMPARE(read.items.at(i), expected.at(i));
        }
    }
}

QTEST_GUILESS_MAIN(TestReportItems)
#include "tst_reportitems.moc"
