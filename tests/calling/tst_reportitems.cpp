#include "calling/CallReport.h"

#include <QTemporaryDir>
#include <QTest>

// The call-report file is read in pieces of a megabyte and its lines read again from the file
// when asked for: whatever falls on the edge of a piece, the items are those of the whole text.
class TestReportItems : public QObject {
    Q_OBJECT

private slots:
    void piecesGiveTheWholeText_data();
    void piecesGiveTheWholeText();
};

void TestReportItems::piecesGiveTheWholeText_data() {
    QTest::addColumn<QByteArray>("edge"); // the bytes that straddle the end of the first piece
    QTest::newRow("CR LF split") << QByteArray("a\r\nb");
    QTest::newRow("lone CR then LF line") << QByteArray("a\r\n\nb");
    QTest::newRow("commas") << QByteArray("x, y,  z,\r\n");
    QTest::newRow("accent split") << QByteArray("Zoé, Émile\r\n");
    QTest::newRow("old encoding") << QByteArray("Zo\xe9, \xc9mile\r\n");
}

void TestReportItems::piecesGiveTheWholeText() {
    QFETCH(QByteArray, edge);
    constexpr qsizetype Piece = qsizetype(1) << 20;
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

QTEST_GUILESS_MAIN(TestReportItems)
#include "tst_reportitems.moc"
