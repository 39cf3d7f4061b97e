/*
 * Tests the listing windows themselves: their layout in twips, the look that sets each kind apart,
 * tooltips, the order and format of list lines, how selecting a line fills the seven detail boxes,
 * the empty log state, the blinking date notice, the keys that close a window, the toolbar button
 * it releases, read errors and the busy cursor. Most tests build a ListingWindow over a set of
 * calls and a kind; others pair a ListingFolder with a FakeFrame and open a kind through
 * Listings[kind]. They then drive the window with mouse events, keys or direct changes to the call
 * log, and read back widgets, prompter messages, help requests and toolbar values. Several tests
 * pin down that the list text is loaded once when a window opens, while selecting a line reads its
 * record from the log again.
 */
#include "support/BusyWatch.h"
#include "support/CountShown.h"
#include "support/ListingWindows.h"

#include "storage/Database.h"
#include "storage/Paths.h"
#include "ui/Twips.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using testing::Listings;
using testing::ListingWindow;

namespace {

// The text Text10 shows in place of the list when the log holds no calls.
const QString Notice = QStringLiteral("La base de données est vide");
// What boxes() returns when all seven detail boxes are empty, from the index box to the tariff
// box.
const QStringList NoBoxes(7, QString());

// Sends the move straight to the widget at its local point (2, 2), so tooltips update without
// moving the real cursor or showing the window.
void moveOver(QWidget* target) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

// Clicks the centre of the row's rectangle on the viewport, which is the widget that takes a list
// view's mouse events.
void clickLine(calllog::Listing& window, int row) {
    const QRect line = window.List1->visualRect(window.List1->model()->index(row, 0));
    QTest::mouseClick(window.List1->viewport(), Qt::LeftButton, {}, line.center());
}

} // namespace

class TestListings : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void windows_data();
    void windows();
    void tips_data();
    void tips();
    void untippedControlsLeaveThePanel();
    void order_data();
    void order();
    void loadSelectsFirstLine();
    void emptyLog_data();
    void emptyLog();
    void dateNoticeBlinks();
    void oneRecord();
    void largeCountsShownWhole();
    void nullFieldsAddNothing();
    void equalNamesByNumberThenIdx();
    void mouseAndArrowsSelect();
    void keysAboveShortNumbers();
    void twoListingsEachTheirOwn();
    void laterCallShownOnlyAfterReopening();
    void correctedRecordKeepsItsLine();
    void deletedRecordEmptiesBoxes();
    void keys_data();
    void keys();
    void closeReleasesButtonAndReopenReloads_data();
    void closeReleasesButtonAndReopenReloads();
    void unreadableLogToldOnce();
    void unreadableAtSelectionTold();
    void busyCursorWhileReadingOrPrinting();
};

// Positions are the window's twips as given; layout() converts them with the ui helpers, so the
// expected pixels follow any change to that conversion.
void TestListings::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips"); // left, top, width, height; no size for labels

    QTest::newRow("Label7") << "Label7"
                            << "Noms" << QRect(150, 225, 0, 0);
    QTest::newRow("List1") << "List1"
                           << "" << QRect(150, 450, 3990, 3345);
    QTest::newRow("Text10") << "Text10" << Notice << QRect(900, 1800, 2565, 315);
    QTest::newRow("Text8") << "Text8"
                           << "4" << QRect(150, 3975, 615, 285);
    QTest::newRow("Label18") << "Label18"
                             << "enregistrements" << QRect(825, 4050, 0, 0);
    QTest::newRow("Label19") << "Label19"
                             << "Fichier de sortie" << QRect(150, 4350, 0, 0);
    QTest::newRow("Label20") << "Label20"
                             << "LstNoms.txt" << QRect(1350, 4350, 0, 0);
    QTest::newRow("Text1") << "Text1"
                           << "4" << QRect(5625, 450, 855, 285);
    QTest::newRow("Text3") << "Text3"
                           << "02 44" << QRect(5625, 900, 1815, 285);
    QTest::newRow("Text2") << "Text2"
                           << "ÉLODIE" << QRect(4725, 1395, 2715, 300);
    QTest::newRow("Text4") << "Text4"
                           << "01/02/00" << QRect(5490, 1875, 1965, 315);
    QTest::newRow("Text5") << "Text5"
                           << "12:00:00" << QRect(5490, 2400, 1965, 285);
    QTest::newRow("Text6") << "Text6"
                           << "00:10:00" << QRect(5475, 2925, 1965, 285);
    QTest::newRow("Text7") << "Text7"
                           << "Réduit" << QRect(5490, 3450, 1965, 285);
    QTest::newRow("cmdImprimer") << "cmdImprimer"
                                 << "&Imprimer" << QRect(1875, 4725, 1065, 465);
    QTest::newRow("cmdFermer") << "cmdFermer"
                               << "&Fermer" << QRect(3450, 4725, 1065, 465);
    QTest::newRow("cmdAide") << "cmdAide"
                             << "&Aide" << QRect(5100, 4725, 1065, 465);
}

// The default window is used, so the texts expected are those of its first selected line, ÉLODIE's
// call.
void TestListings::layout() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    ListingWindow w;
    auto* control = w.listing->findChild<QWidget*>(name);
    QVERIFY(control);
    // A label takes its own size: only its corner is given.
    const QSize size =
        twips.isEmpty() ? control->size() : ui::twipsSize(twips.width(), twips.height());
    QCOMPARE(control->geometry(),
             QRect(QPoint(ui::toPixels(twips.x()), ui::toPixels(twips.y())), size));
    // Read through the "text" property, so labels, line edits and buttons share one check.
    QCOMPARE(control->property("text").toString(), text);
}

// What sets each window apart, and the look they share.
void TestListings::windows_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("keyBox");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("enterCloses");
    // The Enter column is false only for the hours listing, whose Fermer button is not the
    // default.
    QTest::newRow("Par_Index") << int(testing::Index) << "Listing des Index"
                               << "Liste triée des Index"
                               << "Index"
                               << "Text1"
                               << "LstIndex.txt" << true;
    QTest::newRow("Par_Num") << int(testing::Num) << "Listing des Numéros"
                             << "Liste triée des Numéros appelés"
                             << "Numéros"
                             << "Text3"
                             << "LstNum.txt" << true;
    // The trailing space in the Noms title is expected as written.
    QTest::newRow("Par_Noms") << int(testing::Noms) << "Listing des Noms"
                              << "Liste triée des Noms appelés "
                              << "Noms"
                              << "Text2"
                              << "LstNoms.txt" << true;
    QTest::newRow("Par_Dates") << int(testing::Dates) << "Listing des Dates"
                               << "Liste triée des Dates d'appel"
                               << "Dates"
                               << "Text4"
                               << "LstDates.txt" << true;
    QTest::newRow("Par_Heures") << int(testing::Heures) << "Listing des Heures"
                                << "Liste triée des Heures d'appel"
                                << "Heures"
                                << "Text5"
                                << "LstHeures.txt" << false;
}

void TestListings::windows() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, keyBox);
    QFETCH(QString, output);
    QFETCH(bool, enterCloses);
    ListingWindow w(testing::Four, kind);
    calllog::Listing& listing = *w.listing;
    QCOMPARE(listing.objectName(), QLatin1String(Listings[kind].name));
    QCOMPARE(listing.windowTitle(), caption);
    QCOMPARE(listing.Label1->text(), title);
    QCOMPARE(listing.Label7->text(), heading);
    QCOMPARE(listing.Label20->text(), output);
    QCOMPARE(listing.cmdFermer->isDefault(), enterCloses);
    // The window is centred in an 8740 by 7065 twip area: left (8740 - 7600) / 2 = 570, top (7065
    // - 5750) / 2 = 657 after integer division.
    QCOMPARE(listing.geometry(), ui::twipsRect((8740 - 7600) / 2, (7065 - 5750) / 2, 7600, 5750));

    QCOMPARE(listing.palette().color(QPalette::Window), QColor(128, 128, 128));
    QCOMPARE(listing.font().family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(!listing.font().bold());
    QCOMPARE(listing.List1->palette().color(QPalette::Base), QColor(192, 192, 192));
    QCOMPARE(listing.List1->font().pointSizeF(), 8.25);
    QVERIFY(listing.List1->uniformItemSizes());
    QCOMPARE(listing.Text10->palette().color(QPalette::Base), QColor(255, 255, 0));
    QVERIFY(listing.Text10->font().bold());
    QVERIFY(listing.Text10->isReadOnly());
    QCOMPARE(listing.Text8->palette().color(QPalette::Base), QColor(Qt::white));
    for (QLabel* yellow : {listing.Label7, listing.Label20})
        QCOMPARE(yellow->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    for (QLabel* white : {listing.Label1, listing.Label18, listing.Label19})
        QCOMPARE(white->palette().color(QPalette::WindowText), QColor(Qt::white));

    // The key box white and bold, the other six light grey and regular; each box read-only with
    // its white label to its left.
    const QList<std::pair<QLineEdit*, QLabel*>> details{
        {listing.Text1, listing.Label2},  {listing.Text2, listing.Label3},
        {listing.Text3, listing.Label14}, {listing.Text4, listing.Label5},
        {listing.Text5, listing.Label6},  {listing.Text6, listing.Label8},
        {listing.Text7, listing.Label4}};
    // The key box is found by object name, so exactly one of the seven is expected white and bold
    // for a given kind.
    for (const auto& [box, label] : details) {
        const bool key = box->objectName() == keyBox;
        QCOMPARE(box->palette().color(QPalette::Base),
                 key ? QColor(Qt::white) : QColor(192, 192, 192));
        QCOMPARE(box->font().bold(), key);
        QVERIFY(box->isReadOnly());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The label must end left of its box and sit level with it, centres at most one pixel
        // apart.
        QVERIFY(label->geometry().right() < box->geometry().left());
        QVERIFY(qAbs(label->geometry().center().y() - box->geometry().center().y()) <= 1);
    }
    // The label texts in the same order as the boxes listed above.
    QCOMPARE(QStringList({listing.Label2->text(), listing.Label3->text(), listing.Label14->text(),
                          listing.Label5->text(), listing.Label6->text(), listing.Label8->text(),
                          listing.Label4->text()}),
             QStringList({"Index", "Nom", "Numéro", "Date d'appel", "Heure d'appel",
                          "Durée d'appel", "Tarif"}));

    // Only the date listing has a timer, running from its load.
    auto* timer = listing.findChild<QTimer*>(QStringLiteral("TimerFlash"));
    // A timer exists only in the date listing, and must be running as soon as the window is
    // loaded.
    QCOMPARE(timer != nullptr, kind == testing::Dates);
    if (timer) {
        QCOMPARE(timer->interval(), 300);
        QVERIFY(timer->isActive());
    }
}

// The box and button tips are the same in every kind, so they are checked on the names listing
// only; List1 and cmdImprimer are checked per kind.
void TestListings::tips_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    const int noms = testing::Noms;
    QTest::newRow("Text1") << noms << "Text1"
                           << "Affiche l'index de l'enregistrement.";
    QTest::newRow("Text2") << noms << "Text2"
                           << "Affiche le nom du correspondant sélectionné.";
    QTest::newRow("Text3") << noms << "Text3"
                           << "Affiche le numéro de téléphone du correspondant sélectionné.";
    QTest::newRow("Text4") << noms << "Text4"
                           << "Affiche la date de l'appel.";
    QTest::newRow("Text5") << noms << "Text5"
                           << "Affiche l'heure de l'appel.";
    QTest::newRow("Text6") << noms << "Text6"
                           << "Affiche la durée de communication.";
    QTest::newRow("Text7") << noms << "Text7"
                           << "Affiche le libellé du tarif lors de l'appel.";
    QTest::newRow("Text8") << noms << "Text8"
                           << "Affiche le nombre d'enregistrement(s) dans la base de données.";
    QTest::newRow("cmdFermer") << noms << "cmdFermer"
                               << "Ferme cette fenêtre.";
    QTest::newRow("cmdAide") << noms << "cmdAide"
                             << "Affiche l'aide de la rubrique.";
    // Indexed by kind, so its order must follow the kinds 0 to 4 used by the loop and by Listings.
    const char* const keys[] = {"index", "numéros", "noms", "dates", "heures"};
    for (int kind = 0; kind < 5; ++kind) {
        const QString key = QString::fromUtf8(keys[kind]);
        // The index listing's list tip has no final point.
        QTest::addRow("%s List1", Listings[kind].name)
            << kind << "List1"
            << QStringLiteral("Affiche les enregistrements triés sur les ") + key +
                   (kind == testing::Index ? QString() : QStringLiteral("."));
        QTest::addRow("%s cmdImprimer", Listings[kind].name)
            << kind << "cmdImprimer"
            << QStringLiteral("Imprime le contenu de la base de données triée sur les ") + key +
                   QStringLiteral(".");
    }
}

// The tip panel shows a control's tip while the pointer is over it, and is cleared by a move over
// the bare window.
void TestListings::tips() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    ListingWindow w(testing::Four, kind);
    moveOver(w.listing->findChild<QWidget*>(name));
    QCOMPARE(w.frame.tip(), tip);
    // The move goes to the window itself, which has no tip, and so clears the panel.
    moveOver(w.listing);
    QCOMPARE(w.frame.tip(), QString());
}

// An empty log, so Text10 is shown and can be hovered along with the labels.
void TestListings::untippedControlsLeaveThePanel() {
    ListingWindow w(QList<common::Comm>{});
    for (QWidget* untipped : std::initializer_list<QWidget*>{
             w.listing->Label1, w.listing->Label7, w.listing->Text10, w.listing->Label2}) {
        // The panel is set before each move, so any control that cleared it would leave it empty.
        w.frame.setTip(QStringLiteral("avant"));
        moveOver(untipped);
        QCOMPARE(w.frame.tip(), QStringLiteral("avant"));
    }
}

// Each kind's line format: the sort key first, then the other fields in parentheses, with spacing
// exact to the character.
void TestListings::order_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Par_Index") << int(testing::Index)
                               << QStringList{"1     (04 55 - Zoé)", "2     (01 22 - émile)",
                                              "3     (03 33 - Eric)", "4     (02 44 - ÉLODIE)"};
    // A space follows the name inside the parentheses, as written.
    QTest::newRow("Par_Num") << int(testing::Num)
                             << QStringList{"01 22   (émile )", "02 44   (ÉLODIE )",
                                            "03 33   (Eric )", "04 55   (Zoé )"};
    // Alphabetical whatever the accents and the capitals.
    QTest::newRow("Par_Noms") << int(testing::Noms)
                              << QStringList{"ÉLODIE   (02 44)", "émile   (01 22)",
                                             "Eric   (03 33)", "Zoé   (04 55)"};
    // Dates and hours sort as texts: the first of February before the second of January; one
    // day's calls by number.
    QTest::newRow("Par_Dates") << int(testing::Dates)
                               << QStringList{"01/02/00   (01 22  -  émile)",
                                              "01/02/00   (02 44  -  ÉLODIE)",
                                              "02/01/00   (04 55  -  Zoé)",
                                              "15/12/99   (03 33  -  Eric)"};
    // In the hours listing the duration sits in parentheses after a space, and the number and name
    // follow outside them.
    QTest::newRow("Par_Heures") << int(testing::Heures)
                                << QStringList{"07:45:00   ( 00:00:30)   03 33 - Eric",
                                               "09:15:00   ( 00:01:00)   04 55 - Zoé",
                                               "12:00:00   ( 00:10:00)   02 44 - ÉLODIE",
                                               "18:30:00   ( 00:02:00)   01 22 - émile"};
}

// Text8 counts the calls loaded, here 4.
void TestListings::order() {
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    ListingWindow w(testing::Four, kind);
    QCOMPARE(w.lines(), lines);
    QCOMPARE(w.listing->Text8->text(), QStringLiteral("4"));
}

// The default window lists by name, so its first line and its boxes are ÉLODIE's call, record 4.
void TestListings::loadSelectsFirstLine() {
    ListingWindow w;
    QCOMPARE(w.listing->List1->currentIndex().row(), 0);
    QVERIFY(w.listing->List1->selectionModel()->isRowSelected(0, {}));
    QCOMPARE(w.boxes(),
             QStringList({"4", "ÉLODIE", "02 44", "01/02/00", "12:00:00", "00:10:00", "Réduit"}));
    // With calls present the notice is hidden, while the count and the output file labels show.
    QVERIFY(w.listing->Text10->isHidden());
    for (QWidget* shown : std::initializer_list<QWidget*>{w.listing->Text8, w.listing->Label18,
                                                          w.listing->Label19, w.listing->Label20})
        QVERIFY(shown->isVisible());
    QVERIFY(w.listing->cmdImprimer->isEnabled());
    QVERIFY(w.prompter().messages.isEmpty());
}

// One row per kind, named after its Listings entry.
void TestListings::emptyLog_data() {
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < 5; ++kind)
        QTest::newRow(Listings[kind].name) << kind;
}

// The same empty state holds for every kind, help included.
void TestListings::emptyLog() {
    QFETCH(int, kind);
    ListingWindow w(QList<common::Comm>{}, kind);
    calllog::Listing& listing = *w.listing;
    QCOMPARE(listing.List1->model()->rowCount(), 0);
    QVERIFY(listing.Text10->isVisible());
    QCOMPARE(listing.Text10->text(), Notice);
    QCOMPARE(w.boxes(), NoBoxes);
    // Text8 is set to "0" even though it is hidden.
    QCOMPARE(listing.Text8->text(), QStringLiteral("0"));
    for (QWidget* hidden : std::initializer_list<QWidget*>{listing.Text8, listing.Label18,
                                                           listing.Label19, listing.Label20})
        QVERIFY(hidden->isHidden());
    QVERIFY(!listing.cmdImprimer->isEnabled());
    QVERIFY(listing.cmdFermer->isEnabled());
    QVERIFY(listing.cmdAide->isEnabled());
    QVERIFY(w.prompter().messages.isEmpty());
    // Help still works with an empty log.
    listing.cmdAide->click();
    QCOMPARE(w.frame.test.help->requests.size(), 1);
}

// Each tick flips the shared phase and shows the notice when the phase was on, in the date
// listing only; the others' notices stay.
void TestListings::dateNoticeBlinks() {
    ListingWindow w(QList<common::Comm>{}, testing::Dates);
    // The phase belongs to the frame, not to the window, so every listing on the frame sees the
    // same one.
    const ui::FlashPhase& phase = w.frame.flashPhase();
    QStringList seen;
    for (int tick = 0; tick < 4; ++tick) {
        // Each flash flips the phase; the notice shows only on ticks where the phase was on
        // before.
        const bool before = phase.isOn();
        w.listing->flash();
        QCOMPARE(phase.isOn(), !before);
        seen << w.listing->Text10->text();
    }
    // The phase starts off: tick 0 turns it on and leaves the text empty, tick 1 turns it off and
    // shows the notice, and so on.
    QCOMPARE(seen, QStringList({"", Notice, "", Notice}));

    // A listing of another kind gets no timer and keeps its notice steady.
    ListingWindow steady(QList<common::Comm>{}, testing::Noms);
    QVERIFY(!steady.listing->findChild<QTimer*>(QStringLiteral("TimerFlash")));
    QCOMPARE(steady.listing->Text10->text(), Notice);
}

void TestListings::oneRecord() {
    // A single record, with a key that is not 1, is both the first and the only line and is
    // selected on load.
    ListingWindow w({{9, "0102030405", "Dupont", "03/01/00", "14:05:09", "00:00:42", "Plein"}},
                    testing::Index);
    QCOMPARE(w.lines(), QStringList({"9     (0102030405 - Dupont)"}));
    QCOMPARE(w.listing->List1->currentIndex().row(), 0);
    QCOMPARE(w.boxes(), QStringList({"9", "Dupont", "0102030405", "03/01/00", "14:05:09",
                                     "00:00:42", "Plein"}));
    QCOMPARE(w.listing->Text8->text(), QStringLiteral("1"));
}

// Text8 is given six- and seven-digit counts directly, and must show each without cutting any
// digit.
void TestListings::largeCountsShownWhole() {
    ListingWindow w({{9, "0102030405", "Dupont", "03/01/00", "14:05:09", "00:00:42", "Plein"}},
                    testing::Index);
    for (const QString& count : {QStringLiteral("100000"), QStringLiteral("1000000")}) {
        w.listing->Text8->setText(count);
        QVERIFY2(testing::wholeTextShown(w.listing->Text8), qPrintable(count));
    }
}

void TestListings::nullFieldsAddNothing() {
    // Name, hour and tariff are null fields.
    ListingWindow w({{3, "01 22", {}, "01/02/00", {}, "00:02:00", {}}}, testing::Num);
    // A null name adds no text, leaving only the space before the closing parenthesis.
    QCOMPARE(w.lines(), QStringList({"01 22   ( )"}));
    QCOMPARE(w.boxes(), QStringList({"3", "", "01 22", "01/02/00", "", "00:02:00", ""}));
}

// Names equal but for their capitals come by number, then by index.
void TestListings::equalNamesByNumberThenIdx() {
    ListingWindow w({{5, "09", "DUPONT", "01/01/00", "10:00:00", "00:00:01", "Plein"},
                     {7, "08", "Dupont", "01/01/00", "10:00:00", "00:00:01", "Plein"},
                     {6, "08", "dupont", "01/01/00", "10:00:00", "00:00:01", "Plein"},
                     {8, "10", "Dupond", "01/01/00", "10:00:00", "00:00:01", "Plein"}});
    // Dupond sorts before every spelling of Dupont; of the three Dupont spellings, the two on 08
    // come before 09, and between those, record 6 comes before record 7.
    QCOMPARE(w.lines(),
             QStringList({"Dupond   (10)", "dupont   (08)", "Dupont   (08)", "DUPONT   (09)"}));
    QStringList indexes;
    for (int row = 0; row < 4; ++row) {
        w.select(row);
        indexes << w.listing->Text1->text();
    }
    // The index boxes give the records behind each line: 8, 6, 7, 5.
    QCOMPARE(indexes, QStringList({"8", "6", "7", "5"}));
}

void TestListings::mouseAndArrowsSelect() {
    ListingWindow w;
    // In the names order row 2 is Eric, record 3.
    clickLine(*w.listing, 2);
    QCOMPARE(w.listing->Text1->text(), QStringLiteral("3"));
    // Arrow keys move the selection and refill the boxes the same way a click does.
    QTest::keyClick(w.listing->List1, Qt::Key_Down);
    QCOMPARE(w.listing->List1->currentIndex().row(), 3);
    QCOMPARE(w.boxes(),
             QStringList({"1", "Zoé", "04 55", "02/01/00", "09:15:00", "00:01:00", "Plein"}));
    // Home goes back to row 0, ÉLODIE, record 4.
    QTest::keyClick(w.listing->List1, Qt::Key_Home);
    QCOMPARE(w.listing->Text1->text(), QStringLiteral("4"));
}

// Keys above what 16 bits hold, beside small ones: every line leads to its own record.
void TestListings::keysAboveShortNumbers() {
    QList<common::Comm> calls{{5, "05", "Cinq", "01/01/00", "10:00:00", "00:00:05", "Plein"}};
    // Ten keys from 40000 and one at 70000 lie above the 16-bit limits, beside a small key of 5.
    for (qint64 idx = 40000; idx < 40010; ++idx)
        calls << common::Comm{idx,        QString::number(idx), QStringLiteral("Appel %1").arg(idx),
                              "02/01/00", "11:00:00",           "00:00:01",
                              "Réduit"};
    calls << common::Comm{70000, "70000", "Dernier", "03/01/00", "12:00:00", "00:00:02", "Plein"};
    // The index listing sorts by key, and the calls are built in key order, so row i matches
    // calls.at(i).
    ListingWindow w(calls, testing::Index);
    QCOMPARE(w.lines().size(), calls.size());
    for (int row = 0; row < calls.size(); ++row) {
        w.select(row);
        QCOMPARE(w.listing->Text1->text(), QString::number(calls.at(row).Idx));
        QCOMPARE(w.listing->Text3->text(), calls.at(row).Num);
        // Each line must also start with its own key followed by the index format's five spaces.
        QVERIFY(w.lines().at(row).startsWith(w.listing->Text1->text() + QStringLiteral("     (")));
    }
}

void TestListings::twoListingsEachTheirOwn() {
    ListingWindow w(testing::Four, testing::Noms);
    // A second listing on the same frame, of another kind, open at the same time.
    calllog::Listing& dates = Listings[testing::Dates].open(w.frame);
    // The static select drives any listing, not only the window's own one.
    ListingWindow::select(*w.listing, 1);
    ListingWindow::select(dates, 3);
    QCOMPARE(w.listing->Text1->text(), QStringLiteral("2")); // émile
    // In the date listing row 3 is 15/12/99, record 3, and row 2 is 02/01/00, record 1.
    QCOMPARE(dates.Text1->text(), QStringLiteral("3"));      // 15/12/99
    // Moving the date listing's selection leaves the names listing's selection as it was.
    ListingWindow::select(dates, 2);
    QCOMPARE(dates.Text1->text(), QStringLiteral("1"));
    QCOMPARE(w.listing->Text1->text(), QStringLiteral("2"));
}

// A call stored after the load is not shown until the window is opened again.
void TestListings::laterCallShownOnlyAfterReopening() {
    ListingWindow w;
    w.select(2);
    // Stored while the window is open, with a name that would sort first.
    w.folder.store({{5, "00 11", "Aaron", "04/01/00", "08:00:00", "00:00:03", "Plein"}});
    QCOMPARE(w.lines().size(), 4);
    QCOMPARE(w.listing->Text8->text(), QStringLiteral("4"));

    // Shown again while open: brought forward as it is.
    QCOMPARE(&Listings[testing::Noms].open(w.frame), w.listing);
    QCOMPARE(Listings[testing::Noms].loads(w.frame), 1);
    QCOMPARE(w.lines().size(), 4);
    QCOMPARE(w.listing->List1->currentIndex().row(), 2);

    // After a close, opening loads anew: the count becomes 5 and Aaron sorts first.
    w.listing->cmdFermer->click();
    calllog::Listing& reopened = Listings[testing::Noms].open(w.frame);
    QCOMPARE(Listings[testing::Noms].loads(w.frame), 2);
    QCOMPARE(ListingWindow::linesOf(reopened).first(), QStringLiteral("Aaron   (00 11)"));
    QCOMPARE(reopened.Text8->text(), QStringLiteral("5"));
}

// The list keeps the text it loaded, but the boxes are read from the log at each selection.
void TestListings::correctedRecordKeepsItsLine() {
    ListingWindow w;
    // Changes record 2, émile's call, at row 1 in the names listing.
    w.folder.exec(QStringLiteral("UPDATE Comm SET Noms = ?, Num = ? WHERE Idx = 2"),
                  {QStringLiteral("Émilie Durand"), QStringLiteral("05 55")});
    QCOMPARE(w.lines().at(1), QStringLiteral("émile   (01 22)"));
    w.select(1);
    QCOMPARE(w.listing->Text2->text(), QStringLiteral("Émilie Durand"));
    QCOMPARE(w.listing->Text3->text(), QStringLiteral("05 55"));

    // A click on the line already selected reads it again.
    w.folder.exec(QStringLiteral("UPDATE Comm SET Noms = ? WHERE Idx = 2"),
                  {QStringLiteral("Émilie Dupré")});
    // Clicking the line already selected still reads the record again.
    clickLine(*w.listing, 1);
    QCOMPARE(w.listing->Text2->text(), QStringLiteral("Émilie Dupré"));
    QCOMPARE(w.lines().at(1), QStringLiteral("émile   (01 22)"));
}

// A line whose record is gone empties the boxes without a message; the list keeps all its lines.
void TestListings::deletedRecordEmptiesBoxes() {
    ListingWindow w;
    w.folder.exec(QStringLiteral("DELETE FROM Comm WHERE Idx = 2"));
    w.select(1);
    QCOMPARE(w.boxes(), NoBoxes);
    QVERIFY(w.prompter().messages.isEmpty());
    QCOMPARE(w.lines().size(), 4);
    // Other lines still lead to their records.
    w.select(2);
    QCOMPARE(w.listing->Text1->text(), QStringLiteral("3"));
}

// Escape closes every kind; Return closes all but the hours listing, whose Fermer button is not
// the default.
void TestListings::keys_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    for (int kind = 0; kind < 5; ++kind) {
        QTest::addRow("%s Escape", Listings[kind].name)
            << kind << "List1" << int(Qt::Key_Escape) << true;
        QTest::addRow("%s Enter", Listings[kind].name)
            << kind << "List1" << int(Qt::Key_Return) << (kind != testing::Heures);
    }
    // The keypad Enter, pressed in a detail box, closes as Return does.
    QTest::newRow("Par_Num keypad Enter")
        << int(testing::Num) << "Text2" << int(Qt::Key_Enter) << true;
    QTest::newRow("Par_Noms Escape on a box")
        << int(testing::Noms) << "Text4" << int(Qt::Key_Escape) << true;
    // A button with the focus takes Enter itself.
    QTest::newRow("Par_Noms Enter on Aide")
        << int(testing::Noms) << "cmdAide" << int(Qt::Key_Return) << false;
    QTest::newRow("Par_Heures Enter on Aide")
        << int(testing::Heures) << "cmdAide" << int(Qt::Key_Return) << false;
}

// The listing's toolbar button is set to 1 first, so a close can be seen to release it to 0.
void TestListings::keys() {
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(bool, closes);
    ListingWindow w(testing::Four, kind);
    const ui::ToolButton button = w.listing->design().button;
    w.frame.toolbar().setValue(button, 1);
    // The key goes to the named child, so focus is on that widget, not on the window.
    QTest::keyClick(w.listing->findChild<QWidget*>(target), Qt::Key(key));
    QCOMPARE(Listings[kind].isOpen(w.frame), !closes);
    QCOMPARE(w.frame.toolbar().value(button), closes ? 0 : 1);
    // Only Enter on Aide asks for help, once.
    QCOMPARE(w.frame.test.help->requests.size(), target == QLatin1String("cmdAide") ? 1 : 0);
}

// Each kind's toolbar button is taken as ToolButton(14 + kind), from 14 for kind 0 to 18 for kind
// 4.
void TestListings::closeReleasesButtonAndReopenReloads_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    for (int kind = 0; kind < 5; ++kind)
        QTest::newRow(Listings[kind].name) << kind << 14 + kind;
}

// Closing releases only the listing's own button; another raised button, Selections, keeps its
// value.
void TestListings::closeReleasesButtonAndReopenReloads() {
    QFETCH(int, kind);
    QFETCH(int, button);
    ListingWindow w(testing::Four, kind);
    const auto tool = ui::ToolButton(button);
    w.frame.toolbar().setValue(tool, 1);
    w.frame.toolbar().setValue(ui::ToolButton::Selections, 1);
    w.listing->cmdFermer->click();
    QCOMPARE(w.frame.toolbar().value(tool), 0);
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Selections), 1);
    QVERIFY(!Listings[kind].isOpen(w.frame));

    // The log changes while the window is closed, and the reopened window shows it: one record
    // fewer, three lines.
    w.folder.exec(QStringLiteral("DELETE FROM Comm WHERE Idx = 1"));
    calllog::Listing& reopened = Listings[kind].open(w.frame);
    QCOMPARE(Listings[kind].loads(w.frame), 2);
    QCOMPARE(ListingWindow::linesOf(reopened).size(), 3);
}

// Overwrites the log with 4096 bytes of 'x', so the database engine cannot open it.
void TestListings::unreadableLogToldOnce() {
    testing::ListingFolder folder(testing::Four);
    QFile file(folder.callLog());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString engineMessage;
    // Opens the log directly first to capture the engine's own error text, which the window's
    // message must contain.
    try {
        storage::Database::open(folder.callLog());
    } catch (const storage::EngineError& error) {
        engineMessage = error.message();
    }
    QVERIFY(!engineMessage.isEmpty());

    // A FakeFrame over the folder, so opening the listing is the first read of the broken log.
    testing::FakeFrame frame(folder.path());
    calllog::Listing& listing = Listings[testing::Noms].open(frame);
    const QList<testing::ShownMessage>& messages = frame.test.prompter->messages;
    // A single message for the whole opening, even though the load and the first selection both
    // need the log.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, QStringLiteral("Erreur de lecture !..."));
    QVERIFY(messages.first().text.contains(QDir::toNativeSeparators(folder.callLog())));
    QVERIFY(messages.first().text.contains(engineMessage));
    // The window still opens, in its empty state: the notice shows, print is disabled and the
    // boxes are empty.
    QVERIFY(Listings[testing::Noms].isOpen(frame));
    QVERIFY(listing.Text10->isVisible());
    QVERIFY(!listing.cmdImprimer->isEnabled());
    QCOMPARE(ListingWindow::boxesOf(listing), NoBoxes);
}

// Drops the table after the load, so reading fails only when a line is selected.
void TestListings::unreadableAtSelectionTold() {
    ListingWindow w;
    w.folder.exec(QStringLiteral("DROP TABLE Comm"));
    w.select(2);
    QCOMPARE(w.prompter().messages.size(), 1);
    QCOMPARE(w.prompter().messages.first().title, QStringLiteral("Erreur de lecture !..."));
    QVERIFY(
        w.prompter().messages.first().text.contains(QDir::toNativeSeparators(w.folder.callLog())));
    QCOMPARE(w.boxes(), NoBoxes);
    // The failed read leaves the loaded lines in place.
    QCOMPARE(w.lines().size(), 4);
}

// Reading the log and printing it show the busy cursor while they run, and never behind a
// message, which waits for the user.
void TestListings::busyCursorWhileReadingOrPrinting() {
    testing::ListingFolder folder(testing::Four);
    testing::FakeFrame frame(folder.path());
    QList<Qt::CursorShape> whileFilling;
    // Called for each child window the frame makes, before it fills, so the cursor is noted each
    // time the list model fills.
    frame.onMade = [&](ui::ChildWindow& child) {
        if (auto* listing = dynamic_cast<calllog::Listing*>(&child))
            testing::noteCursorOnFill(listing->List1->model(), whileFilling);
    };
    QList<Qt::CursorShape> underMessages;
    // Notes the cursor shown at the moment each message appears.
    testing::noteCursorUnderMessages(*frame.test.prompter, underMessages);

    calllog::Listing& listing = Listings[testing::Noms].open(frame);
    // One fill, under the wait cursor, and the arrow back once opening is done.
    QCOMPARE(whileFilling, QList<Qt::CursorShape>{Qt::WaitCursor});
    QCOMPARE(testing::shownCursor(), Qt::ArrowCursor);

    // A failed print, then a failed reading: each told with the usual cursor.
    QVERIFY(QFile::remove(storage::templatePath(folder.path(), QStringLiteral("EtatNom.rpt"))));
    listing.cmdImprimer->click();
    QCOMPARE(frame.test.prompter->messages.size(), 1);
    // With the table gone, opening the date listing fails to read and shows the second message.
    folder.exec(QStringLiteral("DROP TABLE Comm"));
    Listings[testing::Dates].open(frame);
    QCOMPARE(frame.test.prompter->messages.size(), 2);
    // Both messages appeared under the arrow cursor, not the wait cursor.
    QCOMPARE(underMessages, QList<Qt::CursorShape>(2, Qt::ArrowCursor));
    QCOMPARE(testing::shownCursor(), Qt::ArrowCursor);
}

QTEST_MAIN(TestListings)
#include "tst_listings.moc"
