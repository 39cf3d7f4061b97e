/*
 * Tests, with QtTest, the logic behind a call counter: day and holiday flags for a date, the
 * tariff band for a time of day, the elapsed-time text, the report block built for each call and
 * appended to a text file, the reading of that file back into items, and the CallCounter that uses
 * all of these. Each slot with a _data partner runs once for every row that partner adds. File
 * tests work inside a QTemporaryDir, so each starts with no report file. Counter tests set the day
 * with setDay and then pass explicit times to start, tick and stop.
 */
#include "support/FileSizeLimit.h"

#include "calling/CallCounter.h"
#include "calling/CallStore.h"
#include "common/DayOfCounter.h"
#include "common/Tariff.h"
#include "common/TimeTexts.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using common::Tariff;

// Registers Tariff with the meta-type system so it can be a QTest column type and be fetched with
// QFETCH in the tariffBand rows.
Q_DECLARE_METATYPE(common::Tariff)

class CounterLogicTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls each slot ending in _data first to build a table of named rows, then runs the
    // slot of the same name once per row.
    void dayOfCounter_data();
    void dayOfCounter();
    void dayOfCounterIgnoresTheLocale();
    void dayFlagsFromNames();
    void tariffBand_data();
    void tariffBand();
    void tariffTexts();
    void elapsedText_data();
    void elapsedText();
    void blockLines();
    void blockBytes();
    void blockWritesControlsAsBlanks();
    void appendCreatesThenAppends();
    void appendReportsFailure();
    void appendIsWholeOrNothing();
    void items_data();
    void items();
    void blockReadBack();
    void decodeFallsBackToWindows1252();
    void decodeOldFileWithNewBlocks();
    void readFileStatuses();
    void itemsFoundByNumber();
    void counterCountsTicks_data();
    void counterCountsTicks();
    void counterFollowsTheBand();
    void counterBuildsTheRecord();
    void counterStoppedBeforeFirstTick();
    void counterStartWithoutName();
};

// Each row gives a date, the two texts dayOfCounter should build from it (dd/MM/yy, and the
// lowercase weekday name before the same text), and the four flags. A holiday on a weekday still
// sets Semaine, and a holiday on a Saturday sets both Samedi and JourFerie, so the flags are not
// exclusive.
void CounterLogicTest::dayOfCounter_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("dateAppel");
    QTest::addColumn<QString>("dateDuJour");
    QTest::addColumn<bool>("semaine");
    QTest::addColumn<bool>("samedi");
    QTest::addColumn<bool>("dimanche");
    QTest::addColumn<bool>("ferie");
    QTest::newRow("tuesday") << QDate(2000, 1, 4) << "04/01/00"
                             << "mardi 04/01/00" << true << false << false << false;
    QTest::newRow("monday after new year") << QDate(2000, 1, 3) << "03/01/00"
                                           << "lundi 03/01/00" << true << false << false << false;
    QTest::newRow("new year saturday") << QDate(2000, 1, 1) << "01/01/00"
                                       << "samedi 01/01/00" << false << true << false << true;
    QTest::newRow("sunday") << QDate(2024, 3, 17) << "17/03/24"
                            << "dimanche 17/03/24" << false << false << true << false;
    QTest::newRow("christmas wednesday") << QDate(2024, 12, 25) << "25/12/24"
                                         << "mercredi 25/12/24" << true << false << false << true;
    QTest::newRow("thursday") << QDate(2026, 1, 1) << "01/01/26"
                              << "jeudi 01/01/26" << true << false << false << true;
    // A year before 2000 still gives two digits, so the year is written modulo 100 and is not
    // widened.
    QTest::newRow("friday") << QDate(1999, 12, 31) << "31/12/99"
                            << "vendredi 31/12/99" << true << false << false << false;
}

// QTEST compares each value with the column of the same name in the current row, so a failure
// names both the row and the field.
void CounterLogicTest::dayOfCounter() {
    QFETCH(QDate, date);
    const common::DayOfCounter day = common::dayOfCounter(date);
    QTEST(day.DateAppel, "dateAppel");
    QTEST(day.DateDuJour, "dateDuJour");
    QTEST(day.flags.Semaine, "semaine");
    QTEST(day.flags.Samedi, "samedi");
    QTEST(day.flags.Dimanche, "dimanche");
    QTEST(day.flags.JourFerie, "ferie");
}

// The default locale is restored before any comparison because a failing QCOMPARE returns from the
// slot at once and would leave the later tests under the changed locale.
void CounterLogicTest::dayOfCounterIgnoresTheLocale() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const common::DayOfCounter english = common::dayOfCounter(QDate(2000, 1, 8));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const common::DayOfCounter german = common::dayOfCounter(QDate(2000, 1, 8));
    QLocale::setDefault(before);
    // Both results must match the same French text, so the weekday name does not come from the
    // default locale.
    for (const common::DayOfCounter& day : {english, german}) {
        QCOMPARE(day.DateDuJour, QStringLiteral("samedi 08/01/00"));
        QCOMPARE(day.DateAppel, QStringLiteral("08/01/00"));
        QVERIFY(day.flags.Samedi);
    }
}

void CounterLogicTest::dayFlagsFromNames() {
    // A name that is not a French day name sets no day flag; only the holiday rule is left.
    const common::DayFlags english = common::dayFlags(QStringLiteral("Monday"), "25/12");
    QVERIFY(!english.Semaine && !english.Samedi && !english.Dimanche);
    QVERIFY(english.JourFerie);
    // Compared whole: a capital or a longer text is not the name.
    QVERIFY(!common::dayFlags(QStringLiteral("Lundi"), "02/01").Semaine);
    QVERIFY(!common::dayFlags(QStringLiteral("samedis"), "02/01").Samedi);
}

// Rows probe each edge of the bands on either side of the switch. On a weekday the second at
// 08:00:00.00 is still Reduit and Plein begins just after it. Plein still holds at 18:59:59.90 and
// ends at 19:00:00.00. On a Saturday Plein ends at noon. Sunday and the holiday rows are Reduit
// all day, whatever weekday the holiday falls on, while the eve of a holiday keeps the weekday
// rule.
void CounterLogicTest::tariffBand_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<Tariff>("band");
    const QDate monday(2000, 1, 3);
    const QDate saturday(2000, 1, 8);
    const QDate sunday(2000, 1, 9);
    QTest::newRow("weekday 07:59:59.5") << monday << QTime(7, 59, 59, 500) << Tariff::Reduit;
    QTest::newRow("weekday 08:00:00.00") << monday << QTime(8, 0, 0) << Tariff::Reduit;
    QTest::newRow("weekday 08:00:00.50") << monday << QTime(8, 0, 0, 500) << Tariff::Plein;
    QTest::newRow("weekday 12:30") << monday << QTime(12, 30, 0) << Tariff::Plein;
    QTest::newRow("weekday 18:59:59.90") << monday << QTime(18, 59, 59, 900) << Tariff::Plein;
    QTest::newRow("weekday 19:00:00.00") << monday << QTime(19, 0, 0) << Tariff::Reduit;
    QTest::newRow("weekday midnight") << monday << QTime(0, 0, 0) << Tariff::Reduit;
    QTest::newRow("saturday 11:59:59") << saturday << QTime(11, 59, 59) << Tariff::Plein;
    QTest::newRow("saturday 12:00:00.00") << saturday << QTime(12, 0, 0) << Tariff::Reduit;
    QTest::newRow("saturday 07:30") << saturday << QTime(7, 30, 0) << Tariff::Reduit;
    QTest::newRow("saturday 15:00") << saturday << QTime(15, 0, 0) << Tariff::Reduit;
    QTest::newRow("sunday 10:00") << sunday << QTime(10, 0, 0) << Tariff::Reduit;
    QTest::newRow("sunday 15:00") << sunday << QTime(15, 0, 0) << Tariff::Reduit;
    QTest::newRow("1 jan on a tuesday 10:00")
        << QDate(2002, 1, 1) << QTime(10, 0, 0) << Tariff::Reduit;
    QTest::newRow("25 dec on a monday 15:00")
        << QDate(2006, 12, 25) << QTime(15, 0, 0) << Tariff::Reduit;
    QTest::newRow("1 jan on a saturday 10:00")
        << QDate(2000, 1, 1) << QTime(10, 0, 0) << Tariff::Reduit;
    QTest::newRow("24 dec weekday 10:00")
        << QDate(2024, 12, 24) << QTime(10, 0, 0) << Tariff::Plein;
}

void CounterLogicTest::tariffBand() {
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(Tariff, band);
    // The flags come from dayOfCounter and not from hand-written values, so each row also checks
    // that the holiday and weekday flags for that date lead to the right band.
    const common::DayFlags flags = common::dayOfCounter(day).flags;
    QCOMPARE(common::tariffAt(flags, common::secondsSinceMidnight(time)), band);
}

void CounterLogicTest::tariffTexts() {
    // Worked number: 8 h is 28800 s, and the 500 ms add 0.5, so the fraction of a second is kept
    // in the double.
    QCOMPARE(common::secondsSinceMidnight(QTime(8, 0, 0, 500)), 28800.5);
    // With no day flag set no rule applies, and the answer is None and not a default band.
    QCOMPARE(common::tariffAt(common::DayFlags{}, 36000.0), Tariff::None);
    QCOMPARE(common::tariffWord(Tariff::Plein), QStringLiteral("Plein"));
    QCOMPARE(common::tariffWord(Tariff::Reduit), QStringLiteral("Réduit"));
    QCOMPARE(common::tariffLabel(Tariff::Plein), QStringLiteral("Tarif Plein"));
    QCOMPARE(common::tariffLabel(Tariff::Reduit), QStringLiteral("Tarif Réduit"));
    QCOMPARE(common::tariffColour(Tariff::Plein), QColor(255, 0, 0));
    QCOMPARE(common::tariffColour(Tariff::Reduit), QColor(0, 0, 255));
    // None has an empty word, which the counter tests rely on when no band has been found yet.
    QVERIFY(common::tariffWord(Tariff::None).isEmpty());
}

// Hours are not wrapped at 24, so a call over a day reads 25:04:10 (90250 = 25 × 3600 + 4 × 60 +
// 10). The text stays two digits per field and stops at 99:59:59, which is 359999 seconds. Any
// larger count gives the same text.
void CounterLogicTest::elapsedText_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "00:00:00";
    QTest::newRow("1") << 1 << "00:00:01";
    QTest::newRow("59") << 59 << "00:00:59";
    QTest::newRow("60") << 60 << "00:01:00";
    QTest::newRow("3599") << 3599 << "00:59:59";
    QTest::newRow("3600") << 3600 << "01:00:00";
    // Worked number: 3725 = 3600 + 2 × 60 + 5, so 01:02:05.
    QTest::newRow("3725") << 3725 << "01:02:05";
    QTest::newRow("86399") << 86399 << "23:59:59";
    QTest::newRow("86400") << 86400 << "24:00:00";
    QTest::newRow("90250") << 90250 << "25:04:10";
    QTest::newRow("cap") << 359999 << "99:59:59";
    QTest::newRow("past cap") << 360000 << "99:59:59";
}

void CounterLogicTest::elapsedText() {
    QFETCH(int, seconds);
    QTEST(common::elapsedText(seconds), "text");
}

// Fields in order: telephone, destinataire, dateAppel, heureAppel, duree, libelle, as the counter
// tests later read them by name. The comma in the name and the accented letters are deliberate:
// later tests rely on the comma splitting an item on read-back and on the accents needing more
// than one byte in UTF-8.
static calling::CallReportEntry sampleEntry() {
    return {QStringLiteral("0123456789"),     QStringLiteral("Dupont, Émile"),
            QStringLiteral("MARDI 04/01/00"), QStringLiteral("14:05:09"),
            QStringLiteral("01:02:05"),       QStringLiteral("Tarif Réduit")};
}

void CounterLogicTest::blockLines() {
    // A block always has eleven lines: the banner, a blank, two identity lines, a blank, four call
    // lines, a blank and a row of 47 stars.
    const QStringList lines = calling::reportBlockLines(sampleEntry());
    QCOMPARE(lines.size(), 11);
    QVERIFY(lines[0].startsWith(QStringLiteral(" CALVORA - ")));
    // The banner must carry more than its fixed prefix, so something follows the dash.
    QVERIFY(lines[0].size() > 11);
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral(" Téléphone    ============> 0123456789"));
    QCOMPARE(lines[3], QStringLiteral(" Destinataire ============> Dupont, Émile"));
    QCOMPARE(lines[4], QString());
    QCOMPARE(lines[5], QStringLiteral(" Date d'appel ============> MARDI 04/01/00"));
    QCOMPARE(lines[6], QStringLiteral(" Heure d'appel ===========> 14:05:09"));
    QCOMPARE(lines[7], QStringLiteral(" Temps de communication ==> 01:02:05"));
    QCOMPARE(lines[8], QStringLiteral(" Libellé =================> Tarif Réduit"));
    QCOMPARE(lines[9], QString());
    QCOMPARE(lines[10], QString(47, QLatin1Char('*')));
    // Each label is 28 characters: the values start in one column.
    for (int i : {2, 3, 5, 6, 7, 8})
        QCOMPARE(lines[i].indexOf(QStringLiteral("> ")) + 2, 28);
}

// Every line, the last one included, ends with CR LF, and the text is encoded as UTF-8, so é
// becomes the bytes C3 A9.
void CounterLogicTest::blockBytes() {
    const QByteArray bytes = calling::reportBlockBytes(calling::reportBlockLines(sampleEntry()));
    // A literal is split after a hex escape whenever the next character is a hex digit. Otherwise
    // "\xa9d" would be read as one escape, because a C++ hex escape takes every hex digit that
    // follows it.
    const QByteArray expected = calling::ReportBanner.toUtf8() +
                                "\r\n"
                                "\r\n"
                                " T\xc3\xa9l\xc3\xa9phone    ============> 0123456789\r\n"
                                " Destinataire ============> Dupont, \xc3\x89mile\r\n"
                                "\r\n"
                                " Date d'appel ============> MARDI 04/01/00\r\n"
                                " Heure d'appel ===========> 14:05:09\r\n"
                                " Temps de communication ==> 01:02:05\r\n"
                                " Libell\xc3\xa9 =================> Tarif R\xc3\xa9"
                                "duit\r\n"
                                "\r\n"
                                "***********************************************\r\n";
    QCOMPARE(bytes, expected);
}

// A name or number holding a line break (written into the directory by another program) still
// makes an eleven-line block.
void CounterLogicTest::blockWritesControlsAsBlanks() {
    calling::CallReportEntry entry = sampleEntry();
    // Each control character becomes one blank, so the CR LF pair gives two blanks and the length
    // of the text is kept.
    entry.destinataire = QStringLiteral("Dupont\r\nJean");
    entry.telephone = QStringLiteral("01\t02\r");
    const QStringList lines = calling::reportBlockLines(entry);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[2], QStringLiteral(" Téléphone    ============> 01 02 "));
    QCOMPARE(lines[3], QStringLiteral(" Destinataire ============> Dupont  Jean"));
    const QByteArray bytes = calling::reportBlockBytes(lines);
    // Exactly eleven CR and eleven LF, all paired, means no line break from the entry survived
    // into the block.
    QCOMPARE(bytes.count("\r\n"), 11);
    QCOMPARE(bytes.count('\r'), 11);
    QCOMPARE(bytes.count('\n'), 11);
    // Eleven items also shows that the comma in the sample name is gone, since the whole name was
    // replaced.
    QCOMPARE(calling::reportItems(calling::decodeReportText(bytes)).size(), 11);
}

void CounterLogicTest::appendCreatesThenAppends() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    const QStringList lines = calling::reportBlockLines(sampleEntry());
    // The first call creates the file and the second appends to it. The result is the two blocks
    // back to back, byte for byte, with nothing between them and nothing rewritten.
    QVERIFY(calling::appendReportBlock(path, lines));
    QVERIFY(calling::appendReportBlock(path, lines));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray block = calling::reportBlockBytes(lines);
    QCOMPARE(file.readAll(), block + block);
}

void CounterLogicTest::appendReportsFailure() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    // A directory at the file's path makes the open fail without needing permissions, which behave
    // differently on different platforms.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Calvora.txt")));
    QString error;
    // The third argument is an optional out-parameter. When given, it receives a non-empty message
    // on failure, and the call returns false.
    QVERIFY(!calling::appendReportBlock(path, calling::reportBlockLines(sampleEntry()), &error));
    QVERIFY(!error.isEmpty());
}

// A disk that fills up in the middle of a block: the file keeps no part of it.
void CounterLogicTest::appendIsWholeOrNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    const QStringList lines = calling::reportBlockLines(sampleEntry());
    const QByteArray block = calling::reportBlockBytes(lines);
    QVERIFY(calling::appendReportBlock(path, lines));
    {
        // Room for a few bytes of the next block only.
        FileSizeLimit full(block.size() + 40);
        // Without this check a limit that failed to apply would let the append succeed and the
        // test would prove nothing.
        QVERIFY(full.isSet());
        QString error;
        QVERIFY(!calling::appendReportBlock(path, lines, &error));
        QVERIFY(!error.isEmpty());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // After the failed append the file holds exactly the first block, so no partial bytes of the
    // second were left behind.
    QCOMPARE(file.readAll(), block);
    file.close();
    // Room again: the next block follows the last whole one.
    QVERIFY(calling::appendReportBlock(path, lines));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), block + block);
}

// Rules shown by the rows: lines may end with CR LF, LF or CR alone. A last line without an ending
// still counts, but a final ending adds no empty item. Empty text gives no items, while an empty
// line gives one empty item. Leading blanks are dropped, but inner and trailing blanks are kept.
// Every comma starts a new item, including one at the end of a line, and quotes carry no meaning.
void CounterLogicTest::items_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("one line") << "abc\r\n" << QStringList{"abc"};
    QTest::newRow("no final line end") << "abc" << QStringList{"abc"};
    QTest::newRow("empty line") << "\r\n" << QStringList{""};
    QTest::newRow("empty lines between") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"};
    QTest::newRow("leading blanks") << "   x  y \r\n" << QStringList{"x  y "};
    // The comma splits the line, and the blank after it is dropped as a leading blank of the
    // second item.
    QTest::newRow("comma") << " Destinataire ==> Dupont, Émile\r\n"
                           << QStringList{"Destinataire ==> Dupont", "Émile"};
    QTest::newRow("trailing comma") << "a,\r\n" << QStringList{"a", ""};
    QTest::newRow("two commas") << "a,,b\r\n" << QStringList{"a", "", "b"};
    QTest::newRow("quotes kept") << "\"a\" b\r\n" << QStringList{"\"a\" b"};
    QTest::newRow("LF ends") << "a\nb\n\nc" << QStringList{"a", "b", "", "c"};
    QTest::newRow("CR ends") << "a\rb\r" << QStringList{"a", "b"};
}

void CounterLogicTest::items() {
    QFETCH(QString, text);
    QTEST(calling::reportItems(text), "items");
}

// The text is doubled to show that the second block starts cleanly right after the first block's
// last CR LF.
void CounterLogicTest::blockReadBack() {
    const QStringList lines = calling::reportBlockLines(sampleEntry());
    const QString text = calling::decodeReportText(calling::reportBlockBytes(lines));
    const QStringList items = calling::reportItems(text + text);
    // 11 lines and one more item for the comma in the name, twice.
    QCOMPARE(items.size(), 24);
    // The banner's first character is a blank, dropped as a leading blank, so the item is the
    // banner from its second character on.
    QCOMPARE(items[0], calling::ReportBanner.mid(1));
    QCOMPARE(items[1], QString());
    QCOMPARE(items[2], QStringLiteral("Téléphone    ============> 0123456789"));
    QCOMPARE(items[3], QStringLiteral("Destinataire ============> Dupont"));
    QCOMPARE(items[4], QStringLiteral("Émile"));
    QCOMPARE(items[5], QString());
    QCOMPARE(items[9], QStringLiteral("Libellé =================> Tarif Réduit"));
    QCOMPARE(items[10], QString());
    QCOMPARE(items[11], QString(47, QLatin1Char('*')));
    // Each block yields twelve items (eleven lines plus the split at the comma), so item 12 is the
    // second block's banner.
    QCOMPARE(items[12], items[0]);
}

void CounterLogicTest::decodeFallsBackToWindows1252() {
    // Bytes that form valid UTF-8 are read as UTF-8. The second string is not valid UTF-8 and is
    // read as Windows-1252, where 0x80 is the euro sign and 0x9C is œ, which Latin-1 would not
    // give.
    QCOMPARE(calling::decodeReportText("T\xc3\xa9l\xc3\xa9phone"), QStringLiteral("Téléphone"));
    QCOMPARE(calling::decodeReportText("T\xe9l\xe9phone \x80 \x9c"),
             QStringLiteral("Téléphone € œ"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(" T\xe9l\xe9phone    ============> 0123\r\n Libell\xe9 ==> Tarif R\xe9"
               "duit\r\n");
    file.close();
    // A file written in Windows-1252 is decoded the same way when read through readReportFile, and
    // a readable file reports Read.
    const calling::ReportFileItems read = calling::readReportFile(path);
    QCOMPARE(read.status, calling::ReportFileItems::Read);
    QCOMPARE(read.items.toList(), (QStringList{QStringLiteral("Téléphone    ============> 0123"),
                                               QStringLiteral("Libellé ==> Tarif Réduit")}));
}

// A file begun by an older installation in Windows-1252 and appended to since in UTF-8.
void CounterLogicTest::decodeOldFileWithNewBlocks() {
    // The literal is split after \xe9 because "duit" begins with a hex digit that the escape would
    // otherwise absorb.
    const QByteArray old = " Libell\xe9 ==> Tarif R\xe9"
                           "duit\r\n";
    const QByteArray appended = calling::reportBlockBytes(calling::reportBlockLines(sampleEntry()));
    // The old line gives one item and the appended block twelve, so thirteen in all. Both the
    // Windows-1252 line and the UTF-8 block must come out right from a single decoding of the
    // mixed bytes.
    const QStringList items = calling::reportItems(calling::decodeReportText(old + appended));
    QCOMPARE(items.size(), 13);
    QCOMPARE(items[0], QStringLiteral("Libellé ==> Tarif Réduit"));
    QCOMPARE(items[3], QStringLiteral("Téléphone    ============> 0123456789"));
    QCOMPARE(items[5], QStringLiteral("Émile"));
    QCOMPARE(items[10], QStringLiteral("Libellé =================> Tarif Réduit"));
}

void CounterLogicTest::readFileStatuses() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
    // Three results are kept apart: no file is Missing, an empty file is Read with no items, and a
    // path that cannot be read is Unreadable with a message in error.
    QCOMPARE(calling::readReportFile(path).status, calling::ReportFileItems::Missing);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const calling::ReportFileItems empty = calling::readReportFile(path);
    QCOMPARE(empty.status, calling::ReportFileItems::Read);
    QVERIFY(empty.items.isEmpty());
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Calvora.txt")));
    const calling::ReportFileItems folder = calling::readReportFile(path);
    QCOMPARE(folder.status, calling::ReportFileItems::Unreadable);
    QVERIFY(!folder.error.isEmpty());
}

// Any item is found from the nearest mark as it comes in order, lines of every kind mixed.
void CounterLogicTest::itemsFoundByNumber() {
    QByteArray bytes;
    // A hundred lines cycle through six kinds: a UTF-8 line with two commas (three items), a blank
    // line (one item), a Windows-1252 line ended by LF alone (one item), a line of two leading
    // commas ended by CR alone (three items), and two banner lines. This mixes every encoding,
    // ending and item count.
    for (int line = 0; line < 100; ++line) {
        switch (line % 6) {
        case 0:
            bytes +=
                "  Destinataire ==> Dupont, \xc3\x89mile, " + QByteArray::number(line) + "\r\n";
            break;
        case 1:
            bytes += "\r\n";
            break;
        case 2:
            bytes += " Libell\xe9 ==> Tarif R\xe9"
                     "duit " +
                     QByteArray::number(line) + "\n";
            break;
        case 3:
            bytes += ",," + QByteArray::number(line) + "\r";
            break;
        default:
            bytes += calling::reportBanner(line).toUtf8() + "\r\n";
        }
    }
    // ReportItems is built straight from the bytes. Its list, its size, and the item at each index
    // must all equal what decoding and then splitting the whole text gives.
    const calling::ReportItems items(bytes);
    const QStringList all = items.toList();
    QCOMPARE(items.size(), all.size());
    QCOMPARE(all, calling::reportItems(calling::decodeReportText(bytes)));
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(items.at(i), all[i]);
    // An index past the end gives an empty string and not a failure.
    QCOMPARE(items.value(all.size()), QString());
    QCOMPARE(all[0], QStringLiteral("Destinataire ==> Dupont"));
    QCOMPARE(all[1], QStringLiteral("Émile"));
    // The first line's third item is the line number, 0, after the two commas.
    QCOMPARE(all[2], QStringLiteral("0"));
    QCOMPARE(all[3], QString());
    QCOMPARE(all[4], QStringLiteral("Libellé ==> Tarif Réduit 2"));
}

// Each counter test starts from this one Monday, so the weekday band rules apply. The counter is
// returned by value, so each test gets its own.
static calling::CallCounter mondayCounter() {
    calling::CallCounter counter;
    counter.setDay(common::dayOfCounter(QDate(2000, 1, 3)));
    return counter;
}

void CounterLogicTest::counterCountsTicks_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << 0 << "00:00:00";
    QTest::newRow("one") << 1 << 1 << "00:00:01";
    QTest::newRow("a minute") << 60 << 60 << "00:01:00";
    QTest::newRow("3725") << 3725 << 3725 << "01:02:05";
    QTest::newRow("a day and more") << 90250 << 90250 << "25:04:10";
    QTest::newRow("at the cap") << 359999 << 359999 << "99:59:59";
    QTest::newRow("past the cap") << 360005 << 359999 << "99:59:59";
}

void CounterLogicTest::counterCountsTicks() {
    QFETCH(int, ticks);
    calling::CallCounter counter = mondayCounter();
    // start returns true when a name is given. compteurArrete reads 0 while the counter runs and 1
    // once stopped.
    QVERIFY(counter.start(QStringLiteral("Martin"), QStringLiteral("0102"), QTime(10, 0, 0)));
    QCOMPARE(counter.compteurArrete(), 0);
    for (int i = 0; i < ticks; ++i)
        counter.tick(QTime(10, 0, 0));
    QTEST(counter.elapsedSeconds(), "seconds");
    QTEST(counter.elapsedText(), "text");
    // Stopped, it counts no more; a new start counts from 0 again.
    counter.stop(QTime(10, 0, 1));
    QCOMPARE(counter.compteurArrete(), 1);
    // After stop a tick neither adds a second nor changes the count read back.
    counter.tick(QTime(10, 0, 2));
    QTEST(counter.elapsedSeconds(), "seconds");
    QVERIFY(counter.start(QStringLiteral("Martin"), QStringLiteral("0102"), QTime(11, 0, 0)));
    QCOMPARE(counter.elapsedSeconds(), 0);
    // A new start resets the count and replaces the start time, written hh:mm:ss.
    QCOMPARE(counter.startTime(), QStringLiteral("11:00:00"));
}

void CounterLogicTest::counterFollowsTheBand() {
    calling::CallCounter counter = mondayCounter();
    // Before the first tick the label is a placeholder text and not an empty string.
    QCOMPARE(counter.band(), Tariff::None);
    QCOMPARE(counter.bandLabel(), QStringLiteral("Libellé du Tarif"));
    counter.start(QStringLiteral("Martin"), QStringLiteral("0102"), QTime(7, 59, 58));
    // The start leaves the band to the first tick.
    QCOMPARE(counter.band(), Tariff::None);
    // Each tick sets the band from the time it is given, so the band moves across the edges tested
    // in tariffBand during one call.
    counter.tick(QTime(7, 59, 59, 500));
    QCOMPARE(counter.band(), Tariff::Reduit);
    QCOMPARE(counter.bandLabel(), QStringLiteral("Tarif Réduit"));
    counter.tick(QTime(8, 0, 0, 500));
    QCOMPARE(counter.band(), Tariff::Plein);
    QCOMPARE(counter.bandLabel(), QStringLiteral("Tarif Plein"));
    counter.tick(QTime(19, 0, 0));
    QCOMPARE(counter.band(), Tariff::Reduit);

    // A day no rule knows keeps the band it has.
    calling::CallCounter unknown;
    // The day is built with no flags set, which makes tariffAt give None for any time.
    unknown.setDay(common::DayOfCounter{QStringLiteral("03/01/00"), QStringLiteral("x"), {}});
    unknown.start(QStringLiteral("Martin"), QStringLiteral("0102"), QTime(10, 0, 0));
    unknown.tick(QTime(10, 0, 1));
    QCOMPARE(unknown.band(), Tariff::None);
    // With no band the record's Tarifs is a null string, while the report entry still carries the
    // placeholder label.
    QVERIFY(unknown.record().Tarifs.isNull());
    QCOMPARE(unknown.reportEntry().libelle, QStringLiteral("Libellé du Tarif"));
}

void CounterLogicTest::counterBuildsTheRecord() {
    calling::CallCounter counter = mondayCounter();
    counter.start(QStringLiteral("Dupont, Émile"), QStringLiteral("0102030405"), QTime(14, 5, 9));
    // Sixty-five ticks give 00:01:05, even though the stop comes 66 seconds after the start, so
    // the duration counts ticks and not the gap between the two times.
    for (int i = 1; i <= 65; ++i)
        counter.tick(QTime(14, 5, 9).addSecs(i));
    counter.stop(QTime(14, 6, 15));
    // The record takes Dates from DateAppel and Heures from the start time. Idx stays 0.
    const common::Comm call = counter.record();
    QCOMPARE(call.Idx, 0);
    QCOMPARE(call.Num, QStringLiteral("0102030405"));
    QCOMPARE(call.Noms, QStringLiteral("Dupont, Émile"));
    QCOMPARE(call.Dates, QStringLiteral("03/01/00"));
    QCOMPARE(call.Heures, QStringLiteral("14:05:09"));
    QCOMPARE(call.Durees, QStringLiteral("00:01:05"));
    QCOMPARE(call.Tarifs, QStringLiteral("Plein"));
    const calling::CallReportEntry entry = counter.reportEntry();
    QCOMPARE(entry.telephone, call.Num);
    QCOMPARE(entry.destinataire, call.Noms);
    // The report entry uses DateDuJour in capitals and the full tariff label, where the record
    // uses the short date and the tariff word.
    QCOMPARE(entry.dateAppel, QStringLiteral("LUNDI 03/01/00"));
    QCOMPARE(entry.heureAppel, call.Heures);
    QCOMPARE(entry.duree, call.Durees);
    QCOMPARE(entry.libelle, QStringLiteral("Tarif Plein"));
    // A second stop without a start builds the same call again.
    counter.stop(QTime(15, 0, 0));
    QCOMPARE(counter.record().Durees, call.Durees);
    QCOMPARE(counter.record().Tarifs, call.Tarifs);
}

void CounterLogicTest::counterStoppedBeforeFirstTick() {
    calling::CallCounter counter = mondayCounter();
    counter.start(QStringLiteral("Martin"), QStringLiteral("0102"), QTime(10, 0, 0));
    for (int i = 1; i <= 5; ++i)
        counter.tick(QTime(10, 0, i));
    counter.stop(QTime(10, 0, 6));
    // Five ticks give five seconds. The stop at the sixth second adds none.
    QCOMPARE(counter.record().Durees, QStringLiteral("00:00:05"));
    // The next call is stopped in the evening before its first tick: nothing of the first.
    counter.start(QStringLiteral("Durand"), QStringLiteral("0499"), QTime(20, 0, 0));
    // This stop comes before any tick of the new call. It still sets the band from its own evening
    // time (Reduit on a Monday), so the first call's Plein does not carry over, and the count
    // starts from zero.
    counter.stop(QTime(20, 0, 0, 400));
    const common::Comm call = counter.record();
    QCOMPARE(call.Noms, QStringLiteral("Durand"));
    QCOMPARE(call.Heures, QStringLiteral("20:00:00"));
    QCOMPARE(call.Durees, QStringLiteral("00:00:00"));
    QCOMPARE(call.Tarifs, QStringLiteral("Réduit"));
    QCOMPARE(counter.compteurArrete(), 1);
}

void CounterLogicTest::counterStartWithoutName() {
    calling::CallCounter counter = mondayCounter();
    // Without a name start returns false, but the number is still stored and no start time is set.
    QVERIFY(!counter.start(QString(), QStringLiteral("0102"), QTime(14, 5, 9)));
    QCOMPARE(counter.number(), QStringLiteral("0102"));
    QVERIFY(counter.startTime().isEmpty());
    counter.stop(QTime(14, 5, 10));
    const common::Comm call = counter.record();
    // Name and start time stay null strings in the record, not empty ones.
    QVERIFY(call.Noms.isNull());
    QVERIFY(call.Heures.isNull());
    QCOMPARE(call.Num, QStringLiteral("0102"));
    QCOMPARE(call.Durees, QStringLiteral("00:00:00"));
    // The stop still sets the band from its own time and builds a zero duration.
    QCOMPARE(call.Tarifs, QStringLiteral("Plein"));
}

// Builds main with a QCoreApplication and no GUI. The moc file included after it is needed because
// the test class with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(CounterLogicTest)
#include "tst_counterlogic.moc"
