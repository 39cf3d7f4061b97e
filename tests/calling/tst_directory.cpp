/*
 * Qt Test suite for the directory window, calling::Agenda, driven through the Window fixture. The
 * fixture seeds a program folder with correspondents, opens a CallingFrame over it, and opens the
 * window from that frame. Each slot builds a fresh Window and acts as a user would: clicking
 * buttons, sending key events, selecting or clicking list lines. It then checks the widgets, the
 * messages recorded by the scripted prompter, and the records read back from the folder. Slots
 * named X_data fill the rows that X fetches with QFETCH. Some slots also set the CALVORA_COM2
 * environment variable, a file size limit or a lock for the span of a few calls.
 */
#include "support/BusyWatch.h"
#include "support/CallingFrame.h"
#include "support/CountShown.h"
#include "support/DirectoryFolder.h"
#include "support/DirectoryStates.h"
#include "support/FakeModem.h"
#include "support/FileSizeLimit.h"
#include "support/LayoutCheck.h"
#include "support/LockWait.h"
#include "support/ProgramFolder.h"

#include "calling/Agenda.h"
#include "calling/Calvora.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "ui/Look.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <optional>

using testing::Correspondent;

namespace {

// Text the tests expect when the directory has no record to show. It is counted with shown(): once
// at an empty load, then once more for each navigation click or reload.
const QString Incomplete = QStringLiteral("Enregistrement incomplet dans cette Base de Données.");
// Text that the notice box Text10 alternates with an empty text as it blinks.
const QString Notice = QStringLiteral("Aucun correspondant à afficher");

// Stored in this order; the window's ordered set reads them Bernard, Dupont, Martin.
const QList<Correspondent> Three{{QStringLiteral("Martin"), QStringLiteral("01 23 45")},
                                 {QStringLiteral("Dupont"), QStringLiteral("02 34 56")},
                                 {QStringLiteral("Bernard"), QStringLiteral("03 45 67")}};

// An empty list gives a directory file with no record. Together with withDirectory false, no
// directory file is made at all.
const QList<Correspondent> Nobody;

// Names equal but for case, in the order of the set.
const QList<Correspondent> Martins{{"Martin", "111"}, {"MARTIN", "222"}, {"martin", "333"}};

// Types text into a box key by key, accented letters included.
void type(QWidget* box, const QString& text) {
    // Each character becomes one press and one release, sent straight to the box. The box
    // therefore needs no focus.
    for (const QChar character : text) {
        // The key code comes from the upper-case code point, so "x" and "X" both give Qt::Key_X.
        // The text argument carries the character itself, which is what a line edit inserts.
        const auto key = Qt::Key(character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, box, key, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, key, QString(character), Qt::NoModifier);
    }
}

// A directory window opened over its own program folder.
struct Window {
    // Members are built in declaration order: folder, then frame, then agenda. The frame needs the
    // folder's path, and the window is opened from the frame. By default, the three stored
    // correspondents in a present directory file.
    explicit Window(const QList<Correspondent>& correspondents = Three, bool withDirectory = true)
        : folder(correspondents, withDirectory)
        , frame(folder.path())
        , agenda(frame.open<calling::Agenda>(frame.session)) {}

    // The scripted prompter records each message the window shows, in order, and hands out the
    // answers queued in its answers list. Tests that queue nothing rely on the window's questions
    // being taken as Oui.
    testing::ScriptedPrompter& prompter() { return *frame.test.prompter; }
    // Looks a child up by object name, so the names used in the tests must match the widgets'
    // object names.
    QPushButton* button(const QString& name) { return agenda.findChild<QPushButton*>(name); }
    void click(const QString& name) { button(name)->click(); }
    // Counts exact matches over every message since the window opened. For example, 2 means the
    // text was shown twice in the whole run.
    int shown(const QString& text) const {
        int count = 0;
        for (const testing::ShownMessage& message : frame.test.prompter->messages)
            count += message.text == text;
        return count;
    }
    // Reads column 0 of every row of List1's model, top to bottom, which is the list as the user
    // sees it.
    QStringList lines() const {
        QStringList found;
        const QAbstractItemModel* model = agenda.List1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            found << model->index(row, 0).data().toString();
        return found;
    }
    // Name box Text1 and number box Text2 as one Correspondent, so a single QCOMPARE checks both.
    Correspondent boxes() const { return {agenda.Text1->text(), agenda.Text2->text()}; }
    // The enabled states of the fourteen command buttons, "1" for enabled.
    QString enabled() const { return testing::commandStates(agenda); }
    // True in the browsing rows of states_data and false while adding or modifying.
    bool locked() const { return testing::boxesLocked(agenda); }
    // Index of the line in column 0, the only column that lines() reads.
    QModelIndex line(int row) const { return agenda.List1->model()->index(row, 0); }
    // Moves the current index by code, with no mouse event. Tests that need a real click use
    // QTest::mouseClick on the viewport instead.
    void selectLine(int row) { agenda.List1->setCurrentIndex(line(row)); }
    // The counter's stop, which enables the seven buttons that a dial disabled.
    void counterStop() { frame.session.stop(QTime(10, 0)); }

    // The program folder holding the directory file, the help and print paths, and the templates
    // that the tests read or remove.
    testing::DirectoryFolder folder;
    // The calling frame that opens windows, counts their loads, and keeps the session, toolbar,
    // tip, flash phase and prompter.
    testing::CallingFrame frame;
    // The window opened at construction. Tests that close it use only frame afterwards, never this
    // reference.
    calling::Agenda& agenda;
};

// The engine's own text for a refused write, got from the engine itself.
QString engineErrorFor(const QString& file, const Correspondent& record) {
    // Opens the directory file apart from the window and tries to add the record to table Agenda,
    // through fields Noms and Num. The engine's refusal text is returned.
    auto database = storage::Database::open(file);
    storage::Recordset table = database->openTable(QStringLiteral("Agenda"));
    // Only storage::EngineError is caught here; any other exception leaves the helper.
    try {
        table.addNew();
        table.setField(QStringLiteral("Noms"), record.name);
        table.setField(QStringLiteral("Num"), record.number);
        table.update();
    } catch (const storage::EngineError& error) {
        return error.message();
    }
    // Empty when update threw nothing. Every caller checks for a non-empty text before comparing.
    return {};
}

} // namespace

// Qt Test runs the private slots in declaration order: initTestCase once, then each test, with
// every X_data slot feeding rows to its X.
class DirectoryWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void window();
    void tips_data();
    void tips();
    void loadShowsFirstRecordAndList();
    void loadDisablesCounterStop();
    void states_data();
    void states();
    void emptyDirectory();
    void emptyDirectoryNavigationRepeatsMessage_data();
    void emptyDirectoryNavigationRepeatsMessage();
    void emptyDirectoryAdd();
    void emptyDirectoryReload();
    void navigationStaysAtEnds_data();
    void navigationStaysAtEnds();
    void navigationLocksBoxes();
    void sameNamesEachLineShowsItsOwn();
    void caseVariantsLeadToTheirOwnRecords_data();
    void caseVariantsLeadToTheirOwnRecords();
    void apostropheNameFound();
    void clickOnSelectedLineShowsItAgain();
    void longListKeepsItsPlaceOverAnAddition();
    void newNameAppendedLast();
    void modifiedNameReplacesItsOwnLine();
    void deletedNameStaysUntilReload();
    void deleteAnswerNoKeepsRecord();
    void deleteOnlyCorrespondent();
    void refusedDeletionIsTold();
    void lengthWarnings_data();
    void lengthWarnings();
    void tooLongSaveWritesNothing();
    void duplicateNumberWritesNothing();
    void addCancelModifySaveChangesShownRecord();
    void saveThenModifyChangesNewCorrespondent();
    void newCorrespondentCurrentBesideAnAlikeNumber();
    void secondModificationRenamesItsLine();
    void deleteKeyStartsModification();
    void focusSelectsWholeText();
    void closeReleasesButtonOne();
    void escapeCloses();
    void enterPressesFocusedButtonElseDial_data();
    void enterPressesFocusedButtonElseDial();
    void helpAtItsTopic();
    void printRefusesEmptyList();
    void printAsksBeforeReplacing_data();
    void printAsksBeforeReplacing();
    void printWritesEveryStoredCorrespondentByName();
    void printFailureIsTold_data();
    void printFailureIsTold();
    void failedPrintKeepsTheOlderFile_data();
    void failedPrintKeepsTheOlderFile();
    void largeCountShownWhole();
    void unreadableDirectoryOpensEmpty();
    void busyCursorWhileReadingOrPrinting();
    void lockWaitShowsTheBusyCursor_data();
    void lockWaitShowsTheBusyCursor();
};

// Runs once, before the first test.
void DirectoryWindow::initTestCase() {
    // The program's fonts, for the texts to take the room they take for the user.
    ui::substituteFonts();
}

// Each row gives an object name, the expected text and a rectangle in twips. A zero width marks a
// label, whose size is left to its text and whose position alone is checked.
void DirectoryWindow::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips"); // left, top, width, height; 0 size for labels

    QTest::newRow("Label4") << "Label4"
                            << "Liste des Correspondants" << QRect(750, 150, 0, 0);
    QTest::newRow("List1") << "List1"
                           << "" << QRect(75, 450, 3120, 3930);
    // The notice's text at load ends in a newline, and toPlainText keeps it.
    QTest::newRow("Text10") << "Text10"
                            << "Aucun correspondant à afficher\n"
                            << QRect(525, 1950, 2190, 465);
    QTest::newRow("Text3") << "Text3"
                           << "" << QRect(75, 4425, 540, 285);
    QTest::newRow("Label6") << "Label6"
                            << "enregistrement(s)" << QRect(675, 4500, 0, 0);
    QTest::newRow("Label1") << "Label1"
                            << "Nom" << QRect(3525, 450, 0, 0);
    QTest::newRow("Text1") << "Text1"
                           << "" << QRect(3975, 390, 1905, 285);
    QTest::newRow("Label3") << "Label3"
                            << "20 caractères MAXI" << QRect(6075, 450, 0, 0);
    QTest::newRow("Label2") << "Label2"
                            << "Numéro" << QRect(3300, 870, 0, 0);
    QTest::newRow("Text2") << "Text2"
                           << "" << QRect(3975, 825, 1890, 285);
    QTest::newRow("Label5") << "Label5"
                            << "14 caractères MAXI" << QRect(6075, 900, 0, 0);
    QTest::newRow("cmdAjouter") << "cmdAjouter"
                                << "Ajou&ter" << QRect(4125, 1350, 1215, 450);
    QTest::newRow("cmdEnregistrer") << "cmdEnregistrer"
                                    << "&Enregistrer" << QRect(5400, 1350, 1215, 465);
    QTest::newRow("cmdSupprimer") << "cmdSupprimer"
                                  << "&Supprimer" << QRect(4125, 1875, 1215, 465);
    QTest::newRow("cmdModifier") << "cmdModifier"
                                 << "&Modifier" << QRect(5400, 1875, 1215, 465);
    QTest::newRow("cmdAnnuler") << "cmdAnnuler"
                                << "A&nnuler Modif." << QRect(4125, 2400, 1215, 465);
    QTest::newRow("CmdMAJ") << "CmdMAJ"
                            << "Mise à &Jour" << QRect(5400, 2400, 1215, 450);
    QTest::newRow("cmdComposer") << "cmdComposer"
                                 << "&Composer" << QRect(4125, 2925, 1215, 465);
    QTest::newRow("cmdAide") << "cmdAide"
                             << "&Aide" << QRect(5400, 2925, 1215, 465);
    // Button texts keep their spaces and "<" or ">" marks as they are, since the comparison is
    // exact.
    QTest::newRow("BtnPremier") << "BtnPremier"
                                << " Premier   <<" << QRect(3450, 3525, 915, 480);
    QTest::newRow("BtnPrecedent") << "BtnPrecedent"
                                  << "Précédent<" << QRect(4425, 3525, 915, 480);
    QTest::newRow("BtnSuivant") << "BtnSuivant"
                                << "  Suivant    >" << QRect(5400, 3525, 915, 480);
    QTest::newRow("BtnDernier") << "BtnDernier"
                                << "  Dernier   >>" << QRect(6375, 3525, 915, 480);
    QTest::newRow("cmdFermer") << "cmdFermer"
                               << "&Fermer" << QRect(4650, 4500, 1215, 450);
    QTest::newRow("cmdImprimer") << "cmdImprimer"
                                 << "&Imprimer" << QRect(975, 4875, 1215, 465);
}

// Built over an empty directory, so the notice Text10 is shown and no loaded record is involved.
void DirectoryWindow::layout() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    Window w(Nobody);
    auto* control = w.agenda.findChild<QWidget*>(name);
    QVERIFY(control);
    // Sized controls compare their whole geometry, converted by twipsRect. Labels compare only
    // their top-left corner, each coordinate converted by toPixels.
    if (twips.width() > 0)
        QCOMPARE(control->geometry(),
                 ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    else
        QCOMPARE(control->pos(), QPoint(ui::toPixels(twips.x()), ui::toPixels(twips.y())));
    // qobject_cast picks the text check by widget class. Controls of any other class get the
    // geometry check alone.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        // Labels draw white text and leave their background unfilled over the grey window.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(!label->autoFillBackground());
    } else if (auto* command = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(command->text(), text);
    } else if (auto* notice = qobject_cast<QTextEdit*>(control)) {
        // The notice is a QTextEdit, so its text is read as plain text.
        QCOMPARE(notice->toPlainText(), text);
    }
}

// Checks the window's title, place, colours, fonts, command count, default button and blink timer
// right after a load.
void DirectoryWindow::window() {
    Window w;
    QCOMPARE(w.agenda.windowTitle(), QStringLiteral("Répertoire téléphonique"));
    // The left edge is (8740 - 7600) / 2 = 570 twips and the top is (7065 - 5750) / 2 = 657 twips,
    // for a window of 7600 by 5750 twips.
    QCOMPARE(w.agenda.geometry(), ui::twipsRect((8740 - 7600) / 2, (7065 - 5750) / 2, 7600, 5750));
    QCOMPARE(w.agenda.palette().color(QPalette::Window), QColor(128, 128, 128));
    QCOMPARE(w.agenda.List1->palette().color(QPalette::Base), QColor(255, 255, 192));
    QCOMPARE(w.agenda.Text10->palette().color(QPalette::Base), QColor(255, 255, 0));
    QCOMPARE(w.agenda.Text1->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(w.agenda.Text1->palette().color(QPalette::Text), QColor(Qt::black));
    // Fourteen: the same count as the characters of the enabled() strings in states_data.
    QCOMPARE(w.agenda.commandButtons().size(), 14);
    // As the default button, Composer is the one that takes Enter when no other button has the
    // focus; see enterPressesFocusedButtonElseDial.
    QVERIFY(w.agenda.cmdComposer->isDefault());
    // Bold for the window and the controls without a font of their own.
    for (QWidget* bold : std::initializer_list<QWidget*>{&w.agenda, w.agenda.Text1, w.agenda.Text2,
                                                         w.agenda.Text10, w.agenda.cmdComposer}) {
        QCOMPARE(bold->font().family(), QStringLiteral("MS Sans Serif"));
        QVERIFY(bold->font().bold());
    }
    for (QWidget* regular : std::initializer_list<QWidget*>{w.agenda.cmdAjouter, w.agenda.List1,
                                                            w.agenda.Label4, w.agenda.Text3}) {
        QCOMPARE(regular->font().family(), QStringLiteral("MS Sans Serif"));
        QVERIFY(!regular->font().bold());
    }
    // The four browsing buttons use a regular Tahoma rather than the window's bold font.
    for (QPushButton* browse :
         {w.agenda.BtnPremier, w.agenda.BtnPrecedent, w.agenda.BtnSuivant, w.agenda.BtnDernier}) {
        QCOMPARE(browse->font().family(), QStringLiteral("Tahoma"));
        QVERIFY(!browse->font().bold());
    }
    // The blink timer ticks every 300 ms and already runs after a load of a full directory.
    QCOMPARE(w.agenda.TimerFlash->interval(), 300);
    QVERIFY(w.agenda.TimerFlash->isActive());
}

// Each row pairs a control with the help text the frame shows while the mouse is over it. The
// texts are compared exactly, spelling included.
void DirectoryWindow::tips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("List1") << "List1"
                           << "Liste de tous les correspondants enregistrés.";
    QTest::newRow("Text1") << "Text1"
                           << "Affiche le nom du correspondant sélectionné dans la liste.";
    QTest::newRow("Text2") << "Text2"
                           << "Affiche le numéro du correspondant sélectionné dans la liste.";
    QTest::newRow("Text3") << "Text3"
                           << "Nombre d'enregistrements de la base de données.";
    QTest::newRow("cmdAjouter")
        << "cmdAjouter"
        << "Ajoute un nouveau correspondant dans le répertoire téléphonique.";
    QTest::newRow("cmdEnregistrer")
        << "cmdEnregistrer"
        << "Enregistre dans Agenda.mdb l'ajout ou la modification d'un enregistrement.";
    QTest::newRow("cmdSupprimer")
        << "cmdSupprimer"
        << "Détruit définivement de Agenda.mdb l'enregistrement sélectionné.";
    QTest::newRow("cmdModifier") << "cmdModifier"
                                 << "Modifie l'orthographe du nom ou/et du numéro.";
    QTest::newRow("cmdAnnuler") << "cmdAnnuler"
                                << "Annule ou l'ajout, ou la modification en cours.";
    QTest::newRow("CmdMAJ") << "CmdMAJ"
                            << "Rafraîchit la liste des correspondants.";
    QTest::newRow("cmdComposer") << "cmdComposer"
                                 << "Compose le numéro de téléphone du correspondant sélectionné.";
    QTest::newRow("cmdAide") << "cmdAide"
                             << "Affiche l'aide de la rubrique.";
    QTest::newRow("BtnPremier") << "BtnPremier"
                                << "Va au premier enregistrement de la base de données.";
    QTest::newRow("BtnPrecedent") << "BtnPrecedent"
                                  << "Recule d'un enregistrement dans la base de données.";
    QTest::newRow("BtnSuivant") << "BtnSuivant"
                                << "Avance d'un enregistrement dans la base de données.";
    QTest::newRow("BtnDernier") << "BtnDernier"
                                << "Va au dernier enregistrement de la base de données.";
    QTest::newRow("cmdImprimer")
        << "cmdImprimer"
        << "Imprime dans un fichier la liste complète du répertoire téléphonique.";
    QTest::newRow("cmdFermer") << "cmdFermer"
                               << "Ferme cette fenêtre.";
}

// Moves the mouse over the control and expects its text, then over the window itself and expects
// an empty tip.
void DirectoryWindow::tips() {
    QFETCH(QString, name);
    QFETCH(QString, tip);
    Window w;
    auto moveOver = [](QWidget* target) {
        // A move at local point (2, 2) with no button held, its global position mapped from the
        // target.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move straight to the target, whether or not it tracks the mouse.
        QCoreApplication::sendEvent(target, &move);
    };
    moveOver(w.agenda.findChild<QWidget*>(name));
    QCOMPARE(w.frame.tip(), tip);
    // Every row thus also checks that leaving the control clears the tip.
    moveOver(&w.agenda);
    QCOMPARE(w.frame.tip(), QString());
}

// The records are stored as Martin, Dupont, Bernard; a load lists and shows them by name.
void DirectoryWindow::loadShowsFirstRecordAndList() {
    Window w;
    // The list in the name order of the set it is read from.
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martin"}));
    // The boxes show the first record of the ordered set.
    QCOMPARE(w.boxes(), (Correspondent{"Bernard", "03 45 67"}));
    QVERIFY(!w.agenda.Text3->text().isEmpty());
    QCOMPARE(w.agenda.Text3->text(), QStringLiteral("3"));
    QVERIFY(w.agenda.Text10->isHidden());
    // ancienNom holds the name currently shown, the one a later change of that record starts from.
    QCOMPARE(w.agenda.ancienNom(), QStringLiteral("Bernard"));
    QVERIFY(w.frame.test.prompter->messages.isEmpty());
}

// Opening the directory loads the Calvora window exactly once and leaves its stop button disabled.
void DirectoryWindow::loadDisablesCounterStop() {
    Window w;
    QCOMPARE(w.frame.loads<calling::Calvora>(), 1);
    QVERIFY(w.frame.isOpen<calling::Calvora>());
    // open is reached after isOpen, to get at the loaded window's cmdStop.
    QVERIFY(!w.frame.open<calling::Calvora>(w.frame.session).cmdStop->isEnabled());
}

// Buttons in the window's order: Ajouter, Enregistrer, Supprimer, Modifier, Annuler, MAJ,
// Composer, Aide, Premier, Précédent, Suivant, Dernier, Fermer, Imprimer.
void DirectoryWindow::states_data() {
    // Columns: an empty directory or not, the actions to replay, the expected enabled() string,
    // and whether the boxes end locked.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("locked");

    // Reading "10110111111111": Ajouter on, Enregistrer off, Supprimer on, Modifier on, Annuler
    // off, then MAJ through Imprimer all on.
    QTest::newRow("browse after load") << false << QStringList{} << "10110111111111" << true;
    // Adding leaves only Annuler, the fifth button, enabled.
    QTest::newRow("add") << false << QStringList{"Ajouter"} << "00001000000000" << false;
    QTest::newRow("add, name typed")
        << false << QStringList{"Ajouter", "key1:x"} << "00001000000000" << false;
    // A typed number enables Enregistrer as well; a name alone does not.
    QTest::newRow("add, name and number typed")
        << false << QStringList{"Ajouter", "key1:x", "key2:9"} << "01001000000000" << false;
    QTest::newRow("modify") << false << QStringList{"Modifier"} << "01001000000000" << false;
    // A key typed into the name box starts a modification, the same as Modifier does.
    QTest::newRow("modify by a key") << false << QStringList{"key1:x"} << "01001000000000" << false;
    QTest::newRow("after saving an addition")
        << false << QStringList{"Ajouter", "key1:x", "key2:9", "Enregistrer"} << "10110111111111"
        << true;
    QTest::newRow("after saving a change")
        << false << QStringList{"Modifier", "Enregistrer"} << "10110111111111" << true;
    QTest::newRow("after cancelling an addition")
        << false << QStringList{"Ajouter", "Annuler"} << "10110111111111" << true;
    QTest::newRow("after cancelling a change")
        << false << QStringList{"Modifier", "Annuler"} << "10110111111111" << true;
    QTest::newRow("after the counter's stop")
        << false << QStringList{"stop"} << "11111111111111" << true;
    QTest::newRow("stop, then modify")
        << false << QStringList{"stop", "Modifier"} << "00000000000000" << false;
    QTest::newRow("stop, then a key")
        << false << QStringList{"stop", "key1:x"} << "01000000000000" << false;
    QTest::newRow("stop, key, save")
        << false << QStringList{"stop", "key1:x", "Enregistrer"} << "10110111111111" << true;
    QTest::newRow("stop, then add")
        << false << QStringList{"stop", "Ajouter"} << "00000000000000" << false;
    // On an empty directory only Composer, the seventh button, differs from a full load: it is
    // off.
    QTest::newRow("empty, after load") << true << QStringList{} << "10110101111111" << true;
    QTest::newRow("empty, modify does nothing")
        << true << QStringList{"Modifier"} << "10110101111111" << true;
    QTest::newRow("empty, a key") << true << QStringList{"key1:x"} << "10110101111111" << true;
    // An addition in an empty directory enables Enregistrer, Annuler and Composer.
    QTest::newRow("empty, add") << true << QStringList{"Ajouter"} << "01001010000000" << false;
    QTest::newRow("empty, add and cancel")
        << true << QStringList{"Ajouter", "Annuler"} << "10110101111111" << true;
}

// Replays the row's actions in order, then checks the states, the name box colour and the edit
// mode.
void DirectoryWindow::states() {
    QFETCH(bool, empty);
    QFETCH(QStringList, actions);
    QFETCH(QString, enabled);
    QFETCH(bool, locked);
    Window w(empty ? Nobody : Three);
    // "stop" runs the counter's stop, "key1:" and "key2:" type what follows their five characters
    // into Text1 or Text2, and anything else is clicked as "cmd" plus the action, so "Ajouter"
    // clicks cmdAjouter.
    for (const QString& action : actions) {
        if (action == QLatin1String("stop"))
            w.counterStop();
        else if (action.startsWith(QLatin1String("key1:")))
            type(w.agenda.Text1, action.mid(5));
        else if (action.startsWith(QLatin1String("key2:")))
            type(w.agenda.Text2, action.mid(5));
        else
            w.click(QStringLiteral("cmd") + action);
    }
    QCOMPARE(w.enabled(), enabled);
    QCOMPARE(w.locked(), locked);
    // An addition is in progress when Ajouter is the last action, or when it came and neither
    // Enregistrer nor Annuler followed. For example, {"Ajouter", "key1:x", "key2:9"} is adding,
    // while {"Ajouter", "Annuler"} is not.
    const bool adding = actions.endsWith(QStringLiteral("Ajouter")) ||
                        (actions.contains(QStringLiteral("Ajouter")) &&
                         !actions.contains(QStringLiteral("Enregistrer")) &&
                         !actions.contains(QStringLiteral("Annuler")));
    // The name box turns yellow, 255 255 0, while adding and stays white otherwise.
    QCOMPARE(w.agenda.Text1->palette().color(QPalette::Base),
             adding ? QColor(255, 255, 0) : QColor(Qt::white));
    using Mode = calling::Agenda::EditMode;
    // Adding, else locked means browsing, else modifying. For example, {"stop", "key1:x"} ends
    // unlocked and not adding, so Modifying.
    QCOMPARE(w.agenda.editMode(), adding   ? Mode::Adding
                                  : locked ? Mode::Browsing
                                           : Mode::Modifying);
}

// An empty directory loads with a blank count (not "0"), the notice shown, Composer off, no lines,
// and one Exclamation message with an Ok button.
void DirectoryWindow::emptyDirectory() {
    Window w(Nobody);
    QCOMPARE(w.agenda.Text3->text(), QString());
    QVERIFY(!w.agenda.Text10->isHidden());
    QVERIFY(!w.agenda.cmdComposer->isEnabled());
    QVERIFY(w.lines().isEmpty());
    QCOMPARE(w.shown(Incomplete), 1);
    const testing::ShownMessage& message = w.prompter().messages.first();
    QCOMPARE(message.title, QStringLiteral("Erreur de Lecture..."));
    QCOMPARE(message.icon, platform::Icon::Exclamation);
    QCOMPARE(message.buttons, platform::Buttons::Ok);

    // The notice blinks with the shared phase, off at start.
    QVERIFY(!w.frame.flashPhase().isOn());
    w.agenda.flash();
    QCOMPARE(w.agenda.Text10->toPlainText(), QString());
    QVERIFY(w.frame.flashPhase().isOn());
    w.agenda.flash();
    QCOMPARE(w.agenda.Text10->toPlainText(), Notice);
    QVERIFY(!w.frame.flashPhase().isOn());
    // The real timer drives it too.
    QTRY_COMPARE(w.agenda.Text10->toPlainText(), QString());

    // Modifier on an empty directory leaves the boxes locked.
    w.click(QStringLiteral("cmdModifier"));
    QVERIFY(w.locked());
    // Supprimer asks nothing here and tells with an Information message; the count of 2 includes
    // the load's message.
    w.click(QStringLiteral("cmdSupprimer"));
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage& refused = w.prompter().messages.last();
    QCOMPARE(refused.text, QStringLiteral("Il n'y pas d'enregistrements à supprimer !"));
    QCOMPARE(refused.title, QStringLiteral("Base de données vide !..."));
    QCOMPARE(refused.icon, platform::Icon::Information);
    QCOMPARE(w.agenda.Text3->text(), QString());
}

// One row for each browsing button.
void DirectoryWindow::emptyDirectoryNavigationRepeatsMessage_data() {
    QTest::addColumn<QString>("button");
    for (const char* name : {"BtnPremier", "BtnPrecedent", "BtnSuivant", "BtnDernier"})
        QTest::newRow(name) << name;
}

// Any browsing click on an empty directory shows the incomplete-record message again: 2 with the
// load's.
void DirectoryWindow::emptyDirectoryNavigationRepeatsMessage() {
    QFETCH(QString, button);
    Window w(Nobody);
    w.click(button);
    QCOMPARE(w.shown(Incomplete), 2);
}

// An addition hides the notice and enables Enregistrer and Composer with empty boxes. Saving them
// is refused by the engine, and a real name and number then become the first record.
void DirectoryWindow::emptyDirectoryAdd() {
    Window w(Nobody);
    w.click(QStringLiteral("cmdAjouter"));
    QVERIFY(w.agenda.Text10->isHidden());
    QVERIFY(w.agenda.cmdEnregistrer->isEnabled());
    QVERIFY(w.agenda.cmdComposer->isEnabled());
    QCOMPARE(w.boxes(), (Correspondent{"", ""}));
    const int before = w.prompter().messages.size();
    w.click(QStringLiteral("cmdEnregistrer"));
    // The engine refuses the empty record and its own text is shown, alone.
    const QString refusal = engineErrorFor(w.folder.directoryFile(), {"", ""});
    QVERIFY(!refusal.isEmpty());
    QVERIFY(w.prompter().messages.size() > before);
    // The first message after the click must be the engine's text.
    const testing::ShownMessage& shown = w.prompter().messages.at(before);
    QCOMPARE(shown.text, refusal);
    QCOMPARE(shown.icon, platform::Icon::None);
    QCOMPARE(shown.title, QStringLiteral("Calvora"));
    QVERIFY(w.folder.stored().isEmpty());
    QVERIFY(w.agenda.Text10->isHidden());

    // The first correspondent of an empty directory.
    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, QStringLiteral("Albert"));
    type(w.agenda.Text2, QStringLiteral("0102"));
    w.click(QStringLiteral("cmdEnregistrer"));
    // Exactly one record, the one just saved.
    QCOMPARE(w.folder.stored(), (QList<Correspondent>{{"Albert", "0102"}}));
    QCOMPARE(w.lines(), QStringList{"Albert"});
    // The count now reads "1".
    QCOMPARE(w.agenda.Text3->text(), QStringLiteral("1"));
}

// Ajouter, then Annuler, then MAJ rereads the empty directory: no lines, the notice shown, a blank
// count, empty boxes left unlocked, and the incomplete-record message again.
void DirectoryWindow::emptyDirectoryReload() {
    Window w(Nobody);
    w.click(QStringLiteral("cmdAjouter"));
    w.click(QStringLiteral("cmdAnnuler"));
    w.click(QStringLiteral("CmdMAJ"));
    QVERIFY(w.lines().isEmpty());
    QVERIFY(!w.agenda.Text10->isHidden());
    QCOMPARE(w.agenda.Text3->text(), QString());
    QVERIFY(!w.locked());
    QCOMPARE(w.boxes(), (Correspondent{"", ""}));
    QCOMPARE(w.prompter().messages.last().text, Incomplete);
}

// Click sequences, and the name expected afterwards, over the ordered set Bernard, Dupont, Martin.
void DirectoryWindow::navigationStaysAtEnds_data() {
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("name");
    QTest::newRow("next") << QStringList{"BtnSuivant"} << "Dupont";
    QTest::newRow("last") << QStringList{"BtnDernier"} << "Martin";
    // Suivant on the last record stays there, however many times it is clicked.
    QTest::newRow("next on last") << QStringList{"BtnDernier", "BtnSuivant"} << "Martin";
    QTest::newRow("next past last twice")
        << QStringList{"BtnDernier", "BtnSuivant", "BtnSuivant"} << "Martin";
    QTest::newRow("previous on first") << QStringList{"BtnPrecedent"} << "Bernard";
    QTest::newRow("previous") << QStringList{"BtnDernier", "BtnPrecedent"} << "Dupont";
    QTest::newRow("first") << QStringList{"BtnDernier", "BtnPremier"} << "Bernard";
}

// Both the name box and ancienNom follow the browsing. No message is shown at either end.
void DirectoryWindow::navigationStaysAtEnds() {
    QFETCH(QStringList, buttons);
    QFETCH(QString, name);
    Window w;
    for (const QString& button : buttons)
        w.click(button);
    QCOMPARE(w.agenda.Text1->text(), name);
    QCOMPARE(w.agenda.ancienNom(), name);
    QVERIFY(w.prompter().messages.isEmpty());
}

// MAJ leaves the boxes unlocked, and a browsing click locks them again.
void DirectoryWindow::navigationLocksBoxes() {
    Window w;
    w.click(QStringLiteral("CmdMAJ"));
    QVERIFY(!w.locked());
    w.click(QStringLiteral("BtnSuivant"));
    QVERIFY(w.locked());
}

// Two Dupont with numbers 02 and 03. The test does not assume which one comes first.
void DirectoryWindow::sameNamesEachLineShowsItsOwn() {
    Window w({{"Dupont", "02"}, {"Albert", "01"}, {"Dupont", "03"}});
    QCOMPARE(w.lines(), QStringList({"Albert", "Dupont", "Dupont"}));
    // The lines of the two Dupont stand in the order in which the browsing reaches them.
    w.click(QStringLiteral("BtnSuivant"));
    const QString firstDupont = w.agenda.Text2->text();
    w.click(QStringLiteral("BtnDernier"));
    const QString secondDupont = w.agenda.Text2->text();
    QVERIFY(secondDupont != firstDupont);
    // Back to Albert, so each following selection changes the record shown.
    w.click(QStringLiteral("BtnPremier"));
    w.selectLine(2);
    QCOMPARE(w.agenda.Text2->text(), secondDupont);
    w.selectLine(1);
    QCOMPARE(w.agenda.Text2->text(), firstDupont);
    QVERIFY(w.prompter().messages.isEmpty());
}

// One row per entry of Martins, named after it.
void DirectoryWindow::caseVariantsLeadToTheirOwnRecords_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < Martins.size(); ++row)
        QTest::newRow(qPrintable(Martins[row].name)) << row;
}

// Names equal but for case: a click on a line shows, changes and dials its own correspondent.
void DirectoryWindow::caseVariantsLeadToTheirOwnRecords() {
    QFETCH(int, row);
    testing::FakeModem modem;
    // Fails with the modem's own error text when its device cannot be made.
    QVERIFY2(modem.isReady(), qPrintable(modem.errorText()));
    qputenv("CALVORA_COM2", modem.devicePath().toLocal8Bit());
    Window w(Martins);
    // Set on the window's dialer before any dial.
    w.agenda.dialer().setAnswerTimeout(10000);
    QCOMPARE(w.lines(), QStringList({"Martin", "MARTIN", "martin"}));
    // Scrolls the row into view, then clicks the centre of its rectangle in viewport coordinates,
    // as a user's click.
    auto clickLine = [&w](int row) {
        w.agenda.List1->scrollTo(w.line(row));
        QTest::mouseClick(w.agenda.List1->viewport(), Qt::LeftButton, {},
                          w.agenda.List1->visualRect(w.line(row)).center());
    };
    clickLine(row);
    QCOMPARE(w.boxes(), Martins[row]);

    // For row 1, "222" becomes "2224".
    const QString changedNumber = Martins[row].number + QStringLiteral("4");
    w.click(QStringLiteral("cmdModifier"));
    w.agenda.Text2->setText(changedNumber);
    w.click(QStringLiteral("cmdEnregistrer"));
    QList<Correspondent> changed = Martins;
    changed[row].number = changedNumber;
    // Only the clicked row's number changes, so the change reached the record of that case variant
    // and no other.
    QCOMPARE(w.folder.stored(), changed);
    QCOMPARE(w.lines(), QStringList({"Martin", "MARTIN", "martin"}));

    // Premier moves away first, so the click that follows has to find the record again.
    w.click(QStringLiteral("BtnPremier"));
    clickLine(row);
    QCOMPARE(w.boxes(), (Correspondent{Martins[row].name, changedNumber}));
    w.click(QStringLiteral("cmdComposer"));
    QVERIFY(modem.waitForCommands(1, std::chrono::seconds(5)));
    // The modem receives the tone dial of the changed number, for example "ATDT 1114;\r" for row
    // 0, within 5 seconds.
    QCOMPARE(modem.commands().first(), "ATDT " + changedNumber.toLatin1() + ";\r");
    // Cleared so later tests do not inherit the port.
    qunsetenv("CALVORA_COM2");
}

// Names holding an apostrophe and double quotes. Their rows are looked up through lines() rather
// than assumed.
void DirectoryWindow::apostropheNameFound() {
    Window w({{"Martin", "01"}, {"L'Hôpital", "02"}, {"O'Neil \"Jo\"", "03"}});
    const int hopital = w.lines().indexOf(QStringLiteral("L'Hôpital"));
    const int oneil = w.lines().indexOf(QStringLiteral("O'Neil \"Jo\""));
    w.selectLine(oneil);
    QCOMPARE(w.boxes(), (Correspondent{"O'Neil \"Jo\"", "03"}));
    w.selectLine(hopital);
    QCOMPARE(w.boxes(), (Correspondent{"L'Hôpital", "02"}));
    QVERIFY(w.prompter().messages.isEmpty());
    // The selection changes no state.
    QCOMPARE(w.enabled(), QStringLiteral("10110111111111"));
    QVERIFY(w.locked());
}

void DirectoryWindow::clickOnSelectedLineShowsItAgain() {
    Window w;
    w.selectLine(1);
    w.click(QStringLiteral("BtnDernier"));
    QCOMPARE(w.agenda.Text1->text(), QStringLiteral("Martin"));
    QListView* list = w.agenda.List1;
    const QRect line = list->visualRect(w.line(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QCOMPARE(w.agenda.Text1->text(), QStringLiteral("Dupont"));
    // A click on another line selects it and shows it once.
    const QRect other = list->visualRect(w.line(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, other.center());
    QCOMPARE(w.agenda.Text1->text(), QStringLiteral("Bernard"));
}

// A directory of more lines than the list lays out at once: once events have run its last line
// has its place, and a name added keeps the list where it was scrolled.
void DirectoryWindow::longListKeepsItsPlaceOverAnAddition() {
    // Ten thousand numbered correspondents. The list is sized 300 by 300 and shown so that it lays
    // itself out, and QTRY_VERIFY waits until row 9999 has a place.
    Window w(testing::numberedCorrespondents(10000));
    QListView* list = w.agenda.List1;
    list->resize(300, 300);
    list->show();
    QTRY_VERIFY(list->visualRect(w.line(9999)).isValid());
    list->scrollTo(w.line(9000), QAbstractItemView::PositionAtTop);
    // The index at (5, 5) is the top visible row, 9000 after the scroll.
    const QModelIndex top = list->indexAt(QPoint(5, 5));
    QCOMPARE(top.row(), 9000);

    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, QStringLiteral("Zoe"));
    type(w.agenda.Text2, QStringLiteral("999999"));
    // The new name is appended as row 10000, as newNameAppendedLast shows, while the top visible
    // row stays 9000.
    w.click(QStringLiteral("cmdEnregistrer"));
    QTRY_VERIFY(list->visualRect(w.line(10000)).isValid());
    QCOMPARE(list->indexAt(QPoint(5, 5)).row(), 9000);
    list->scrollTo(w.line(10000));
    // A real click on the new last line shows Zoe's record.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(w.line(10000)).center());
    QCOMPARE(w.boxes(), (Correspondent{"Zoe", "999999"}));
}

// A new name goes at the end of the list rather than into its place by name. It stays last in the
// ordered set until MAJ sorts it in first.
void DirectoryWindow::newNameAppendedLast() {
    Window w;
    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, QStringLiteral("Aaron"));
    type(w.agenda.Text2, QStringLiteral("04"));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martin", "Aaron"}));
    QCOMPARE(w.boxes(), (Correspondent{"Aaron", "04"}));
    QVERIFY(w.folder.stored().contains(Correspondent{"Aaron", "04"}));
    // Last in the ordered set until the next reload.
    w.click(QStringLiteral("BtnDernier"));
    QCOMPARE(w.boxes(), (Correspondent{"Aaron", "04"}));
    w.click(QStringLiteral("CmdMAJ"));
    QCOMPARE(w.lines(), QStringList({"Aaron", "Bernard", "Dupont", "Martin"}));
}

// Two Dupont, 01 and 02, and Albert. The line renamed must be the one of the Dupont being changed.
void DirectoryWindow::modifiedNameReplacesItsOwnLine() {
    Window w({{"Dupont", "01"}, {"Dupont", "02"}, {"Albert", "03"}});
    // The last Dupont of the set is changed; its own line takes the new name, not the first
    // line that holds the old one.
    w.click(QStringLiteral("BtnDernier"));
    const Correspondent changed = w.boxes();
    QCOMPARE(changed.name, QStringLiteral("Dupont"));
    w.click(QStringLiteral("cmdModifier"));
    w.agenda.Text1->setText(QStringLiteral("Durand"));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.lines(), QStringList({"Albert", "Dupont", "Durand"}));
    const QList<Correspondent> stored = w.folder.stored();
    QVERIFY(stored.contains(Correspondent{"Durand", changed.number}));
    // Three records: a rename, not an addition.
    QCOMPARE(stored.size(), 3);
    w.selectLine(1);
    QCOMPARE(w.boxes(), (Correspondent{"Dupont", "01"}));
    w.selectLine(2);
    QCOMPARE(w.boxes(), (Correspondent{"Durand", changed.number}));
}

// Supprimer on Dupont asks a Yes/No Question. With no answer queued, the record goes, the boxes
// step back to Bernard, and the list keeps Dupont's line until MAJ.
void DirectoryWindow::deletedNameStaysUntilReload() {
    Window w;
    w.selectLine(1);
    w.click(QStringLiteral("cmdSupprimer"));
    const testing::ShownMessage& question = w.prompter().messages.last();
    QCOMPARE(question.text, QStringLiteral("Voulez vous supprimer l'enregistrement courant"));
    QCOMPARE(question.title, QStringLiteral("Attention"));
    QCOMPARE(question.buttons, platform::Buttons::YesNo);
    QCOMPARE(question.icon, platform::Icon::Question);
    QCOMPARE(w.folder.stored(),
             (QList<Correspondent>{{"Martin", "01 23 45"}, {"Bernard", "03 45 67"}}));
    // The step back shows the one before.
    QCOMPARE(w.boxes(), (Correspondent{"Bernard", "03 45 67"}));
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martin"}));
    w.selectLine(2);
    QCOMPARE(w.agenda.Text1->text(), QStringLiteral("Martin"));
    // Its line finds nothing: the record shown stays.
    w.selectLine(1);
    QCOMPARE(w.agenda.Text1->text(), QStringLiteral("Martin"));
    w.click(QStringLiteral("CmdMAJ"));
    QCOMPARE(w.lines(), QStringList({"Bernard", "Martin"}));
    // Only a non-empty count is required after the reload.
    QCOMPARE(w.agenda.Text3->text().isEmpty(), false);
}

// With Non queued, the three records remain and Bernard stays shown.
void DirectoryWindow::deleteAnswerNoKeepsRecord() {
    Window w;
    w.prompter().answers << platform::AnswerNo;
    w.click(QStringLiteral("cmdSupprimer"));
    QCOMPARE(w.folder.stored().size(), 3);
    QCOMPARE(w.boxes(), (Correspondent{"Bernard", "03 45 67"}));
}

// Deleting the only record sets the count to "0", not blank. The boxes keep Seul, the notice stays
// hidden, and the line stays. Only MAJ brings the notice back.
void DirectoryWindow::deleteOnlyCorrespondent() {
    Window w(QList<Correspondent>{{"Seul", "01"}});
    w.click(QStringLiteral("cmdSupprimer"));
    QVERIFY(w.folder.stored().isEmpty());
    QCOMPARE(w.agenda.Text3->text(), QStringLiteral("0"));
    QCOMPARE(w.boxes(), (Correspondent{"Seul", "01"}));
    QCOMPARE(w.prompter().messages.size(), 1); // the question only
    QVERIFY(w.agenda.Text10->isHidden());
    QCOMPARE(w.lines(), QStringList{"Seul"});
    w.click(QStringLiteral("CmdMAJ"));
    QVERIFY(!w.agenda.Text10->isHidden());
}

// Dupont is selected, and the click happens under a file size limit of 0, scoped to the block.
void DirectoryWindow::refusedDeletionIsTold() {
    Window w;
    w.selectLine(1); // Dupont
    {
        // No room for the deletion's journal: the engine refuses it.
        FileSizeLimit full(0);
        QVERIFY(full.isSet());
        w.click(QStringLiteral("cmdSupprimer"));
    }
    // Nothing is deleted, and two messages are shown: the question, then a refusal naming the
    // directory file in native separators, with Ok and no icon.
    QCOMPARE(w.folder.stored().size(), 3);
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage told = w.prompter().messages.last();
    QVERIFY2(told.text.contains(QDir::toNativeSeparators(w.folder.directoryFile())),
             qPrintable(told.text));
    QCOMPARE(told.buttons, platform::Buttons::Ok);
    QCOMPARE(told.icon, platform::Icon::None);
    // The window goes on as after a deletion: a step back.
    QCOMPARE(w.boxes(), (Correspondent{"Bernard", "03 45 67"}));
    // Boxes step back to Bernard as after a deletion, yet the count stays "3".
    QCOMPARE(w.agenda.Text3->text(), QStringLiteral("3"));
}

// Which box, how many characters it takes in silence, and the warning's second line: 32 for the
// name box, 15 for the number box.
void DirectoryWindow::lengthWarnings_data() {
    QTest::addColumn<bool>("nameBox");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("secondLine");
    QTest::newRow("name") << true << 32 << "Continuez la saisie ou annulez.";
    QTest::newRow("number") << false << 15 << "Enregistrez ou annulez.";
}

// Modifier, then the box is cleared and filled to the limit in silence. Two more keys each warn
// and are still inserted. For the number: 15 sevens, then "8" makes 16 and "9" makes 17, two
// warnings.
void DirectoryWindow::lengthWarnings() {
    QFETCH(bool, nameBox);
    QFETCH(int, limit);
    QFETCH(QString, secondLine);
    Window w;
    QLineEdit* box = nameBox ? w.agenda.Text1 : w.agenda.Text2;
    w.click(QStringLiteral("cmdModifier"));
    box->clear();
    type(box, QString(limit, QLatin1Char('7')));
    QCOMPARE(w.prompter().messages.size(), 0);
    type(box, QStringLiteral("89"));
    // A warning at each key once the box holds the limit; the keys are still taken.
    QCOMPARE(box->text().size(), limit + 2);
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage& warning = w.prompter().messages.first();
    QCOMPARE(warning.text,
             QStringLiteral("La longueur de l'enregistrement est atteinte.\r\n") + secondLine);
    QCOMPARE(warning.title, QStringLiteral("Chaîne trop longue ..."));
    QCOMPARE(warning.icon, platform::Icon::Information);
    // Backspace at 17 also warns, a third message, and removes a character, leaving 16.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(w.prompter().messages.size(), 3);
    QCOMPARE(box->text().size(), limit + 1);
}

// A 31-character name put in with setText, so no key event reaches the box. Saving it is refused
// with one message without an icon, and stored records, boxes, list and states stay as after the
// load.
void DirectoryWindow::tooLongSaveWritesNothing() {
    Window w;
    const QList<Correspondent> before = w.folder.stored();
    w.click(QStringLiteral("cmdModifier"));
    w.agenda.Text1->setText(QString(31, QLatin1Char('n')));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.prompter().messages.size(), 1);
    QCOMPARE(w.prompter().messages.first().icon, platform::Icon::None);
    QVERIFY(!w.prompter().messages.first().text.isEmpty());
    QCOMPARE(w.folder.stored(), before);
    QCOMPARE(w.boxes(), (Correspondent{"Bernard", "03 45 67"}));
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martin"}));
    QCOMPARE(w.enabled(), QStringLiteral("10110111111111"));
}

// The new record reuses Dupont's number. The engine's refusal is taken first, and the window must
// show that same text alone and keep everything else as loaded.
void DirectoryWindow::duplicateNumberWritesNothing() {
    Window w;
    const QList<Correspondent> before = w.folder.stored();
    const Correspondent twin{"Zoé", "02 34 56"};
    // Asked before the window's attempt. The test needs a non-empty refusal for Dupont's existing
    // number.
    const QString refusal = engineErrorFor(w.folder.directoryFile(), twin);
    QVERIFY(!refusal.isEmpty());
    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, twin.name);
    type(w.agenda.Text2, twin.number);
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage& shown = w.prompter().messages.first();
    QCOMPARE(shown.text, refusal);
    QCOMPARE(shown.buttons, platform::Buttons::Ok);
    QCOMPARE(shown.icon, platform::Icon::None);
    QCOMPARE(shown.title, QStringLiteral("Calvora"));
    QCOMPARE(w.folder.stored(), before);
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martin"}));
    QCOMPARE(w.boxes(), (Correspondent{"Bernard", "03 45 67"}));
    QCOMPARE(w.enabled(), QStringLiteral("10110111111111"));
    QVERIFY(w.locked());
    QCOMPARE(w.agenda.editMode(), calling::Agenda::EditMode::Browsing);
}

// After Ajouter then Annuler, Martin is shown, not Bernard. Modifying it then changes Martin's
// stored record in place, and his line takes the new name.
void DirectoryWindow::addCancelModifySaveChangesShownRecord() {
    Window w;
    w.click(QStringLiteral("cmdAjouter"));
    w.click(QStringLiteral("cmdAnnuler"));
    QCOMPARE(w.boxes(), (Correspondent{"Martin", "01 23 45"}));
    w.click(QStringLiteral("cmdModifier"));
    w.agenda.Text1->setText(QStringLiteral("Martine"));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.folder.stored(),
             (QList<Correspondent>{
                 {"Martine", "01 23 45"}, {"Dupont", "02 34 56"}, {"Bernard", "03 45 67"}}));
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martine"}));
}

// A record just added is the one that a following modification changes. Both fields change and no
// message is shown.
void DirectoryWindow::saveThenModifyChangesNewCorrespondent() {
    Window w;
    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, QStringLiteral("Zoé"));
    type(w.agenda.Text2, QStringLiteral("09"));
    w.click(QStringLiteral("cmdEnregistrer"));
    w.click(QStringLiteral("cmdModifier"));
    w.agenda.Text1->setText(QStringLiteral("Zoé Blanc"));
    w.agenda.Text2->setText(QStringLiteral("09 10"));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.prompter().messages.size(), 0);
    QCOMPARE(w.folder.stored(), (QList<Correspondent>{{"Martin", "01 23 45"},
                                                      {"Dupont", "02 34 56"},
                                                      {"Bernard", "03 45 67"},
                                                      {"Zoé Blanc", "09 10"}}));
    QCOMPARE(w.lines(), QStringList({"Bernard", "Dupont", "Martin", "Zoé Blanc"}));
    QCOMPARE(w.boxes(), (Correspondent{"Zoé Blanc", "09 10"}));
}

// The number index tells "é" from "É" while a search on a text does not: the new correspondent
// must become current by itself, not through a search that finds its look-alike first.
void DirectoryWindow::newCorrespondentCurrentBesideAnAlikeNumber() {
    // One record whose number is "é1".
    Window w(QList<Correspondent>{{"Albert", "é1"}});
    // "É1" is the number "é1" to the engine, which compares regardless of case: refused.
    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, QStringLiteral("Zoé"));
    type(w.agenda.Text2, QStringLiteral("É1"));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.prompter().messages.size(), 1);
    // The refusal text names the field Num.
    QVERIFY(w.prompter().messages.first().text.contains(QStringLiteral("Num")));
    QCOMPARE(w.folder.stored().size(), 1);
    // "E1" differs by its accent: stored beside it, and the next change reaches it.
    w.click(QStringLiteral("cmdAjouter"));
    type(w.agenda.Text1, QStringLiteral("Zoé"));
    type(w.agenda.Text2, QStringLiteral("E1"));
    w.click(QStringLiteral("cmdEnregistrer"));
    QCOMPARE(w.folder.stored().size(), 2);
    w.click(QStringLiteral("cmdModifier"));
    w.agenda.Text1->setText(QStringLiteral("Zoé Blanc"));
    w.click(QStringLiteral("cmdEnregistrer"));
    // The rename adds no message to the first refusal, and reaches the record numbered E1.
    QCOMPARE(w.prompter().messages.size(), 1);
    const QList<Correspondent> stored = w.folder.stored();
    QVERIFY(stored.contains(Correspondent{"Albert", "é1"}));
    QVERIFY(stored.contains(Correspondent{"Zoé Blanc", "E1"}));
    QCOMPARE(w.lines(), QStringList({"Albert", "Zoé Blanc"}));
}

// Two modifications in a row of the record shown, Bernard. The second renames the line that the
// first renamed.
void DirectoryWindow::secondModificationRenamesItsLine() {
    Window w;
    for (const QString& name : {QStringLiteral("Bernadette"), QStringLiteral("Bernardin")}) {
        w.click(QStringLiteral("cmdModifier"));
        w.agenda.Text1->setText(name);
        w.click(QStringLiteral("cmdEnregistrer"));
    }
    QCOMPARE(w.lines(), QStringList({"Bernardin", "Dupont", "Martin"}));
    QVERIFY(w.folder.stored().contains(Correspondent{"Bernardin", "03 45 67"}));
}

// The Delete key in the number box starts a modification: boxes unlocked, with only Enregistrer
// and Annuler on.
void DirectoryWindow::deleteKeyStartsModification() {
    Window w;
    QTest::keyClick(w.agenda.Text2, Qt::Key_Delete);
    QVERIFY(!w.locked());
    QCOMPARE(w.enabled(), QStringLiteral("01001000000000"));
}

// For each box, any selection is cleared, then a mouse FocusIn is sent straight to it. The whole
// text must then be selected.
void DirectoryWindow::focusSelectsWholeText() {
    Window w;
    for (QLineEdit* box : {w.agenda.Text1, w.agenda.Text2}) {
        box->deselect();
        QFocusEvent arriving(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(box, &arriving);
        QCOMPARE(box->selectedText(), box->text());
        // Non-empty, so that an empty selection cannot match an empty text.
        QVERIFY(!box->text().isEmpty());
    }
}

// The toolbar's Agenda button is set to 1. Fermer closes the window and resets it to 0, and
// opening again counts a second load showing Bernard.
void DirectoryWindow::closeReleasesButtonOne() {
    Window w;
    w.frame.toolbar().setValue(ui::ToolButton::Agenda, 1);
    w.click(QStringLiteral("cmdFermer"));
    QVERIFY(!w.frame.isOpen<calling::Agenda>());
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Agenda), 0);
    // Opening it again runs the load afresh.
    calling::Agenda& again = w.frame.open<calling::Agenda>(w.frame.session);
    QCOMPARE(w.frame.loads<calling::Agenda>(), 2);
    QCOMPARE(again.Text1->text(), QStringLiteral("Bernard"));
}

// Escape on the window closes it.
void DirectoryWindow::escapeCloses() {
    Window w;
    QTest::keyClick(&w.agenda, Qt::Key_Escape);
    QVERIFY(!w.frame.isOpen<calling::Agenda>());
}

// Columns: empty directory or not, the focused widget, the key, whether a dial is attempted, and
// the name shown after the key.
void DirectoryWindow::enterPressesFocusedButtonElseDial_data() {
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("dials");
    QTest::addColumn<QString>("name"); // shown after the key
    // Return on a focused Dernier acts as Dernier and shows Martin, with no dial.
    QTest::newRow("Dernier") << false << "BtnDernier" << int(Qt::Key_Return) << false << "Martin";
    QTest::newRow("Dernier, keypad Enter")
        << false << "BtnDernier" << int(Qt::Key_Enter) << false << "Martin";
    QTest::newRow("Suivant") << false << "BtnSuivant" << int(Qt::Key_Return) << false << "Dupont";
    // Return on a focused Ajouter starts an addition, which empties the name box.
    QTest::newRow("Ajouter") << false << "cmdAjouter" << int(Qt::Key_Return) << false << "";
    QTest::newRow("Composer") << false << "cmdComposer" << int(Qt::Key_Return) << true << "Bernard";
    // In the name box, Return goes to the default button Composer, which dials; Bernard stays
    // shown.
    QTest::newRow("name box") << false << "Text1" << int(Qt::Key_Return) << true << "Bernard";
    QTest::newRow("list") << false << "List1" << int(Qt::Key_Enter) << true << "Bernard";
    // An empty directory has nothing to dial, so no message follows.
    QTest::newRow("name box, nothing to dial")
        << true << "Text1" << int(Qt::Key_Return) << false << "";
}

// As on Windows: a focused button takes Enter itself; the default button Composer gets it only
// when the focus is on no other button.
void DirectoryWindow::enterPressesFocusedButtonElseDial() {
    QFETCH(bool, empty);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, dials);
    QFETCH(QString, name);
    Window w(empty ? Nobody : Three);
    // Port 2 is pointed at a path named pas-de-port in the program folder. A dial then shows the
    // port-unavailable message for port 2, which marks the attempt.
    qputenv("CALVORA_COM2", QFile::encodeName(w.folder.path() + QStringLiteral("/pas-de-port")));
    const int before = w.prompter().messages.size();
    auto* focused = w.agenda.findChild<QWidget*>(focus);
    focused->setFocus();
    // The focus decides which button takes the key, so it is checked before the key is sent.
    QCOMPARE(w.agenda.focusWidget(), focused);
    QTest::keyClick(focused, Qt::Key(key));
    QCOMPARE(w.shown(calling::portUnavailableMessage(2)), dials ? 1 : 0);
    // Without a dial, no message at all follows the key.
    if (!dials)
        QCOMPARE(w.prompter().messages.size(), before);
    QCOMPARE(w.agenda.Text1->text(), name);
    qunsetenv("CALVORA_COM2");
}

// Aide sends one Topic request for the window's keyword, into the help file of the program folder.
void DirectoryWindow::helpAtItsTopic() {
    Window w;
    w.click(QStringLiteral("cmdAide"));
    QCOMPARE(w.frame.test.help->requests.size(), 1);
    const testing::HelpRequest& request = w.frame.test.help->requests.first();
    QCOMPARE(request.kind, testing::HelpRequest::Topic);
    QCOMPARE(request.keyword, QStringLiteral("Répertoire téléphonique"));
    QCOMPARE(request.file, storage::helpPath(w.folder.path()));
}

// Printing an empty directory is refused with an Information message and its own title.
void DirectoryWindow::printRefusesEmptyList() {
    Window w(Nobody);
    const int before = w.prompter().messages.size();
    w.click(QStringLiteral("cmdImprimer"));
    QCOMPARE(w.prompter().messages.size(), before + 1);
    const testing::ShownMessage& refused = w.prompter().messages.last();
    QCOMPARE(refused.text, QStringLiteral("Il n'y a aucun enregistrement à imprimer."));
    QCOMPARE(refused.title, QStringLiteral("Erreur d'écriture..."));
    QCOMPARE(refused.icon, platform::Icon::Information);
}

// The answer queued for the question about replacing the file.
void DirectoryWindow::printAsksBeforeReplacing_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Non") << platform::AnswerNo;
    QTest::newRow("Oui") << platform::AnswerYes;
}

// An older Agenda.txt is written first, so Imprimer asks whether to replace it. Non keeps its
// bytes; Oui writes a file that opens with the list's header line.
void DirectoryWindow::printAsksBeforeReplacing() {
    QFETCH(int, answer);
    Window w;
    const QString exportPath = storage::printPath(w.folder.path(), QStringLiteral("Agenda.txt"));
    {
        QFile old(exportPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien export\r\n");
    }
    w.prompter().answers << answer;
    w.click(QStringLiteral("cmdImprimer"));
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage& question = w.prompter().messages.first();
    QCOMPARE(question.text,
             QStringLiteral("Le fichier Agenda.txt existe déjà. Voulez-vous le remplacer ?"));
    QCOMPARE(question.title, QStringLiteral("Fichier existant.!..."));
    QCOMPARE(question.buttons, platform::Buttons::YesNo);
    QCOMPARE(question.icon, platform::Icon::Question);
    QFile after(exportPath);
    // A file that cannot be opened reads as empty, so both checks fail on it.
    const bool readable = after.open(QIODevice::ReadOnly);
    const QByteArray content = readable ? after.readAll() : QByteArray();
    if (answer == platform::AnswerNo)
        QCOMPARE(content, QByteArray("ancien export\r\n"));
    else
        QVERIFY(content.startsWith("Calvora - Liste des correspondants\r\n"));
}

// Martin is deleted with Oui and no reload follows, then Imprimer writes the export.
void DirectoryWindow::printWritesEveryStoredCorrespondentByName() {
    Window w;
    // Deleted without a reload: the list still names Martin, the export no longer does.
    w.selectLine(2); // Martin
    w.prompter().answers << platform::AnswerYes;
    w.click(QStringLiteral("cmdSupprimer"));
    w.click(QStringLiteral("cmdImprimer"));
    QFile exported(storage::printPath(w.folder.path(), QStringLiteral("Agenda.txt")));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // Split on "\r\n", the export's line ending.
    const QStringList lines = QString::fromUtf8(exported.readAll()).split(QStringLiteral("\r\n"));
    // Lines holding two pairs of digits separated by a space are the record lines; the header
    // lines do not match.
    const QStringList details = lines.filter(QRegularExpression(QStringLiteral("\\d\\d \\d\\d")));
    // Only the stored records, ordered by name, with the names padded so the numbers start in one
    // column.
    QCOMPARE(details,
             QStringList({QStringLiteral("Bernard                         03 45 67      "),
                          QStringLiteral("Dupont                          02 34 56      ")}));
}

// False removes the template EtatAgenda.rpt instead of filling the disk.
void DirectoryWindow::printFailureIsTold_data() {
    QTest::addColumn<bool>("diskFull"); // else the template is missing
    QTest::newRow("template missing") << false;
    QTest::newRow("disk full") << true;
}

// Either failure shows one message with its title and opening words, and leaves no Agenda.txt.
void DirectoryWindow::printFailureIsTold() {
    QFETCH(bool, diskFull);
    Window w;
    if (!diskFull)
        QVERIFY(QFile::remove(
            storage::templatePath(w.folder.path(), QStringLiteral("EtatAgenda.rpt"))));
    const int before = w.prompter().messages.size();
    {
        // The optional applies the limit of 0 only in the disk-full row, within the block.
        std::optional<FileSizeLimit> full;
        if (diskFull)
            full.emplace(0);
        w.click(QStringLiteral("cmdImprimer"));
    }
    QCOMPARE(w.prompter().messages.size(), before + 1);
    const testing::ShownMessage& told = w.prompter().messages.last();
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    QVERIFY(told.text.startsWith(QStringLiteral("Le répertoire n'a pas pu être imprimé dans ")));
    QVERIFY(!QFileInfo::exists(storage::printPath(w.folder.path(), QStringLiteral("Agenda.txt"))));
}

// Bytes a file may take: 0 fails at once, while 100 lets the write start and fail on the way.
void DirectoryWindow::failedPrintKeepsTheOlderFile_data() {
    QTest::addColumn<int>("room"); // bytes a file may take
    QTest::newRow("disk full") << 0;
    QTest::newRow("disk filling during the write") << 100;
}

// With an older Agenda.txt in place, a failed print keeps it byte for byte and says so at the end
// of its message.
void DirectoryWindow::failedPrintKeepsTheOlderFile() {
    QFETCH(int, room);
    Window w;
    const QString exportPath = storage::printPath(w.folder.path(), QStringLiteral("Agenda.txt"));
    {
        QFile old(exportPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien export\r\n");
    }
    {
        // rlim_t is the POSIX type of a resource limit.
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.isSet());
        w.click(QStringLiteral("cmdImprimer")); // Oui to the question, then the write fails
    }
    QFile after(exportPath);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("ancien export\r\n"));
    // Two messages: the replace question, then the failure.
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage& told = w.prompter().messages.last();
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    QVERIFY2(told.text.startsWith(QStringLiteral("Le répertoire n'a pas pu être imprimé dans ")),
             qPrintable(told.text));
    QVERIFY2(told.text.endsWith(QStringLiteral("L'ancien fichier est conservé.")),
             qPrintable(told.text));
    // The export folder holds Agenda.txt and no other file after the failure.
    QCOMPARE(QFileInfo(exportPath).dir().entryList(QDir::Files),
             QStringList{QStringLiteral("Agenda.txt")});
}

// Counts of six and seven digits must fit whole in Text3.
void DirectoryWindow::largeCountShownWhole() {
    Window w;
    for (const QString& count : {QStringLiteral("100000"), QStringLiteral("1000000")}) {
        w.agenda.Text3->setText(count);
        QVERIFY2(testing::wholeTextShown(w.agenda.Text3), qPrintable(count));
    }
}

// With no directory file, one non-empty error without an icon, titled Calvora, is shown at load,
// with the notice visible and Composer off.
void DirectoryWindow::unreadableDirectoryOpensEmpty() {
    Window w(Nobody, false);
    QVERIFY(!w.prompter().messages.isEmpty());
    const testing::ShownMessage error = w.prompter().messages.first();
    QCOMPARE(error.icon, platform::Icon::None);
    QCOMPARE(error.title, QStringLiteral("Calvora"));
    QVERIFY(!error.text.isEmpty());
    QCOMPARE(w.shown(error.text), 1);
    QVERIFY(!w.agenda.Text10->isHidden());
    QVERIFY(!w.agenda.cmdComposer->isEnabled());
    // Every command is safe without a directory.
    for (const char* name : {"BtnPremier", "BtnSuivant", "BtnPrecedent", "BtnDernier",
                             "cmdModifier", "cmdSupprimer", "cmdAjouter"})
        w.click(QLatin1String(name));
    // The last click was cmdAjouter, so the typing goes into an addition.
    type(w.agenda.Text1, QStringLiteral("Nom"));
    type(w.agenda.Text2, QStringLiteral("01"));
    w.click(QStringLiteral("cmdEnregistrer"));
    // The save shows the load's error a second time.
    QCOMPARE(w.shown(error.text), 2);
    w.click(QStringLiteral("cmdAjouter"));
    w.click(QStringLiteral("cmdAnnuler"));
    w.click(QStringLiteral("CmdMAJ"));
    // Ajouter, Annuler, then MAJ shows it a third time.
    QCOMPARE(w.shown(error.text), 3);
    // None of these commands creates the directory file.
    QVERIFY(!QFile::exists(w.folder.directoryFile()));
    w.click(QStringLiteral("cmdFermer"));
    QVERIFY(!w.frame.isOpen<calling::Agenda>());
}

// Reading and printing show the busy cursor while they run, and never behind a message, which
// waits for the user.
void DirectoryWindow::busyCursorWhileReadingOrPrinting() {
    Window w;
    // Notes the cursor at each reset of the list's model, which is when a read refills the list.
    QList<Qt::CursorShape> whileReading;
    connect(w.agenda.List1->model(), &QAbstractItemModel::modelReset, this,
            [&] { whileReading << testing::shownCursor(); });
    QList<Qt::CursorShape> underMessages;
    // Notes the cursor at each message the prompter shows.
    testing::noteCursorUnderMessages(w.prompter(), underMessages);

    // A reload resets the list once, under the wait cursor, and ends with the arrow.
    w.click(QStringLiteral("CmdMAJ"));
    QCOMPARE(whileReading, QList<Qt::CursorShape>{Qt::WaitCursor});
    QCOMPARE(testing::shownCursor(), Qt::ArrowCursor);

    // A failed printing, then a failed reading: each message with the usual cursor.
    QVERIFY(
        QFile::remove(storage::templatePath(w.folder.path(), QStringLiteral("EtatAgenda.rpt"))));
    w.click(QStringLiteral("cmdImprimer"));
    QCOMPARE(w.prompter().messages.size(), 1);
    QVERIFY(w.prompter().messages.last().text.startsWith(
        QStringLiteral("Le répertoire n'a pas pu être imprimé")));
    const QString file = w.folder.directoryFile();
    // The directory file is moved aside, so the next MAJ fails to read. The list is still reset,
    // under the wait cursor.
    QVERIFY(QFile::rename(file, file + QStringLiteral(".ailleurs")));
    w.click(QStringLiteral("CmdMAJ"));
    QCOMPARE(whileReading.size(), 2);
    QCOMPARE(whileReading.last(), Qt::WaitCursor);
    // At least the print failure and the read failure were noted, each under the arrow.
    QVERIFY(underMessages.size() >= 2);
    for (Qt::CursorShape shape : underMessages)
        QCOMPARE(shape, Qt::ArrowCursor);
    QCOMPARE(testing::shownCursor(), Qt::ArrowCursor);
}

// Each command with the records expected once the lock has gone. A deletion removes Bernard, the
// record shown; an addition appends Zoé; a change turns Bernard into Zoé 09.
void DirectoryWindow::lockWaitShowsTheBusyCursor_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<Correspondent>>("stored");
    QTest::newRow("deletion") << "cmdSupprimer" << QList<Correspondent>{Three[0], Three[1]};
    QTest::newRow("addition") << "cmdAjouter" << (Three + QList<Correspondent>{{"Zoé", "09"}});
    QTest::newRow("change") << "cmdModifier"
                            << QList<Correspondent>{Three[0], Three[1], {"Zoé", "09"}};
}

// A write that meets a directory locked by another program waits under the busy cursor, which
// goes before any message.
void DirectoryWindow::lockWaitShowsTheBusyCursor() {
    // Prepares the addition or change, then clicks the write while another holder keeps the
    // directory locked.
    QFETCH(QString, command);
    QFETCH(QList<Correspondent>, stored);
    Window w; // Bernard shown
    if (command != QLatin1String("cmdSupprimer")) {
        w.click(command);
        w.agenda.Text1->setText(QStringLiteral("Zoé"));
        // The number is cleared, then typed key by key. In an addition, Enregistrer is enabled
        // once a number is typed, as states shows.
        w.agenda.Text2->clear();
        type(w.agenda.Text2, QStringLiteral("09"));
    }
    QList<Qt::CursorShape> underMessages;
    testing::noteCursorUnderMessages(w.prompter(), underMessages);
    // -1 until the lock holder reports the cursor it saw while the window waited.
    int cursor = -1;
    {
        testing::LockHeldDuringWait lock(w.folder.directoryFile());
        QVERIFY(lock.isLocked());
        if (command == QLatin1String("cmdSupprimer"))
            w.click(command); // Oui to the question
        else
            w.click(QStringLiteral("cmdEnregistrer"));
        cursor = lock.cursorDuringWait();
    }
    // The wait ran under the wait cursor.
    QCOMPARE(cursor, int(Qt::WaitCursor));
    // No override cursor remains once the write is done.
    QVERIFY(!QApplication::overrideCursor());
    for (Qt::CursorShape shape : underMessages)
        QCOMPARE(shape, Qt::ArrowCursor);
    // The write took effect once the lock was released.
    QCOMPARE(w.folder.stored(), stored);
}

// QTEST_MAIN makes the QApplication the widgets need and runs every slot. The moc include supplies
// the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(DirectoryWindow)
#include "tst_directory.moc"
