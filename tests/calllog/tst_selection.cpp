/*
 * Tests the calllog::Selection window by opening it over a temporary call log and driving it with
 * clicks, key presses, list selections and scripted prompt answers. Each test then checks widget
 * text and geometry, the enabled-button string, the rows stored in the log and the messages shown.
 * Window bundles the log folder, the fake frame and the opened window, and its helpers read the
 * seven boxes, the list lines and the button states. engineErrorFor and runSql change the database
 * behind the open window. The layout rows share one Window kept in laidOut_, which cleanupTestCase
 * releases; every other test builds its own.
 */
#include "support/BusyWatch.h"
#include "support/CountShown.h"
#include "support/FakeFrame.h"
#include "support/FileSizeLimit.h"
#include "support/LockWait.h"
#include "support/LogFolder.h"
#include "support/ProgramFolder.h"

#include "calllog/GroupReport.h"
#include "calllog/Selection.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "ui/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <memory>

using calllog::Selection;
using common::Comm;
using testing::call;

namespace {

// Text expected when navigation reaches a record with a missing field; Window::shown counts it.
const QString Incomplete = QStringLiteral("Enregistrement incomplet dans cette Base de Données.");
// Browse, Edit and Empty are compared with Window::enabled(), one character per command button in
// commandButtons() order, '1' meaning enabled. Browse follows loading, saving and cancelling, Edit
// holds while a correction is pending, and Empty holds when no call can be read.
const QString Browse = QStringLiteral("10101111111111111");
const QString Edit = QStringLiteral("01010000000000000");
const QString Empty = QStringLiteral("00000000000000011");
// Caption Label8 must show in the edit state, as checked by the states rows.
const QString Modification = QStringLiteral("Modification du Numéro et du Nom");

// Numbers B, A, A with indexes 3, 7 and 5: listed as A/5, A/7, B/3.
const QList<Comm> Three{call(3, QStringLiteral("02 22"), QStringLiteral("Bernard")),
                        call(7, QStringLiteral("01 11"), QStringLiteral("Martin")),
                        call(5, QStringLiteral("01 11"), QStringLiteral("Dupont"))};

// Orders a call's fields the way Window::boxes() reads Text1 to Text7, so comparing boxes() with
// fieldsOf(Three[i]) checks that the window shows that call; Idx goes through QString::number, so
// Idx 5 gives "5".
QStringList fieldsOf(const Comm& c) {
    return {QString::number(c.Idx), c.Num, c.Noms, c.Dates, c.Heures, c.Durees, c.Tarifs};
}

// A selection window opened over its own call log.
struct Window {
    // Members are built in declaration order: folder writes the calls, frame opens over
    // folder.path(), and only then is the Selection opened and kept in sel.
    explicit Window(const QList<Comm>& calls = Three)
        : folder(calls)
        , frame(folder.path())
        , sel(&frame.open<Selection>()) {
        // Marks the Selections toolbar button as pressed, so the close tests can check that it
        // drops back to 0.
        frame.toolbar().setValue(ui::ToolButton::Selections, 1);
    }

    // Tests queue answers and inputAnswers here before the click that asks, and read messages and
    // inputPrompts afterwards.
    testing::ScriptedPrompter& prompter() { return *frame.test.prompter; }
    // QAbstractButton::click does nothing on a disabled button, so a click alone never proves a
    // button was enabled.
    void click(QPushButton* button) { button->click(); }
    // Returns the texts in the order index, number, name, date, time, duration, tariff, matching
    // fieldsOf.
    QStringList boxes() const {
        QStringList texts;
        for (const QLineEdit* box :
             {sel->Text1, sel->Text2, sel->Text3, sel->Text4, sel->Text5, sel->Text6, sel->Text7})
            texts << box->text();
        return texts;
    }
    // Reads column 0 of every model row, top to bottom, which is the order the user sees.
    QStringList lines() const {
        QStringList texts;
        const QAbstractItemModel* model = sel->List1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    // Moves the list's current index as a user choosing a line would; the tests show this loads
    // that line's call into the boxes without moving the navigation position.
    void selectLine(int row) { sel->List1->setCurrentIndex(sel->List1->model()->index(row, 0)); }
    // Builds the string compared with Browse, Edit and Empty.
    QString enabled() const {
        QString states;
        for (const QPushButton* command : sel->commandButtons())
            states += command->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }
    // True outside the edit state, where both the number and the name box are read-only.
    bool locked() const { return sel->Text2->isReadOnly() && sel->Text3->isReadOnly(); }
    // Counts every message shown so far whose text matches exactly, so repeated messages add up.
    int shown(const QString& text) const {
        int count = 0;
        for (const testing::ShownMessage& message : frame.test.prompter->messages)
            count += message.text == text;
        return count;
    }
    // The window as it stands now: reopened by "Mise à Jour" or closed.
    Selection* current() { return frame.opened<Selection>(); }

    // Temporary call log; stored() reads its rows back and add() inserts a call behind the open
    // window.
    testing::LogFolder folder;
    testing::FakeFrame frame;
    // Must be reassigned from current() after "Mise à Jour", since the reload reopens the window.
    Selection* sel;
};

// The engine's own text for a name stored into the call log.
QString engineErrorFor(const QString& file, const QString& name) {
    // Writes the name into the first row of table Comm through the storage layer and returns the
    // engine's error text, or an empty string when the write is accepted and the row changes.
    auto database = storage::Database::open(file);
    storage::Recordset table = database->openTable(QStringLiteral("Comm"));
    try {
        // The row written is the first in the recordset's own order.
        table.moveFirst();
        table.edit();
        table.setField(QStringLiteral("Noms"), name);
        table.update();
    } catch (const storage::EngineError& error) {
        return error.message();
    }
    return {};
}

// Opens the log with sqlite3 directly, bypassing the storage layer, so rows can be deleted or
// tables dropped while the window still holds its list.
void runSql(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// Each private slot is one test function; a slot ending in _data supplies the rows its namesake
// runs once per row.
class SelectionWindow : public QObject {
    Q_OBJECT

private slots:
    // Releases the window shared by the layout rows after every test has run.
    void cleanupTestCase() { laidOut_.reset(); }
    void layout_data();
    void layout();
    void loadListsByNumberThenIndex();
    void fieldsWithoutValue();
    void emptyLog();
    void unreadableLog();
    void states_data();
    void states();
    void deletionQuestionState();
    void escapeClosesOutsideEditOnly();
    void navigationStaysAtEnds_data();
    void navigationStaysAtEnds();
    void lastThenPrevious();
    void lineThenNextFollowsNavigation();
    void incompleteRecordByNavigationOnly();
    void correctionReachesTheCallShown();
    void lineSelectedWhileEditingIsNotSaved();
    void keyGoesIntoTheBox();
    void saveStoresAndKeepsLine();
    void refusedSaveBringsStoredValuesBack();
    void cancelBringsStoredValuesBack();
    void deleteAnswered_data();
    void deleteAnswered();
    void deleteEveryCall();
    void refusedDeletionIsTold();
    void largeCountsShownWhole();
    void lineOfADeletedCallEmptiesBoxes();
    void unreadableLineOpensEmpty();
    void indexesAboveSixteenBits();
    void search_data();
    void search();
    void searchFindsNothing();
    void busyCursorWhileReadingOrSearching();
    void lockWaitShowsTheBusyCursor_data();
    void lockWaitShowsTheBusyCursor();
    void searchShowsNavigationCallAgain();
    void reloadAfterSearch();
    void closeReleasesButtonAndReloads();
    void showAgainKeepsEditState();
    void groupButtonsOpenReports();
    void tipsAndHelp();

private:
    std::unique_ptr<Window> laidOut_; // one window for every row of the layout
};

// One row per control: its object name, the text it must show and its rectangle in twips. A zero
// width means only the top-left corner is checked, which is used for labels. pos() and geometry()
// are in parent coordinates, so the navigation buttons and SSPanel1 carry small offsets inside the
// widget that holds them.
void SelectionWindow::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips"); // left, top, width, height; no size for labels

    // Object names are Latin-1, while the captions are UTF-8 because of their accented letters.
    const auto row = [](const char* name, const char* text, QRect twips) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << twips;
    };
    row("Label8", "Modification ......", QRect(150, 75, 3540, 240));
    row("Label1", "Index", QRect(150, 225, 0, 0));
    // "5" because the first list line, loaded in number then index order, is the Idx 5 call.
    row("Text1", "5", QRect(675, 150, 690, 285));
    row("Label3", "Numéro", QRect(75, 675, 0, 0));
    row("Text2", "01 11", QRect(675, 600, 2565, 285));
    row("Label4", "Nom", QRect(225, 1125, 0, 0));
    row("Text3", "Dupont", QRect(675, 1050, 2565, 285));
    row("Label2", "Date", QRect(225, 1650, 0, 0));
    row("Text4", "03/01/00", QRect(675, 1650, 2190, 285));
    row("Label5", "Heure", QRect(150, 2175, 0, 0));
    row("Text5", "14:05:09", QRect(675, 2175, 2190, 285));
    row("Label6", "Durée", QRect(150, 2700, 0, 0));
    row("Text6", "00:01:30", QRect(675, 2700, 2190, 285));
    row("Label7", "Tarif", QRect(225, 3225, 0, 0));
    row("Text7", "Plein", QRect(675, 3225, 2190, 285));
    row("cmdModifier", "&Modifier l'enregistrement", QRect(3375, 450, 1305, 465));
    row("cmdEnregistrer", "&Enregistrer la modification", QRect(3375, 1050, 1305, 465));
    row("cmdSupprimer", "Su&pprimer l'enregistrement", QRect(3375, 1650, 1305, 465));
    row("cmdAnnuler", "&Annuler la modification", QRect(3375, 2250, 1305, 465));
    row("cmdMAJ", "Mise à &Jour", QRect(3375, 2850, 1305, 465));
    row("Label13", "Liste des Numéros et Noms appelés", QRect(5100, 75, 3240, 240));
    // A list view matches none of the casts in layout(), so its expected text stays empty.
    row("List1", "", QRect(4725, 375, 3750, 3150));
    // The text is checked even though the label is hidden whenever the log has calls.
    row("Text10", "La base de données est vide", QRect(5250, 1725, 2640, 315));
    row("Text8", "3", QRect(4950, 3600, 540, 285));
    row("Label20", "enregistrements", QRect(5550, 3675, 0, 0));
    // Empty until a search fills in the found count.
    row("Text9", "", QRect(7125, 3600, 540, 285));
    row("Label21", "trouvés", QRect(7800, 3675, 0, 0));
    row("Frame1", " Boutons de navigation ", QRect(75, 4125, 4140, 1440));
    row("BtnPremier", "  <<   Premier", QRect(75, 225, 915, 450));
    row("BtnPrecedent", "< Précédent", QRect(975, 225, 915, 450));
    row("BtnSuivant", "   >     Suivant", QRect(2250, 225, 915, 450));
    row("BtnDernier", "  >>    Dernier", QRect(3150, 225, 915, 450));
    row("SSPanel1",
        "Seuls les boutons de navigation peuvent permettre une modification ou une suppression "
        "effective et réelle.",
        QRect(75, 750, 3990, 660));
    row("cmdNoms", "Rechercher par &Nom", QRect(4500, 4050, 1890, 315));
    row("cmdNum", "Rechercher par Numér&o", QRect(4500, 4425, 1890, 315));
    row("cmdDates", "Rechercher par D&ate", QRect(4500, 4800, 1890, 315));
    row("cmdGroupe_Noms", "Groupe de No&ms", QRect(6525, 4050, 1890, 315));
    row("cmdGroupe_Num", "Groupe de Numér&os", QRect(6525, 4425, 1890, 315));
    row("cmdGroupe_Dates", "Groupe de &Dates", QRect(6525, 4800, 1890, 315));
    row("cmdFermer", "&Fermer", QRect(4500, 5175, 1905, 315));
    row("cmdAide", "&Aide", QRect(6525, 5175, 1890, 315));
}

// The shared window is built on the first row only, and later rows look their control up by object
// name in that same window. Controls of other types leave shown empty. Rectangles go through
// ui::twipsRect, so the expected pixels follow whatever scale it applies.
void SelectionWindow::layout() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    if (!laidOut_)
        laidOut_ = std::make_unique<Window>();
    QWidget* control = laidOut_->sel->findChild<QWidget*>(name);
    QVERIFY(control);
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text();
    else if (auto* box = qobject_cast<QLineEdit*>(control))
        shown = box->text();
    else if (auto* button = qobject_cast<QPushButton*>(control))
        shown = button->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        shown = frame->title();
    QCOMPARE(shown, text);
    if (twips.width() == 0)
        QCOMPARE(control->pos(), ui::twipsRect(twips.x(), twips.y(), 0, 0).topLeft());
    else
        QCOMPARE(control->geometry(),
                 ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

// The list is sorted by number, then by index: "01 11" with Idx 5 comes before Idx 7, and "02 22"
// with Idx 3 comes last. Each line is the number, three spaces, "( Idx=n) --> " and the name. Row
// 0 is current and the boxes show Three[2]. The found count stays hidden until a search runs.
void SelectionWindow::loadListsByNumberThenIndex() {
    Window w;
    QCOMPARE(w.sel->windowTitle(), QStringLiteral("Gestion des Sélections"));
    QCOMPARE(w.lines(), QStringList({QStringLiteral("01 11   ( Idx=5) --> Dupont"),
                                     QStringLiteral("01 11   ( Idx=7) --> Martin"),
                                     QStringLiteral("02 22   ( Idx=3) --> Bernard")}));
    QCOMPARE(w.sel->NbLignes(), 3);
    QCOMPARE(w.sel->IdxLigne(2), 3);
    QCOMPARE(w.sel->List1->currentIndex().row(), 0);
    QCOMPARE(w.boxes(), fieldsOf(Three[2]));
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("3"));
    QVERIFY(w.sel->Text10->isHidden());
    QVERIFY(w.sel->Text9->isHidden());
    QVERIFY(w.sel->Label21->isHidden());
    QVERIFY(w.sel->Label8->isHidden());
    QCOMPARE(w.enabled(), Browse);
    QVERIFY(w.locked());
    QVERIFY(w.prompter().messages.isEmpty());
    // The ruler: the list scrolls sideways up to the width of the 45 characters.
    const QFontMetrics metrics(w.sel->font());
    // The horizontal extent equals the width of a fixed 45-character ruler string, not the width
    // of the longest line.
    QCOMPARE(w.sel->List1->sizeHintForColumn(0),
             metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789098765"
                                                      "4321")));
}

// An empty number leaves the line starting with its three spaces, and an empty name leaves it
// ending with "--> ".
void SelectionWindow::fieldsWithoutValue() {
    Window w({call(1, QString(), QStringLiteral("Sans numéro")),
              call(2, QStringLiteral("03 33"), QString())});
    QCOMPARE(w.lines(), QStringList({QStringLiteral("   ( Idx=1) --> Sans numéro"),
                                     QStringLiteral("03 33   ( Idx=2) --> ")}));
    QCOMPARE(w.sel->Text2->text(), QString());
    w.selectLine(1);
    QCOMPARE(w.sel->Text2->text(), QStringLiteral("03 33"));
    QCOMPARE(w.sel->Text3->text(), QString());
    // A line shows without a word; the navigation reports the empty box.
    QVERIFY(w.prompter().messages.isEmpty());
}

// With no calls, the empty-log notice shows, all seven boxes are empty, the count reads "0" and
// the state is Empty, all without a message.
void SelectionWindow::emptyLog() {
    Window w(QList<Comm>{});
    QVERIFY(!w.sel->Text10->isHidden());
    QCOMPARE(w.lines(), QStringList());
    QCOMPARE(w.boxes(), QStringList(7, QString()));
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("0"));
    QVERIFY(w.sel->Text9->isHidden());
    QVERIFY(w.sel->Label21->isHidden());
    QCOMPARE(w.enabled(), Empty);
    QVERIFY(w.prompter().messages.isEmpty());
}

// Builds its own folder because the log is replaced with 4096 'x' bytes before the window opens.
// Exactly one message is expected, naming the log in native separators and containing CRLF. The
// window still opens in the empty state, with Modifier disabled and Fermer usable.
void SelectionWindow::unreadableLog() {
    testing::LogFolder folder;
    QFile::remove(folder.callLog());
    QFile garbage(folder.callLog());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    testing::FakeFrame frame(folder.path());
    Selection& sel = frame.open<Selection>();
    QCOMPARE(frame.test.prompter->messages.size(), 1);
    const testing::ShownMessage& message = frame.test.prompter->messages.first();
    QVERIFY(message.text.contains(QDir::toNativeSeparators(folder.callLog())));
    QVERIFY(message.text.contains(u"\r\n"));
    QCOMPARE(message.title, QStringLiteral("Erreur de lecture !..."));
    QVERIFY(!sel.Text10->isHidden());
    QCOMPARE(sel.Text8->text(), QStringLiteral("0"));
    QVERIFY(!sel.cmdModifier->isEnabled());
    QVERIFY(sel.cmdFermer->isEnabled());
}

void SelectionWindow::states_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("caption"); // Label8, shown when not empty

    QTest::newRow("load") << "" << Browse << "";
    QTest::newRow("modify") << "Modifier" << Edit << Modification;
    QTest::newRow("save") << "Modifier Enregistrer" << Browse << "";
    QTest::newRow("cancel") << "Modifier Annuler" << Browse << "";
    QTest::newRow("letter in the name box") << "key3" << Edit << Modification;
    QTest::newRow("Delete released in the number box") << "del2" << Edit << Modification;
    QTest::newRow("typing in the edit state") << "Modifier key3 key2" << Edit << Modification;
    QTest::newRow("line in the edit state") << "Modifier line2" << Edit << Modification;
    // No is queued before Supprimer so that the question gets it; nothing is deleted and the
    // window returns to Browse.
    QTest::newRow("delete, No") << "No Supprimer" << Browse << "";
    QTest::newRow("navigation") << "Dernier Premier" << Browse << "";
}

// In the edit state the boxes unlock, Label8 shows its caption and the index label and box are
// hidden. Focus moves to the number box unless the edit began from a key press, where it stays in
// the box that was typed in.
void SelectionWindow::states() {
    QFETCH(QString, actions);
    QFETCH(QString, enabled);
    QFETCH(QString, caption);
    Window w;
    for (const QString& action : actions.split(u' ', Qt::SkipEmptyParts)) {
        if (action == QLatin1String("key3"))
            QTest::keyClick(w.sel->Text3, 'x');
        else if (action == QLatin1String("key2"))
            QTest::keyClick(w.sel->Text2, '9');
        else if (action == QLatin1String("del2"))
            QTest::keyClick(w.sel->Text2, Qt::Key_Delete);
        else if (action == QLatin1String("line2"))
            w.selectLine(2);
        else if (action == QLatin1String("No"))
            w.prompter().answers << platform::AnswerNo;
        else if (auto* button = w.sel->findChild<QPushButton*>(QStringLiteral("cmd") + action))
            button->click();
        else
            w.sel->findChild<QPushButton*>(QStringLiteral("Btn") + action)->click();
    }
    QCOMPARE(w.enabled(), enabled);
    const bool editing = enabled == Edit;
    QCOMPARE(w.locked(), !editing);
    QCOMPARE(w.sel->Label8->isHidden(), caption.isEmpty());
    if (!caption.isEmpty())
        QCOMPARE(w.sel->Label8->text(), caption);
    QCOMPARE(w.sel->Label1->isHidden(), editing);
    QCOMPARE(w.sel->Text1->isHidden(), editing);
    if (editing && !actions.contains(u"key"))
        QCOMPARE(w.sel->focusWidget(), w.sel->Text2);
}

// onMessage runs while the question is up, so it captures the window as the user sees it behind
// the question: the deletion caption, the index hidden and the buttons still in the Browse state.
void SelectionWindow::deletionQuestionState() {
    Window w;
    w.prompter().answers << platform::AnswerNo;
    QString caption;
    bool indexHidden = false;
    QString enabledBehind;
    w.prompter().onMessage = [&](const testing::ShownMessage&) {
        caption = w.sel->Label8->isVisible() ? w.sel->Label8->text() : QString();
        indexHidden = w.sel->Label1->isHidden() && w.sel->Text1->isHidden();
        enabledBehind = w.enabled();
    };
    w.click(w.sel->cmdSupprimer);
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage question = w.prompter().messages.first();
    QCOMPARE(question.text, QStringLiteral("Voulez vous supprimer l'enregistrement courant"));
    QCOMPARE(question.title, QStringLiteral("Attention"));
    QCOMPARE(question.buttons, platform::Buttons::YesNo);
    QCOMPARE(question.icon, platform::Icon::Question);
    QCOMPARE(caption, QStringLiteral("Suppression d'enregistrement"));
    QVERIFY(indexHidden);
    QCOMPARE(enabledBehind, Browse);
    // No: nothing deleted, the index back.
    QCOMPARE(w.folder.stored().size(), 3);
    QVERIFY(w.sel->Label8->isHidden());
    QVERIFY(!w.sel->Text1->isHidden());
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("3"));
}

// In the edit state Escape in a box leaves the window open. After Annuler, the same key closes it
// and releases the toolbar button.
void SelectionWindow::escapeClosesOutsideEditOnly() {
    Window w;
    w.click(w.sel->cmdModifier);
    QTest::keyClick(w.sel->Text2, Qt::Key_Escape);
    QVERIFY(w.frame.isOpen<Selection>());
    w.click(w.sel->cmdAnnuler);
    QTest::keyClick(w.sel->Text2, Qt::Key_Escape);
    QVERIFY(!w.frame.isOpen<Selection>());
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Selections), 0);
}

// Navigation runs over Idx 5, 7, 3, the list's order. Previous on the first stays on 5, Next on
// the last stays on 3, and Premier after Dernier returns to 5.
void SelectionWindow::navigationStaysAtEnds_data() {
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<qint64>("shown");
    QTest::newRow("previous on the first") << QStringList{"BtnPrecedent"} << qint64(5);
    QTest::newRow("next on the last") << QStringList{"BtnDernier", "BtnSuivant"} << qint64(3);
    QTest::newRow("first after the last") << QStringList{"BtnDernier", "BtnPremier"} << qint64(5);
}

// Staying at an end is silent: no message is expected.
void SelectionWindow::navigationStaysAtEnds() {
    QFETCH(QStringList, buttons);
    QFETCH(qint64, shown);
    Window w;
    for (const QString& name : buttons)
        w.sel->findChild<QPushButton*>(name)->click();
    QCOMPARE(w.sel->Text1->text(), QString::number(shown));
    QVERIFY(w.prompter().messages.isEmpty());
}

// Dernier shows Idx 3 (Three[0]), and Precedent then steps back to Idx 7 (Three[1]).
void SelectionWindow::lastThenPrevious() {
    Window w;
    w.click(w.sel->BtnDernier);
    QCOMPARE(w.boxes(), fieldsOf(Three[0]));
    w.click(w.sel->BtnPrecedent);
    QCOMPARE(w.boxes(), fieldsOf(Three[1]));
}

void SelectionWindow::lineThenNextFollowsNavigation() {
    Window w;
    w.selectLine(2);
    QCOMPARE(w.boxes(), fieldsOf(Three[0]));
    w.click(w.sel->BtnSuivant);
    // The second call of the navigation set, not the line after line 2.
    QCOMPARE(w.boxes(), fieldsOf(Three[1]));
}

void SelectionWindow::incompleteRecordByNavigationOnly() {
    Window w({call(1, QStringLiteral("01"), QStringLiteral("Avec")),
              call(2, QStringLiteral("02"), QStringLiteral("Sans tarif"),
                   QStringLiteral("04/01/00"), QString())});
    w.selectLine(1);
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("Sans tarif"));
    QCOMPARE(w.sel->Text7->text(), QString());
    QVERIFY(w.prompter().messages.isEmpty());

    w.selectLine(0);
    w.click(w.sel->BtnSuivant);
    QCOMPARE(w.shown(Incomplete), 1);
    const testing::ShownMessage message = w.prompter().messages.last();
    QCOMPARE(message.title, QStringLiteral("Erreur de Lecture..."));
    QCOMPARE(message.icon, platform::Icon::Exclamation);
    // The box of the missing field is empty, not left with the field of the call shown before.
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("Sans tarif"));
    QCOMPARE(w.sel->Text4->text(), QStringLiteral("04/01/00"));
    QCOMPARE(w.sel->Text7->text(), QString());
    QCOMPARE(w.enabled(), Browse);
}

void SelectionWindow::correctionReachesTheCallShown() {
    Window w;
    // A line shows another call than the navigation set's first; the correction and the
    // deletion show the call they reach before anything is typed or asked.
    w.selectLine(2);
    w.click(w.sel->cmdModifier);
    QCOMPARE(w.boxes(), fieldsOf(Three[2]));
    w.sel->Text3->setText(QStringLiteral("Durand"));
    w.click(w.sel->cmdEnregistrer);
    QCOMPARE(w.folder.stored().at(1).Noms, QStringLiteral("Durand")); // Idx 5
    QCOMPARE(w.folder.stored().at(0).Noms, QStringLiteral("Bernard"));

    w.selectLine(1);
    QCOMPARE(w.sel->Text1->text(), QStringLiteral("7"));
    QStringList asked;
    w.prompter().answers << platform::AnswerNo;
    w.prompter().onMessage = [&](const testing::ShownMessage&) {
        asked = w.boxes();
    };
    // No answer is queued except the No above; asked records the boxes at question time, which
    // show Idx 5 with the saved name rather than the selected Idx 7.
    w.click(w.sel->cmdSupprimer);
    QCOMPARE(asked.at(0), QStringLiteral("5"));
    QCOMPARE(asked.at(2), QStringLiteral("Durand"));

    // A key in a box does the same, and goes into the box it was typed in.
    w.selectLine(2);
    // The key restores Idx 5, and the typed letter replaces the name instead of adding to it,
    // because arriving in a box selects its whole text.
    QTest::keyClick(w.sel->Text3, 'Z');
    QCOMPARE(w.sel->Text1->text(), QStringLiteral("5"));
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("Z"));
    QCOMPARE(w.sel->Text2->text(), QStringLiteral("01 11"));
}

// A line chosen during a correction shows Idx 3 in the boxes, but Enregistrer writes nothing. One
// message titled "Attention" is shown, Idx 5 keeps its stored values, and the boxes go back to Idx
// 5 in the Browse state.
void SelectionWindow::lineSelectedWhileEditingIsNotSaved() {
    Window w;
    w.click(w.sel->cmdModifier);
    w.selectLine(2);
    QCOMPARE(w.boxes(), fieldsOf(Three[0]));
    w.click(w.sel->cmdEnregistrer);
    QCOMPARE(w.prompter().messages.size(), 1);
    QCOMPARE(w.prompter().messages.first().title, QStringLiteral("Attention"));
    QCOMPARE(w.folder.stored().at(1).Num, QStringLiteral("01 11"));
    QCOMPARE(w.folder.stored().at(1).Noms, QStringLiteral("Dupont"));
    QCOMPARE(w.boxes(), fieldsOf(Three[2]));
    QCOMPARE(w.enabled(), Browse);
    QVERIFY(w.locked());
}

// Typing in the name box outside the edit state starts a correction and keeps the typed text and
// the focus there. The number box keeps the call's value.
void SelectionWindow::keyGoesIntoTheBox() {
    Window w;
    QTest::keyClicks(w.sel->Text3, QStringLiteral("Zoe"));
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("Zoe"));
    QCOMPARE(w.sel->focusWidget(), w.sel->Text3);
    QCOMPARE(w.sel->Text2->text(), QStringLiteral("01 11"));
    QCOMPARE(w.enabled(), Edit);
    // The Delete key released in the number box leaves its text, whole, selected.
    Window other;
    QTest::keyClick(other.sel->Text2, Qt::Key_Delete);
    QCOMPARE(other.sel->Text2->text(), QStringLiteral("01 11"));
    QCOMPARE(other.sel->Text2->selectedText(), QStringLiteral("01 11"));
    // Arriving in a box selects its whole text.
    other.sel->Text3->deselect();
    QFocusEvent arriving(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(other.sel->Text3, &arriving);
    QCOMPARE(other.sel->Text3->selectedText(), QStringLiteral("Dupont"));
}

// The save writes the number and the name of Idx 5 and keeps the old list line. Only "Mise à Jour"
// reloads, counted as the second load; the window is fetched again, and "09 99" now sorts last.
void SelectionWindow::saveStoresAndKeepsLine() {
    Window w;
    w.click(w.sel->cmdModifier);
    w.sel->Text2->setText(QStringLiteral("09 99"));
    w.sel->Text3->setText(QStringLiteral("Zoé"));
    w.click(w.sel->cmdEnregistrer);
    QVERIFY(w.locked());
    QCOMPARE(w.enabled(), Browse);
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("Zoé"));
    QCOMPARE(w.folder.stored().at(1).Num, QStringLiteral("09 99"));
    QCOMPARE(w.folder.stored().at(1).Noms, QStringLiteral("Zoé"));
    QCOMPARE(w.lines().first(), QStringLiteral("01 11   ( Idx=5) --> Dupont"));
    QVERIFY(w.prompter().messages.isEmpty());
    // The reload lists it at its place in number order.
    w.click(w.sel->cmdMAJ);
    QCOMPARE(w.frame.loads<Selection>(), 2);
    w.sel = w.current();
    QCOMPARE(w.lines().last(), QStringLiteral("09 99   ( Idx=5) --> Zoé"));
}

// The name of 31 characters is tried directly on the engine first, and the test needs that attempt
// to fail, so its error text is known. The window must show exactly that text with no icon and an
// OK button. Both boxes go back to the stored Idx 5 values, and the changed number is not stored
// either.
void SelectionWindow::refusedSaveBringsStoredValuesBack() {
    Window w;
    const QString tooLong(31, QLatin1Char('n'));
    const QString engineText = engineErrorFor(w.folder.callLog(), tooLong);
    QVERIFY(!engineText.isEmpty());
    w.click(w.sel->cmdModifier);
    w.sel->Text2->setText(QStringLiteral("04 44"));
    w.sel->Text3->setText(tooLong);
    w.click(w.sel->cmdEnregistrer);
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage message = w.prompter().messages.first();
    QCOMPARE(message.text, engineText);
    QCOMPARE(message.title, QStringLiteral("Calvora"));
    QCOMPARE(message.icon, platform::Icon::None);
    QCOMPARE(message.buttons, platform::Buttons::Ok);
    QCOMPARE(w.boxes(), fieldsOf(Three[2]));
    QCOMPARE(w.enabled(), Browse);
    QVERIFY(w.locked());
    QCOMPARE(w.folder.stored().at(1).Num, QStringLiteral("01 11"));
}

// Annuler drops both typed values, restores the stored Idx 5 call and leaves the log as it was.
void SelectionWindow::cancelBringsStoredValuesBack() {
    Window w;
    w.click(w.sel->cmdModifier);
    w.sel->Text2->setText(QStringLiteral("04 44"));
    w.sel->Text3->setText(QStringLiteral("Autre"));
    w.click(w.sel->cmdAnnuler);
    QCOMPARE(w.boxes(), fieldsOf(Three[2]));
    QVERIFY(w.locked());
    QCOMPARE(w.folder.stored().at(1).Noms, QStringLiteral("Dupont"));
}

// With no answer queued, the question lets the deletion go ahead. Deleting the last call (Idx 3)
// shows the one before it, Idx 7; deleting the first (Idx 5) shows the one after it, also Idx 7.
void SelectionWindow::deleteAnswered_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<qint64>("deleted");
    QTest::addColumn<qint64>("shown");
    QTest::newRow("after BtnDernier") << "BtnDernier" << qint64(3) << qint64(7);
    QTest::newRow("on the first") << "BtnPremier" << qint64(5) << qint64(7);
}

// Two rows remain and none carries the deleted index. The count reads "2", the caption is hidden
// and the index shows again.
void SelectionWindow::deleteAnswered() {
    QFETCH(QString, before);
    QFETCH(qint64, deleted);
    QFETCH(qint64, shown);
    Window w;
    w.sel->findChild<QPushButton*>(before)->click();
    w.click(w.sel->cmdSupprimer);
    QCOMPARE(w.folder.stored().size(), 2);
    for (const Comm& left : w.folder.stored())
        QVERIFY(left.Idx != deleted);
    QCOMPARE(w.sel->Text1->text(), QString::number(shown));
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("2"));
    QVERIFY(w.sel->Label8->isHidden());
    QVERIFY(!w.sel->Text1->isHidden());
    QCOMPARE(w.enabled(), Browse);
    // The deleted call's line stays until the reload.
    QCOMPARE(w.lines().size(), 3);
}

// Three deletions in a row remove every call, since each one leaves the window on a remaining
// call. Afterwards neither Modifier nor a key press starts the edit state.
void SelectionWindow::deleteEveryCall() {
    Window w;
    for (int i = 0; i < 3; ++i)
        w.click(w.sel->cmdSupprimer);
    QVERIFY(w.folder.stored().isEmpty());
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("0"));
    w.click(w.sel->cmdModifier);
    QCOMPARE(w.enabled(), Browse);
    QVERIFY(w.locked());
    QTest::keyClick(w.sel->Text3, 'x');
    QCOMPARE(w.enabled(), Browse);
}

// The file size limit is held only inside the block and is lifted before stored() reads the log.
// Two messages are expected: the question, then the refusal naming the log path.
void SelectionWindow::refusedDeletionIsTold() {
    Window w;
    {
        // No room for the deletion's journal: the engine refuses it.
        FileSizeLimit full(0);
        // Without the limit in effect, the deletion would succeed and the checks below would fail.
        QVERIFY(full.isSet());
        w.click(w.sel->cmdSupprimer);
    }
    QCOMPARE(w.folder.stored().size(), 3);
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage told = w.prompter().messages.last();
    QVERIFY2(told.text.contains(QDir::toNativeSeparators(w.folder.callLog())),
             qPrintable(told.text));
    QCOMPARE(told.buttons, platform::Buttons::Ok);
    QCOMPARE(told.icon, platform::Icon::None);
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("3"));
    QVERIFY(w.sel->Label8->isHidden());
    QCOMPARE(w.enabled(), Browse);
}

// Counts of 6 and 7 digits must fit whole in both the total box and the found box; a failure names
// the box and the count.
void SelectionWindow::largeCountsShownWhole() {
    Window w;
    for (QLineEdit* box : {w.sel->Text8, w.sel->Text9}) {
        for (const QString& count : {QStringLiteral("100000"), QStringLiteral("1000000")}) {
            box->setText(count);
            QVERIFY2(testing::wholeTextShown(box), qPrintable(box->objectName() + count));
        }
    }
}

void SelectionWindow::lineOfADeletedCallEmptiesBoxes() {
    Window w;
    runSql(w.folder.callLog(), "DELETE FROM Comm WHERE Idx = 3");
    w.selectLine(2);
    QCOMPARE(w.boxes(), QStringList(7, QString()));
    QVERIFY(w.prompter().messages.isEmpty());
    QCOMPARE(w.enabled(), Browse);
}

// Dropping the table makes any line read fail. The result is one message naming the log, then the
// Empty state with the empty-log notice and blank boxes.
void SelectionWindow::unreadableLineOpensEmpty() {
    Window w;
    runSql(w.folder.callLog(), "DROP TABLE Comm");
    w.selectLine(1);
    QCOMPARE(w.prompter().messages.size(), 1);
    QVERIFY(
        w.prompter().messages.first().text.contains(QDir::toNativeSeparators(w.folder.callLog())));
    QCOMPARE(w.enabled(), Empty);
    QVERIFY(!w.sel->Text10->isHidden());
    QCOMPARE(w.boxes(), QStringList(7, QString()));
}

// Indexes of 40000 and 2147483000 exceed 16 bits, and the second stays below the 32-bit int
// maximum of 2147483647. Sorted by number, row 1 is 2147483000.
void SelectionWindow::indexesAboveSixteenBits() {
    Window w({call(40000, QStringLiteral("01"), QStringLiteral("Haut")),
              call(2147483000, QStringLiteral("02"), QStringLiteral("Très haut")),
              call(12, QStringLiteral("03"), QStringLiteral("Bas"))});
    QCOMPARE(w.sel->IdxLigne(1), 2147483000);
    w.selectLine(1);
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("Très haut"));
    w.selectLine(0);
    QCOMPARE(w.sel->Text1->text(), QStringLiteral("40000"));
}

// lines gives the found lines: "name  number" for name searches, "number  name" for number
// searches, and "date   (number - name)" for date searches. keys gives the index expected from
// IdxLigne at each row. Matching ignores case, a pattern without * must match the whole field, and
// an apostrophe in the pattern must still match.
void SelectionWindow::search_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<qint64>>("keys");

    // Stored as Idx 3, 7, 5, 8, 9: the engine lists in its own order, not in number order.
    // "*" finds every call, the one without a name too.
    QTest::newRow("every name") << "cmdNoms"
                                << "*"
                                << QStringList{"Bernard  02 22", "Dupont  01 11", "Martin  01 11",
                                               "O'Brien  04 44", "  05 55"}
                                << QList<qint64>{3, 5, 7, 8, 9};

    QTest::newRow("whole name, any case")
        << "cmdNoms"
        << "dupont" << QStringList{"Dupont  01 11"} << QList<qint64>{5};
    QTest::newRow("middle of a name")
        << "cmdNoms"
        << "*ar*" << QStringList{"Bernard  02 22", "Martin  01 11"} << QList<qint64>{3, 7};
    QTest::newRow("apostrophe") << "cmdNoms"
                                << "O'Brien" << QStringList{"O'Brien  04 44"} << QList<qint64>{8};
    QTest::newRow("number") << "cmdNum"
                            << "01*" << QStringList{"01 11  Dupont", "01 11  Martin"}
                            << QList<qint64>{5, 7};
    QTest::newRow("month") << "cmdDates"
                           << "*/02/00" << QStringList{"15/02/00   (04 44 - O'Brien)"}
                           << QList<qint64>{8};
}

// Adds call 8 with its own date and call 9 without a name to Three, then answers the prompt with
// the row's pattern. The single recorded prompt is the fixed prefix, the button's request from the
// table below, CRLF and the hint about *. After the search nothing is current or selected, the
// found count equals the number of lines and a shorter ruler of 36 characters sets the width.
void SelectionWindow::search() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    QFETCH(QList<qint64>, keys);
    QList<Comm> calls = Three;
    calls << call(8, QStringLiteral("04 44"), QStringLiteral("O'Brien"), QStringLiteral("15/02/00"))
          << call(9, QStringLiteral("05 55"), QString());
    Window w(calls);
    w.prompter().inputAnswers << typed;
    w.sel->findChild<QPushButton*>(button)->click();
    const QHash<QString, QString> first{{"cmdNoms", "Tapez une partie du NOM recherché"},
                                        {"cmdNum", "Tapez une partie du NUMERO recherché"},
                                        {"cmdDates", "Tapez une partie de DATE recherchée"}};
    QCOMPARE(w.prompter().inputPrompts,
             QStringList{QStringLiteral("Recherche d'enregistrements|") + first.value(button) +
                         QStringLiteral("\r\nou bien * pour la totalité")});
    QCOMPARE(w.lines(), lines);
    for (int row = 0; row < keys.size(); ++row)
        QCOMPARE(w.sel->IdxLigne(row), keys[row]);
    QVERIFY(!w.sel->Text9->isHidden());
    QVERIFY(!w.sel->Label21->isHidden());
    QCOMPARE(w.sel->Text9->text(), QString::number(lines.size()));
    QVERIFY(!w.sel->List1->currentIndex().isValid());
    QVERIFY(w.sel->List1->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(w.prompter().messages.isEmpty());
    // The short ruler.
    QCOMPARE(w.sel->List1->sizeHintForColumn(0),
             QFontMetrics(w.sel->font())
                 .horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890")));
    // The found lines lead to their calls.
    w.selectLine(lines.size() - 1);
    QCOMPARE(w.sel->Text1->text(), QString::number(keys.last()));
}

// Three answers are queued: "*" for the number search, then "Nobody" and an empty answer, which
// stands for Cancel. The first search finds all three calls. Each later name search shows the same
// not-found message and keeps the previous found lines, but hides the found count.
void SelectionWindow::searchFindsNothing() {
    Window w;
    w.prompter().inputAnswers << QStringLiteral("*") << QStringLiteral("Nobody")
                              << QString(); // Cancel
    w.click(w.sel->cmdNum);
    QCOMPARE(w.sel->Text9->text(), QStringLiteral("3"));
    const QStringList found = w.lines();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        w.click(w.sel->cmdNoms);
        QCOMPARE(w.prompter().messages.size(), attempt);
        const testing::ShownMessage message = w.prompter().messages.last();
        QCOMPARE(message.text, QStringLiteral("Pas d'enregistrements trouvés !"));
        QCOMPARE(message.title, QStringLiteral("Non trouvé..."));
        QCOMPARE(message.icon, platform::Icon::None);
        QCOMPARE(message.buttons, platform::Buttons::Ok);
        QCOMPARE(w.lines(), found);
        QVERIFY(w.sel->Text9->isHidden());
        QVERIFY(w.sel->Label21->isHidden());
    }
}

void SelectionWindow::searchShowsNavigationCallAgain() {
    Window w;
    w.selectLine(2);
    QCOMPARE(w.sel->Text1->text(), QStringLiteral("3"));
    w.prompter().inputAnswers << QStringLiteral("M*");
    w.click(w.sel->cmdNoms);
    QCOMPARE(w.sel->Text1->text(), QStringLiteral("5"));
    w.selectLine(0);
    QCOMPARE(w.sel->Text1->text(), QStringLiteral("7"));
}

// After a search, "Mise à Jour" reopens the window over the full log, now 4 calls. The added "00
// 00" sorts first, the found count is hidden and the toolbar button stays pressed.
void SelectionWindow::reloadAfterSearch() {
    Window w;
    w.prompter().inputAnswers << QStringLiteral("M*");
    w.click(w.sel->cmdNoms);
    w.folder.add(call(9, QStringLiteral("00 00"), QStringLiteral("Nouveau")));
    w.click(w.sel->cmdMAJ);
    QVERIFY(w.frame.isOpen<Selection>());
    w.sel = w.current();
    QCOMPARE(w.lines().size(), 4);
    QCOMPARE(w.lines().first(), QStringLiteral("00 00   ( Idx=9) --> Nouveau"));
    QCOMPARE(w.sel->Text8->text(), QStringLiteral("4"));
    QVERIFY(w.sel->Text9->isHidden());
    QVERIFY(w.sel->Label21->isHidden());
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Selections), 1);
}

// Fermer closes the window and releases the button. Opening it again reads the log anew, counted
// as the second load, and so sees the added call.
void SelectionWindow::closeReleasesButtonAndReloads() {
    Window w;
    w.click(w.sel->cmdFermer);
    QVERIFY(!w.frame.isOpen<Selection>());
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Selections), 0);
    w.folder.add(call(1, QStringLiteral("00 01"), QStringLiteral("Après")));
    Selection& again = w.frame.open<Selection>();
    QCOMPARE(w.frame.loads<Selection>(), 2);
    QCOMPARE(again.Text8->text(), QStringLiteral("4"));
}

// Opening a window that is already open returns the same one without reloading, so a pending
// correction and its typed name survive.
void SelectionWindow::showAgainKeepsEditState() {
    Window w;
    w.click(w.sel->cmdModifier);
    w.sel->Text3->setText(QStringLiteral("En cours"));
    Selection& same = w.frame.open<Selection>();
    QCOMPARE(&same, w.sel);
    QCOMPARE(w.frame.loads<Selection>(), 1);
    QCOMPARE(w.enabled(), Edit);
    QCOMPARE(w.sel->Text3->text(), QStringLiteral("En cours"));
}

// Each group button opens its own report, and pressing one again does not load a second copy. The
// reports outlive the selection window and never touch the Selections toolbar button.
void SelectionWindow::groupButtonsOpenReports() {
    Window w;
    w.click(w.sel->cmdGroupe_Noms);
    w.click(w.sel->cmdGroupe_Num);
    w.click(w.sel->cmdGroupe_Dates);
    QVERIFY(w.frame.isOpen<calllog::ReportNom>());
    QVERIFY(w.frame.isOpen<calllog::ReportNum>());
    QVERIFY(w.frame.isOpen<calllog::ReportDate>());
    w.click(w.sel->cmdGroupe_Noms);
    QCOMPARE(w.frame.loads<calllog::ReportNom>(), 1);
    QCOMPARE(w.enabled(), Browse);
    // They stay open once the selection window is closed, and press no toolbar button.
    w.click(w.sel->cmdFermer);
    QVERIFY(w.frame.isOpen<calllog::ReportDate>());
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Selections), 0);
}

void SelectionWindow::tipsAndHelp() {
    Window w;
    // Sends a mouse move at (2, 2) inside the target, with the matching global position, so the
    // frame updates its tip.
    const auto moveOver = [](QWidget* target) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    };
    moveOver(w.sel->cmdSupprimer);
    QCOMPARE(w.frame.tip(),
             QStringLiteral("Détruit l'enregistrement sélectionné par les boutons de navigation."));
    moveOver(w.sel->Text8);
    QCOMPARE(w.frame.tip(),
             QStringLiteral("Affiche le nombre d'enregistrements dans la base de données."));
    // SSPanel1 shows the same tip as the total count box.
    moveOver(w.sel->SSPanel1);
    QCOMPARE(w.frame.tip(),
             QStringLiteral("Affiche le nombre d'enregistrements dans la base de données."));
    // Moving over the window itself, outside any control with a tip, clears it.
    moveOver(w.sel);
    QCOMPARE(w.frame.tip(), QString());

    // Aide sends one help request with the window's keyword and a file path ending in
    // /Help/Calvora.hlp.
    w.click(w.sel->cmdAide);
    QCOMPARE(w.frame.test.help->requests.size(), 1);
    QCOMPARE(w.frame.test.help->requests.first().keyword, QStringLiteral("Gestion des sélections"));
    QVERIFY(w.frame.test.help->requests.first().file.endsWith(QStringLiteral("/Help/Calvora.hlp")));
}

// Reading the log and searching it show the busy cursor while they run, and never behind a
// message, which waits for the user.
void SelectionWindow::busyCursorWhileReadingOrSearching() {
    // onMade is set before the reload so that it also covers the reopened window. It records the
    // cursor each time the list model of a Selection fills.
    Window w;
    QList<Qt::CursorShape> whileFilling;
    w.frame.onMade = [&](ui::ChildWindow& child) {
        if (auto* selection = dynamic_cast<Selection*>(&child))
            testing::noteCursorOnFill(selection->List1->model(), whileFilling);
    };
    QList<Qt::CursorShape> underMessages;
    testing::noteCursorUnderMessages(w.prompter(), underMessages);

    w.click(w.sel->cmdMAJ);
    w.sel = w.current();
    // One fill happens during the reload, under the wait cursor.
    QCOMPARE(whileFilling, QList<Qt::CursorShape>{Qt::WaitCursor});
    // "M*" fills the list with one line, which is the second fill. "Nobody" finds nothing and
    // shows a message, which must sit under the arrow cursor, and the arrow is still shown
    // afterwards.
    w.prompter().inputAnswers << QStringLiteral("M*") << QStringLiteral("Nobody");
    w.click(w.sel->cmdNoms);
    QCOMPARE(w.lines().size(), 1);
    QCOMPARE(whileFilling, QList<Qt::CursorShape>(2, Qt::WaitCursor));
    w.click(w.sel->cmdNoms);
    QCOMPARE(w.prompter().messages.size(), 1);
    QCOMPARE(underMessages, QList<Qt::CursorShape>{Qt::ArrowCursor});
    QCOMPARE(testing::shownCursor(), Qt::ArrowCursor);
}

// true runs a deletion, false a correction of the name.
void SelectionWindow::lockWaitShowsTheBusyCursor_data() {
    QTest::addColumn<bool>("deletion"); // else a correction
    QTest::newRow("deletion") << true;
    QTest::newRow("correction") << false;
}

// A deletion or a correction that meets a call log locked by another program waits under the
// busy cursor, which goes before any message.
void SelectionWindow::lockWaitShowsTheBusyCursor() {
    // The correction case enters the edit state and types a name first, so Enregistrer has
    // something to write.
    QFETCH(bool, deletion);
    Window w;
    if (!deletion) {
        w.click(w.sel->cmdModifier);
        w.sel->Text3->setText(QStringLiteral("Zoé"));
    }
    QList<Qt::CursorShape> underMessages;
    testing::noteCursorUnderMessages(w.prompter(), underMessages);
    // Starts at -1, so a wait that never gets read fails the comparison with WaitCursor.
    int cursor = -1;
    {
        // The lock is held only inside this block. The cursor is read while the window waits,
        // before the lock is released and the write can go through.
        testing::LockHeldDuringWait lock(w.folder.callLog());
        QVERIFY(lock.isLocked());
        w.click(deletion ? w.sel->cmdSupprimer : w.sel->cmdEnregistrer); // Oui to the question
        cursor = lock.cursorDuringWait();
    }
    // No override cursor may remain, and every message shown must sit under the arrow cursor.
    QCOMPARE(cursor, int(Qt::WaitCursor));
    QVERIFY(!QApplication::overrideCursor());
    for (Qt::CursorShape shape : underMessages)
        QCOMPARE(shape, Qt::ArrowCursor);
    QStringList names;
    for (const Comm& stored : w.folder.stored())
        names << stored.Noms;
    // A deletion leaves two calls; a correction keeps all three and stores the typed name.
    QCOMPARE(names.size(), deletion ? 2 : 3);
    QCOMPARE(names.contains(QStringLiteral("Zoé")), !deletion);
}

// QTEST_MAIN supplies main, which creates the application object and runs every SelectionWindow
// test. The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SelectionWindow)
#include "tst_selection.moc"
