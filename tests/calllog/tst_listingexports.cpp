/*
 * Checks what the listing windows write when their print button is clicked, and where their help
 * button points. Each test builds a ListingWindow over a set of calls and a listing kind, clicks
 * cmdImprimer or cmdAide, then reads back the exported text file, the messages the window's
 * prompter recorded, or the help requests the frame recorded. exportPath joins the test folder
 * with the design's output file name. callLines drops the template's header and footer lines, and
 * column slices fixed-width fields out of each call line. Tests that change the current directory
 * restore it before their first comparison, so a failed check leaves the process where it was.
 */
#include "support/FileSizeLimit.h"
#include "support/ListingWindows.h"

#include "common/ReportEngine.h"
#include "storage/Paths.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using testing::Listings;
using testing::ListingWindow;

namespace {

// The four calls, and a fifth that shares its number with one of them.
const QList<common::Comm> Five =
    testing::Four +
    QList<common::Comm>{{5, "01 22", "Abel", "03/03/00", "11:00:00", "00:00:05", "Plein"}};

// The columns of a call's line in the shipped templates.
QString column(const QString& line, const QString& field) {
    // Each field maps to its start and width in characters; for example "Num" starts at 10 and
    // takes 14 characters, so it covers positions 10 to 23 before trimming.
    static const QMap<QString, std::pair<int, int>> places{{"Idx", {0, 8}},
                                                           {"Num", {10, 14}},
                                                           {"Noms", {26, 30}},
                                                           {"Dates", {58, 8}},
                                                           {"Heures", {68, 8}}};
    // An unknown field gets the default pair {0, 0}, so mid returns an empty string rather than
    // failing.
    const auto [start, width] = places.value(field);
    return line.mid(start, width).trimmed();
}

// The call lines of an export (the templates write five lines before them and three after).
QStringList callLines(const QString& path) {
    // Returns a marker line instead of failing, so the QCOMPARE that follows shows the marker in
    // its diff.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    // The export uses CRLF endings, so splitting on "\n" alone would leave a '\r' on every line
    // and break the column widths.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // Fewer than nine pieces cannot hold the header and footer, and the mid below would get a
    // negative length.
    if (lines.size() < 9)
        return {QStringLiteral("<too short>")};
    // Keeps size - 9 pieces from index 5, dropping the last four; with 14 pieces, for example,
    // indexes 5 to 9 remain, which are five call lines.
    return lines.mid(5, lines.size() - 9);
}

// The file cmdImprimer writes, placed in the window's own folder so tests never touch each other's
// output.
QString exportPath(const ListingWindow& w) {
    return storage::printPath(w.folder.path(), w.listing->design().outputFile);
}

} // namespace

class TestListingExports : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void existingFile_data();
    void existingFile();
    void exportHoldsTheLogAsItNowStands();
    void failedRunToldWindowStays();
    void failedExportKeepsTheOlderFile_data();
    void failedExportKeepsTheOlderFile();
    void help_data();
    void help();
    void helpFromAnotherCurrentDirectory();
};

// Each row names the columns that make up a line's sort key and the keys expected in order;
// several fields are joined with '|', as order() does.
void TestListingExports::order_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields"); // what each line's key reads
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("LstIndex") << int(testing::Index) << QStringList{"Idx"}
                              << QStringList{"1", "2", "3", "4", "5"};
    // By number, then by name.
    QTest::newRow("LstNum") << int(testing::Num) << QStringList{"Num", "Noms"}
                            << QStringList{"01 22|Abel", "01 22|émile", "02 44|ÉLODIE",
                                           "03 33|Eric", "04 55|Zoé"};
    // Names sort ignoring accents and case, so ÉLODIE, émile and Eric come in that order.
    QTest::newRow("LstNoms") << int(testing::Noms) << QStringList{"Noms"}
                             << QStringList{"Abel", "ÉLODIE", "émile", "Eric", "Zoé"};
    // The February call, 01/02/00, before the January one, 02/01/00.
    QTest::newRow("LstDates") << int(testing::Dates) << QStringList{"Dates"}
                              << QStringList{"01/02/00", "01/02/00", "02/01/00", "03/03/00",
                                             "15/12/99"};
    // Hours are fixed-width texts, so text order is also time order.
    QTest::newRow("LstHeures") << int(testing::Heures) << QStringList{"Heures"}
                               << QStringList{"07:45:00", "09:15:00", "11:00:00", "12:00:00",
                                              "18:30:00"};
}

// Uses Five so the number listing has two calls on 01 22, and their tie is broken by name.
void TestListingExports::order() {
    QFETCH(int, kind);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, keys);
    ListingWindow w(Five, kind);
    w.listing->cmdImprimer->click();
    // The overwrite question is asked only when an export already exists, so none appears here.
    QVERIFY(w.prompter().messages.isEmpty()); // no file there before: no question
    QStringList read;
    // Builds one key per call line from the columns in fields, in the order they appear in the
    // file.
    for (const QString& line : callLines(exportPath(w))) {
        QStringList parts;
        for (const QString& field : fields)
            parts << column(line, field);
        read << parts.join(QLatin1Char('|'));
    }
    QCOMPARE(read, keys);
}

// The answer is queued on the prompter before the click and given to the overwrite question.
void TestListingExports::existingFile_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Non") << platform::AnswerNo;
    QTest::newRow("Oui") << platform::AnswerYes;
}

// Writes an earlier export first, so the click must ask before replacing it.
void TestListingExports::existingFile() {
    QFETCH(int, answer);
    ListingWindow w(testing::Four, testing::Dates);
    QFile old(exportPath(w));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("ancien export\r\n");
    old.close();

    // Queued before the click, because the question is asked and answered inside the click.
    w.prompter().answers << answer;
    w.listing->cmdImprimer->click();
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage& question = w.prompter().messages.first();
    QCOMPARE(question.text,
             QStringLiteral("Le fichier LstDates.txt existe déjà. Voulez-vous le remplacer ?"));
    QCOMPARE(question.title, QStringLiteral("Fichier existant.!..."));
    QCOMPARE(question.buttons, platform::Buttons::YesNo);
    QCOMPARE(question.icon, platform::Icon::Question);

    QFile written(exportPath(w));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // No leaves the earlier bytes untouched; Yes replaces them with a full export of the four
    // calls.
    if (answer == platform::AnswerNo) {
        QCOMPARE(content, QByteArray("ancien export\r\n"));
    } else {
        QVERIFY(!content.contains("ancien"));
        QCOMPARE(callLines(exportPath(w)).size(), 4);
    }
}

// The engine reads the file itself: a call stored after the load is printed, though the list
// does not show it.
void TestListingExports::exportHoldsTheLogAsItNowStands() {
    // Stores a fifth call and renames record 3 after the window has loaded its list.
    ListingWindow w(testing::Four, testing::Noms);
    w.folder.store({{5, "00 11", "Aaron", "04/01/00", "08:00:00", "00:00:03", "Plein"}});
    w.folder.exec(QStringLiteral("UPDATE Comm SET Noms = ? WHERE Idx = 3"),
                  {QStringLiteral("Yves")});
    w.listing->cmdImprimer->click();
    QStringList names;
    for (const QString& line : callLines(exportPath(w)))
        names << column(line, QStringLiteral("Noms"));
    QCOMPARE(names, QStringList({"Aaron", "ÉLODIE", "émile", "Yves", "Zoé"}));
    // The list keeps what it loaded: still four lines, and record 3 still shows as Eric.
    QCOMPARE(w.lines().size(), 4);
    QCOMPARE(w.lines().at(2), QStringLiteral("Eric   (03 33)"));
}

// Deleting the hours template makes the report run fail before any output is written.
void TestListingExports::failedRunToldWindowStays() {
    ListingWindow w(testing::Four, testing::Heures);
    QVERIFY(QFile::remove(storage::templatePath(w.folder.path(), QStringLiteral("EtatHeure.rpt"))));
    w.listing->cmdImprimer->click();
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage& told = w.prompter().messages.first();
    // The message gives the output path in the platform's separators and the engine's own error
    // text.
    QVERIFY(told.text.contains(QDir::toNativeSeparators(exportPath(w))));
    QVERIFY(told.text.contains(w.listing->Report1->lastErrorMessage()));
    QCOMPARE(w.listing->Report1->lastErrorNumber(), int(common::ReportTemplateMissing));
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    // A failed run leaves no partial export behind.
    QVERIFY(!QFile::exists(exportPath(w)));
    // The failure is only reported; the listing stays open with its lines.
    QVERIFY(Listings[testing::Heures].isOpen(w.frame));
    QCOMPARE(w.lines().size(), 4);
}

// room is the file size limit applied to the process during the click: 0 allows no bytes, 100 lets
// the write start and then fail.
void TestListingExports::failedExportKeepsTheOlderFile_data() {
    QTest::addColumn<int>("room"); // bytes a file may take
    QTest::newRow("disk full") << 0;
    QTest::newRow("disk filling during the write") << 100;
}

// An earlier export is in place, so the click first asks to overwrite and takes Oui, then the
// write fails under the size limit.
void TestListingExports::failedExportKeepsTheOlderFile() {
    QFETCH(int, room);
    ListingWindow w(testing::Four, testing::Noms);
    {
        // The inner block closes the file when old goes out of scope, before the limit is set.
        QFile old(exportPath(w));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien export\r\n");
    }
    {
        // The limit lives only inside this block, so it covers the click and no later file reads
        // or writes.
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.isSet());
        w.listing->cmdImprimer->click(); // Oui to the question, then the write fails
    }
    QFile after(exportPath(w));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("ancien export\r\n"));
    // Two messages: the overwrite question, then the write error.
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage& told = w.prompter().messages.last();
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    QVERIFY2(told.text.startsWith(QStringLiteral("La liste n'a pas pu être imprimée dans ")),
             qPrintable(told.text));
    QVERIFY2(told.text.endsWith(QStringLiteral("L'ancien fichier est conservé.")),
             qPrintable(told.text));
    // The export's folder holds only the export itself, so the failed write left no other file
    // there.
    QCOMPARE(QFileInfo(exportPath(w)).dir().entryList(QDir::Files),
             QStringList{QFileInfo(exportPath(w)).fileName()});
    QCOMPARE(w.lines().size(), 4);
}

// The help keyword each kind asks for; the capital in "Listing des Dates" is expected as written.
void TestListingExports::help_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("Par_Index") << int(testing::Index) << "Listing des index";
    QTest::newRow("Par_Num") << int(testing::Num) << "Listing des numéros";
    QTest::newRow("Par_Noms") << int(testing::Noms) << "Listing des noms";
    QTest::newRow("Par_Dates") << int(testing::Dates) << "Listing des Dates";
    QTest::newRow("Par_Heures") << int(testing::Heures) << "Listing des heures";
}

// From the program folder, the help file under the current directory.
void TestListingExports::help() {
    // The window is built before the directory change, so only the help lookup runs from the
    // program folder.
    QFETCH(int, kind);
    QFETCH(QString, keyword);
    ListingWindow w(testing::Four, kind);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(w.folder.path()));
    w.listing->cmdAide->click();
    // Restored before any comparison, so a failed check does not leave the process in the test
    // folder.
    QDir::setCurrent(before);
    const QList<testing::HelpRequest>& requests = w.frame.test.help->requests;
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().kind, testing::HelpRequest::Topic);
    QCOMPARE(requests.first().keyword, keyword);
    // Canonical paths are compared, because the help path may be given relative to the current
    // directory.
    QCOMPARE(QFileInfo(requests.first().file).canonicalFilePath(),
             QFileInfo(storage::helpPath(w.folder.path())).canonicalFilePath());
}

// Started from elsewhere, the help buttons still find the program's help file.
void TestListingExports::helpFromAnotherCurrentDirectory() {
    // The current directory is a fresh temporary folder that holds no help file, so a lookup
    // relative to it would fail.
    ListingWindow w;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    w.listing->cmdAide->click();
    QDir::setCurrent(before);
    const QList<testing::HelpRequest>& requests = w.frame.test.help->requests;
    QCOMPARE(requests.size(), 1);
    // Here the path must be exactly the program's help path, since a relative one would resolve
    // under the temporary folder.
    QCOMPARE(requests.first().file, storage::helpPath(w.folder.path()));
    QVERIFY(QFile::exists(requests.first().file));
}

QTEST_MAIN(TestListingExports)
#include "tst_listingexports.moc"
