/*
 * Tests the call-counter window by opening it beneath the directory window in a test frame that
 * supplies a settable clock and recorders for messages, printouts and help requests. Before each
 * test, init builds a fresh temporary folder with the data subfolders, an empty call log and a
 * directory holding one complete correspondent, then builds the frame over that folder. cleanup
 * destroys the frame before the folder. Most tests start a call with dial(), which hands the
 * correspondent to the session and stops the real tick timer, then advance the count by calling
 * the tick handler directly. Results are read from widget texts and colours, the report file's
 * bytes, the records read back from the call log, and what the frame's recorders noted.
 */
#include "support/BusyWatch.h"
#include "support/CallingFrame.h"
#include "support/FileSizeLimit.h"
#include "support/LogFolder.h"

#include "calling/Agenda.h"
#include "calling/CallStore.h"
#include "calling/Calvora.h"
#include "common/MessageText.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using testing::CallingFrame;

namespace {

// Reads the palette's Window colour, which is what the tests compare against the expected fill of
// windows, panels and labels.
QColor background(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

// A file that cannot be opened gives an empty array, so a missing report file simply compares
// unequal instead of stopping the test here.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads back every record of the call log kept under the given folder, in the order the support
// helper returns them.
QList<common::Comm> storedCalls(const QString& programFolder) {
    return testing::storedCalls(storage::callLogPath(programFolder));
}

// The seven directory commands that a call locks and its stop must release; the tests disable them
// to stand in for a dial and then check each one is enabled again.
QList<QPushButton*> directoryButtons(calling::Agenda& agenda) {
    return {agenda.cmdAjouter, agenda.cmdEnregistrer, agenda.cmdSupprimer, agenda.cmdModifier,
            agenda.cmdAnnuler, agenda.CmdMAJ,         agenda.cmdComposer};
}

} // namespace

// Slots are run by QTest one after another, with init before and cleanup after each, so every test
// starts on new files and new windows.
class CounterWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadLaysOutTheWindow();
    void loadTakesTheDay_data();
    void loadTakesTheDay();
    void startWithEmptyNameDoesNotCount();
    void callIsCountedAndRecorded();
    void secondStopWithoutStartRecordsTheSameCall();
    void stopBeforeFirstTickRecordsNoEarlierTexts();
    void dayOfCounterIsTheLoadsDay();
    void stopReopensAClosedDirectoryAndKeepsAHiddenOneHidden();
    void stopStoresBeforeTheDirectoryAsksAnything();
    void lockedCallLogWaitsUnderTheBusyCursor();
    void unwritableReportFileIsReported();
    void unwritableCallLogIsReported();
    void fullDiskLeavesNoPartOfTheBlock();
    void reportFilePanelShowsTheFile();
    void printoutPrintsEveryItem();
    void printoutWithoutFileShowsTheMessage();
    void printoutFailureIsTold_data();
    void printoutFailureIsTold();
    void helpOpensItsTopic();
    void tipsFollowTheMouse();
    void escapeClosesOnlyWhileCloseIsEnabled();
    void enterPressesTheDefaultButton();
    void enterGoesToTheFocusedButton_data();
    void enterGoesToTheFocusedButton();
    void countStaysAtItsLongestText();
    void onlyTheDialPressesGo();

private:
    // Helpers shared by the tests; openWindows, dial and tickAt all work on frame_ and so need
    // init to have run first.
    calling::Calvora& openWindows();
    void dial(calling::Calvora& counter, const QString& name, const QString& number);
    void tickAt(calling::Calvora& counter, const QTime& time);
    // Built from the temporary folder, so each test reads and writes its own report file.
    QString reportPath() const { return storage::reportTextPath(dir_->path()); }

    // Owns the temporary folder that holds every data file; it must outlive frame_.
    std::unique_ptr<QTemporaryDir> dir_;
    // Hosts both windows, the session between them and the test doubles reached through test.
    std::unique_ptr<CallingFrame> frame_;
};

void CounterWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // A failed check returns from init at once, before any file is created in an unusable folder.
    QVERIFY(dir_->isValid());
    // The subfolders must exist before the call log and the directory are created inside them.
    for (const QString& sub : storage::DataFolders)
        QVERIFY(QDir(dir_->path()).mkpath(sub));
    // An empty call log, so every test can count its stored calls from zero.
    storage::createCallLog(storage::callLogPath(dir_->path()));
    storage::createDirectory(storage::directoryPath(dir_->path()));
    // One correspondent, so that the directory's load finds a complete record.
    auto directory = storage::Database::open(storage::directoryPath(dir_->path()));
    storage::Recordset agenda = directory->openTable(QStringLiteral("Agenda"));
    agenda.addNew();
    agenda.setField(QStringLiteral("Num"), QStringLiteral("0102030405"));
    agenda.setField(QStringLiteral("Noms"), QStringLiteral("Dupont"));
    agenda.update();
    // The frame is built last, over files that now exist, because it is constructed from the
    // folder's path.
    frame_ = std::make_unique<CallingFrame>(dir_->path());
}

void CounterWindowTest::cleanup() {
    // The frame goes first so its windows and their open files are released before the folder is
    // removed.
    frame_.reset();
    dir_.reset();
}

// As at start-up: the directory first, the counter beneath it.
calling::Calvora& CounterWindowTest::openWindows() {
    // open<T> is also used throughout the tests to reach a window that is already open; the stop
    // tests check through loads<T>() that doing so reloads nothing.
    frame_->open<calling::Agenda>(frame_->session);
    return frame_->open<calling::Calvora>(frame_->session);
}

// What the dial does once the modem has answered: the counter takes the call, the directory
// locks its commands.
void CounterWindowTest::dial(calling::Calvora& counter, const QString& name,
                             const QString& number) {
    // The session takes the number before the name, which is the reverse of dial's own parameters.
    // The call's start is the clock's current time of day.
    frame_->session.handOver({number, name}, frame_->test.clock->current.time());
    // The ticks are driven by the test through the tick handler.
    counter.TimerCompteur->stop();
}

void CounterWindowTest::tickAt(calling::Calvora& counter, const QTime& time) {
    // Only the time changes and the date is kept. Each tick adds exactly one second, whatever the
    // clock says, and the clock decides only the tariff band. For example, ticks at 07:59:59.500,
    // 08:00:00 and 08:00:00.500 give a count of 00:00:03.
    frame_->test.clock->current.setTime(time);
    counter.tickCompteur();
}

void CounterWindowTest::loadLaysOutTheWindow() {
    // A fixed clock, so that both clock labels can be compared with 14:05:09 right after the load.
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 4), QTime(14, 5, 9));
    calling::Calvora& counter = openWindows();
    QCOMPARE(counter.windowTitle(), QStringLiteral("Compteur de Téléphone"));
    // Sizes and positions are stated in twips and converted through ui::twipsRect, the same way
    // the window states its own layout.
    QCOMPARE(counter.geometry(), ui::twipsRect(570, 657, 7600, 5750));
    QCOMPARE(background(&counter), QColor(128, 128, 128));
    for (QWidget* panel : {counter.Picture2, counter.Picture3, counter.Picture4}) {
        // All three panels share one rectangle and one colour; the stacking order alone decides
        // which of them is seen.
        QCOMPARE(panel->geometry(), ui::twipsRect(825, 225, 5715, 4215));
        QCOMPARE(background(panel), QColor(0, 192, 192));
    }
    // Picture4 in front, Picture3 behind it, Picture2 at the back.
    const QObjectList order = counter.children();
    // In Qt the list of children follows the stacking order, with later entries drawn above
    // earlier ones, so comparing indexes checks which panel is in front.
    QVERIFY(order.indexOf(counter.Picture2) < order.indexOf(counter.Picture3));
    QVERIFY(order.indexOf(counter.Picture3) < order.indexOf(counter.Picture4));

    QCOMPARE(counter.cmdFermer->geometry(), ui::twipsRect(1650, 4725, 1215, 465));
    QCOMPARE(counter.cmdFermer->text(), QStringLiteral("&Fermer"));
    QCOMPARE(counter.cmdStop->geometry(), ui::twipsRect(2025, 2475, 1890, 420));
    QCOMPARE(counter.cmdStop->text(), QStringLiteral("Sto&p"));
    QCOMPARE(counter.Heure->geometry(), ui::twipsRect(2025, 3375, 1935, 375));
    QCOMPARE(counter.Heure->font().family(), QStringLiteral("Arial"));
    QCOMPARE(counter.Heure->font().pointSizeF(), 12.0);
    QVERIFY(counter.Heure->font().bold());
    QCOMPARE(background(counter.Heure), QColor(64, 64, 64));
    QCOMPARE(counter.cmdGo->geometry(), ui::twipsRect(6525, 1275, 615, 495));
    QCOMPARE(counter.findChild<QLabel*>(QStringLiteral("Label15"))->text(),
             QStringLiteral(" Lancer le Compteur de téléphone"));
    QCOMPARE(counter.Label29->text(), QStringLiteral("Contenu du Fichier-Rapport \"Calvora.txt\""));
    QCOMPARE(counter.List1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(counter.cmdImprime->text(), QStringLiteral("&Sortie papier"));
    // The call's state is the counter's, not hidden labels'.
    for (const char* name : {"Label1", "HD", "sec"})
        QVERIFY(!counter.findChild<QLabel*>(QLatin1String(name)));
    // Nothing has been counted yet when the window is first loaded.
    QCOMPARE(counter.compteur().elapsedSeconds(), 0);

    // Initial texts.
    for (QLabel* label :
         {counter.Label18, counter.Label20, counter.Label22, counter.Label24, counter.Label28})
        QCOMPARE(label->text(), QStringLiteral("Vide"));
    for (QLabel* label : {counter.Label8, counter.Label30}) {
        QCOMPARE(label->text(), QStringLiteral("Libellé du Tarif"));
        QCOMPARE(background(label), QColor(192, 192, 192));
        QVERIFY(label->autoFillBackground());
    }
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:00"));
    QVERIFY(counter.Dest->text().isEmpty());
    QVERIFY(counter.Tel->text().isEmpty());
    QCOMPARE(counter.compteur().band(), common::Tariff::None);
    // Label31 has no frame, unlike the other labels checked here.
    QCOMPARE(counter.Label31->frameStyle(), int(QFrame::NoFrame));
    // The clock shows the time at once and every second.
    QCOMPARE(counter.Label4->text(), QStringLiteral("14:05:09"));
    QCOMPARE(counter.Label36->text(), QStringLiteral("14:05:09"));
    QVERIFY(counter.TimerHeure->isActive());
    QCOMPARE(counter.TimerHeure->interval(), 1000);
    // The clock is moved and the handler is called directly, so the check does not depend on
    // TimerHeure actually firing.
    frame_->test.clock->current.setTime(QTime(14, 5, 10));
    counter.tickHeure();
    QCOMPARE(counter.Label4->text(), QStringLiteral("14:05:10"));
    QCOMPARE(counter.Label36->text(), QStringLiteral("14:05:10"));
    // Loading starts only the clock timer; the call timer waits for a start.
    QVERIFY(!counter.TimerCompteur->isActive());
}

// Each row gives a date, the upper-case text both date labels should show, the lower-case text the
// session keeps, and whether the day counts as a Saturday. For example, 2000-01-08 gives "SAMEDI
// 08/01/00" and true.
void CounterWindowTest::loadTakesTheDay_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("dateDuJour");
    QTest::addColumn<bool>("samedi");
    QTest::newRow("monday") << QDate(2000, 1, 3) << "LUNDI 03/01/00"
                            << "lundi 03/01/00" << false;
    QTest::newRow("saturday") << QDate(2000, 1, 8) << "SAMEDI 08/01/00"
                              << "samedi 08/01/00" << true;
    QTest::newRow("christmas") << QDate(2024, 12, 25) << "MERCREDI 25/12/24"
                               << "mercredi 25/12/24" << false;
}

void CounterWindowTest::loadTakesTheDay() {
    QFETCH(QDate, day);
    frame_->test.clock->current = QDateTime(day, QTime(10, 0, 0));
    calling::Calvora& counter = openWindows();
    // Label10 and Label31 show the same day text.
    QTEST(counter.Label10->text(), "shown");
    QTEST(counter.Label31->text(), "shown");
    QTEST(frame_->session.day().DateDuJour, "dateDuJour");
    QTEST(counter.dayOfCounter().flags.Samedi, "samedi");
    // The call date is the day written as dd/MM/yy; 2000-01-03 gives "03/01/00".
    QCOMPARE(counter.dayOfCounter().DateAppel, day.toString(QStringLiteral("dd/MM/yy")));

    // A load on another day takes that day afresh.
    counter.cmdFermer->click();
    // Fermer closes the window rather than hiding it, so the next open has to load it again.
    QVERIFY(!frame_->isOpen<calling::Calvora>());
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 5), QTime(10, 0, 0));
    // 2000-01-05 is a Wednesday, so the new load must give a weekday with neither Saturday nor
    // holiday set.
    calling::Calvora& again = frame_->open<calling::Calvora>(frame_->session);
    QCOMPARE(again.Label10->text(), QStringLiteral("MERCREDI 05/01/00"));
    QCOMPARE(frame_->session.day().DateDuJour, QStringLiteral("mercredi 05/01/00"));
    QVERIFY(again.dayOfCounter().flags.Semaine);
    QVERIFY(!again.dayOfCounter().flags.Samedi);
    QVERIFY(!again.dayOfCounter().flags.JourFerie);
}

void CounterWindowTest::startWithEmptyNameDoesNotCount() {
    calling::Calvora& counter = openWindows();
    // The name is a null string and the number is complete.
    dial(counter, QString(), QStringLiteral("0102030405"));
    QVERIFY(frame_->session.inProgress());
    // The start hides the directory but keeps it open, which is why isOpen still holds.
    QVERIFY(!frame_->open<calling::Agenda>(frame_->session).isVisible());
    QVERIFY(frame_->isOpen<calling::Agenda>());
    // With no name the counter does not start: no start time is noted, the clock stays at zero and
    // no band is chosen.
    QVERIFY(counter.compteur().startTime().isEmpty());
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:00"));
    QCOMPARE(counter.compteur().band(), common::Tariff::None);

    // The stop clears the flag and records what there is: no name, no counted second.
    counter.cmdStop->click();
    QVERIFY(!frame_->session.inProgress());
    QVERIFY(!counter.cmdStop->isEnabled());
    // Storing this call raises no message.
    QVERIFY(frame_->test.prompter->messages.isEmpty());
    const QList<common::Comm> calls = storedCalls(dir_->path());
    QCOMPARE(calls.size(), 1);
    // The stored name is null, not just empty.
    QVERIFY(calls[0].Noms.isNull());
    QCOMPARE(calls[0].Num, QStringLiteral("0102030405"));
    // No second was counted, yet the record still carries the "Plein" tariff.
    QCOMPARE(calls[0].Durees, QStringLiteral("00:00:00"));
    QCOMPARE(calls[0].Tarifs, QStringLiteral("Plein"));
    // Item 3 of the report is the destination line, with nothing after the arrow, so a block was
    // written all the same.
    QCOMPARE(calling::readReportFile(reportPath()).items.value(3),
             QStringLiteral("Destinataire ============> "));
}

void CounterWindowTest::callIsCountedAndRecorded() {
    // Monday, two seconds before 08:00, so the ticks below cross from the reduced rate to the full
    // rate.
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 3), QTime(7, 59, 58));
    calling::Calvora& counter = openWindows();
    // This call starts through Go instead of dial(): the correspondent is set, Stop is offered,
    // and Go is clicked.
    frame_->session.setCorrespondent(
        {QStringLiteral("0102030405"), QStringLiteral("Dupont, Émile")});
    frame_->session.offerStop(true);
    counter.cmdGo->click();
    // The start: directory hidden, flag set, a precise one-second tick, start time noted.
    QVERIFY(!frame_->open<calling::Agenda>(frame_->session).isVisible());
    QVERIFY(frame_->session.inProgress());
    QVERIFY(counter.TimerCompteur->isActive());
    QCOMPARE(counter.TimerCompteur->interval(), 1000);
    QCOMPARE(counter.TimerCompteur->timerType(), Qt::PreciseTimer);
    QCOMPARE(counter.compteur().startTime(), QStringLiteral("07:59:58"));
    QCOMPARE(counter.compteur().elapsedSeconds(), 0);
    QCOMPARE(counter.compteurArrete(), 0);
    // Until the first tick the panel keeps what the load showed.
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:00"));
    QCOMPARE(counter.Label30->text(), QStringLiteral("Libellé du Tarif"));
    // Stands in for what the dial does: the real timer is stopped and Fermer and the directory
    // commands are disabled, so the stop can be checked to enable them again.
    counter.TimerCompteur->stop();
    counter.cmdFermer->setEnabled(false);
    for (QPushButton* button : directoryButtons(frame_->open<calling::Agenda>(frame_->session)))
        button->setEnabled(false);

    // Half a second before 08:00 the band is reduced and shown on blue.
    tickAt(counter, QTime(7, 59, 59, 500));
    QCOMPARE(counter.Label30->text(), QStringLiteral("Tarif Réduit"));
    QCOMPARE(background(counter.Label30), QColor(0, 0, 255));
    QCOMPARE(counter.compteur().record().Tarifs, QStringLiteral("Réduit"));
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:01"));
    // At exactly 08:00:00 the tariff is still reduced; it turns to full only at the next tick, at
    // 08:00:00.500.
    tickAt(counter, QTime(8, 0, 0));
    QCOMPARE(counter.compteur().record().Tarifs, QStringLiteral("Réduit"));
    tickAt(counter, QTime(8, 0, 0, 500));
    QCOMPARE(counter.Label30->text(), QStringLiteral("Tarif Plein"));
    QCOMPARE(background(counter.Label30), QColor(255, 0, 0));
    QCOMPARE(counter.compteur().record().Tarifs, QStringLiteral("Plein"));
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:03"));
    // 3 + 3722 = 3725 seconds, which is 1 h 2 min 5 s and so "01:02:05". The clock does not move,
    // so the band stays full.
    for (int i = 0; i < 3722; ++i)
        counter.tickCompteur();
    QCOMPARE(counter.compteur().elapsedSeconds(), 3725);
    QCOMPARE(counter.Heure->text(), QStringLiteral("01:02:05"));

    counter.cmdStop->click();
    // The stop is counted once.
    QCOMPARE(counter.compteurArrete(), 1);
    QVERIFY(!counter.TimerCompteur->isActive());
    QVERIFY(!frame_->session.inProgress());
    QVERIFY(counter.cmdFermer->isEnabled());
    QVERIFY(!counter.cmdStop->isEnabled());
    // Every directory command is enabled again, and the failure names the button.
    for (QPushButton* button : directoryButtons(frame_->open<calling::Agenda>(frame_->session)))
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    // The call report panel, while the counter panel keeps the call's final texts.
    QCOMPARE(counter.Label18->text(), QStringLiteral("LUNDI 03/01/00"));
    QCOMPARE(counter.Label20->text(), QStringLiteral("07:59:58"));
    QCOMPARE(counter.Label22->text(), QStringLiteral("Dupont, Émile"));
    QCOMPARE(counter.Label24->text(), QStringLiteral("0102030405"));
    QCOMPARE(counter.Label8->text(), QStringLiteral("Tarif Plein"));
    QCOMPARE(background(counter.Label8), QColor(255, 0, 0));
    QCOMPARE(counter.Label28->text(), QStringLiteral("01:02:05"));
    QCOMPARE(counter.Heure->text(), QStringLiteral("01:02:05"));
    QCOMPARE(counter.Dest->text(), QStringLiteral("Dupont, Émile"));
    QCOMPARE(counter.compteur().elapsedSeconds(), 3725);
    // A tick after the stop (one already queued) moves nothing.
    counter.tickCompteur();
    QCOMPARE(counter.compteur().elapsedSeconds(), 3725);

    // The banner ends with the number of the call's record.
    const QByteArray expected = calling::ReportBanner.toUtf8() +
                                " - Appel n\xc2\xb0 1\r\n\r\n"
                                " T\xc3\xa9l\xc3\xa9phone    ============> 0102030405\r\n"
                                " Destinataire ============> Dupont, \xc3\x89mile\r\n"
                                "\r\n"
                                " Date d'appel ============> LUNDI 03/01/00\r\n"
                                " Heure d'appel ===========> 07:59:58\r\n"
                                " Temps de communication ==> 01:02:05\r\n"
                                " Libell\xc3\xa9 =================> Tarif Plein\r\n"
                                "\r\n" +
                                QByteArray(47, '*') + "\r\n";
    QCOMPARE(fileBytes(reportPath()), expected);

    const QList<common::Comm> calls = storedCalls(dir_->path());
    QCOMPARE(calls.size(), 1);
    // The record gets a positive index from the call log.
    QVERIFY(calls[0].Idx > 0);
    QCOMPARE(calls[0].Noms, QStringLiteral("Dupont, Émile"));
    QCOMPARE(calls[0].Num, QStringLiteral("0102030405"));
    // The stored date leaves out the weekday, and the stored hour is the call's start time.
    QCOMPARE(calls[0].Dates, QStringLiteral("03/01/00"));
    QCOMPARE(calls[0].Heures, QStringLiteral("07:59:58"));
    QCOMPARE(calls[0].Durees, QStringLiteral("01:02:05"));
    QCOMPARE(calls[0].Tarifs, QStringLiteral("Plein"));
    QVERIFY(frame_->test.prompter->messages.isEmpty());
}

void CounterWindowTest::secondStopWithoutStartRecordsTheSameCall() {
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 3), QTime(20, 0, 0));
    calling::Calvora& counter = openWindows();
    // Two ticks are counted, so the first stop stores a duration of 00:00:02.
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    tickAt(counter, QTime(20, 0, 1));
    tickAt(counter, QTime(20, 0, 2));
    counter.cmdStop->click();
    const QByteArray first = fileBytes(reportPath());
    // The toolbar's counter command enables Stop again while a name and number are shown.
    frame_->session.offerStop(frame_->session.correspondentComplete());
    // Stop is clicked again without a new start, and the same call is stored a second time.
    counter.cmdStop->click();
    // The same block again, but for its record's number.
    QByteArray second = first;
    // Only the banner's record number differs between the two blocks.
    second.replace("n\xc2\xb0 1\r\n", "n\xc2\xb0 2\r\n");
    // Makes sure the replacement found its text; otherwise second would equal first and the check
    // below would not prove the new number.
    QVERIFY(second != first);
    QCOMPARE(fileBytes(reportPath()), first + second);
    const QList<common::Comm> calls = storedCalls(dir_->path());
    QCOMPARE(calls.size(), 2);
    // The repeat is a new record with a higher index, carrying the same duration, tariff and start
    // hour.
    QVERIFY(calls[1].Idx > calls[0].Idx);
    QCOMPARE(calls[1].Durees, QStringLiteral("00:00:02"));
    QCOMPARE(calls[1].Durees, calls[0].Durees);
    QCOMPARE(calls[1].Tarifs, calls[0].Tarifs);
    QCOMPARE(calls[1].Heures, calls[0].Heures);
}

void CounterWindowTest::stopBeforeFirstTickRecordsNoEarlierTexts() {
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 3), QTime(10, 0, 0));
    calling::Calvora& counter = openWindows();
    // A first call at full rate, five seconds.
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // Five ticks from 10:00:01 to 10:00:05 make a five-second call at the full rate.
    for (int i = 1; i <= 5; ++i)
        tickAt(counter, QTime(10, 0, i));
    counter.cmdStop->click();
    QCOMPARE(counter.Label28->text(), QStringLiteral("00:00:05"));

    // The next call is stopped at 20:00, before its first tick.
    frame_->test.clock->current.setTime(QTime(20, 0, 0));
    dial(counter, QStringLiteral("Durand"), QStringLiteral("0499887766"));
    counter.cmdStop->click();
    // Neither the counter nor the report panel keeps the first call's duration. The tariff is
    // taken at 20:00, so it is reduced and shown on blue.
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:00"));
    QCOMPARE(counter.Label28->text(), QStringLiteral("00:00:00"));
    QCOMPARE(counter.Label30->text(), QStringLiteral("Tarif Réduit"));
    QCOMPARE(counter.Label8->text(), QStringLiteral("Tarif Réduit"));
    QCOMPARE(background(counter.Label8), QColor(0, 0, 255));
    QCOMPARE(counter.Label20->text(), QStringLiteral("20:00:00"));
    const QList<common::Comm> calls = storedCalls(dir_->path());
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].Noms, QStringLiteral("Durand"));
    QCOMPARE(calls[1].Durees, QStringLiteral("00:00:00"));
    QCOMPARE(calls[1].Tarifs, QStringLiteral("Réduit"));
    // Neither name contains a comma, so each block reads as eleven items, 22 for both calls. Items
    // 18 and 19 are the duration and tariff lines of the second block, at 11 + 7 and 11 + 8.
    const QStringList items = calling::readReportFile(reportPath()).items.toList();
    QCOMPARE(items.size(), 22);
    QCOMPARE(items[18], QStringLiteral("Temps de communication ==> 00:00:00"));
    QCOMPARE(items[19], QStringLiteral("Libellé =================> Tarif Réduit"));
}

void CounterWindowTest::dayOfCounterIsTheLoadsDay() {
    // Loaded on a Saturday night, counted into Sunday morning: still Saturday's rule.
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 8), QTime(23, 59, 50));
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // The clock jumps to Sunday 09:00 before the first tick.
    frame_->test.clock->current = QDateTime(QDate(2000, 1, 9), QTime(9, 0, 0));
    counter.tickCompteur();
    // At 09:00 the tariff is full under the Saturday rule of the load day.
    QCOMPARE(counter.compteur().record().Tarifs, QStringLiteral("Plein"));
    counter.cmdStop->click();
    QCOMPARE(counter.Label18->text(), QStringLiteral("SAMEDI 08/01/00"));
    // The stored date is also Saturday's.
    QCOMPARE(storedCalls(dir_->path()).value(0).Dates, QStringLiteral("08/01/00"));
}

void CounterWindowTest::stopReopensAClosedDirectoryAndKeepsAHiddenOneHidden() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // One tick, so the stop stores a real call.
    counter.tickCompteur();
    counter.cmdStop->click();
    // Hidden by the start, it stays hidden.
    QVERIFY(frame_->isOpen<calling::Agenda>());
    QVERIFY(!frame_->open<calling::Agenda>(frame_->session).isVisible());
    // The first stop found the directory open and loaded it no further.
    QCOMPARE(frame_->loads<calling::Agenda>(), 1);

    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // This time the directory is closed during the call.
    frame_->closeChild(&frame_->open<calling::Agenda>(frame_->session));
    QVERIFY(!frame_->isOpen<calling::Agenda>());
    counter.tickCompteur();
    counter.cmdStop->click();
    // The stop loads the directory again, shows it, and leaves its commands enabled.
    QCOMPARE(frame_->loads<calling::Agenda>(), 2);
    QVERIFY(frame_->open<calling::Agenda>(frame_->session).isVisible());
    for (QPushButton* button : directoryButtons(frame_->open<calling::Agenda>(frame_->session)))
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
}

// A directory closed during the call and unreadable at its stop comes back with its messages;
// the call is on disk before the first of them waits for the user, whom the program may not
// outlive.
void CounterWindowTest::stopStoresBeforeTheDirectoryAsksAnything() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    counter.tickCompteur();
    // Fermer on the directory closes it through deferred deletion, so the posted deletes are run
    // before checking it is gone.
    frame_->open<calling::Agenda>(frame_->session).cmdFermer->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame_->isOpen<calling::Agenda>());
    {
        QFile directory(storage::directoryPath(dir_->path()));
        QVERIFY(directory.open(QIODevice::WriteOnly | QIODevice::Truncate));
        directory.write(QByteArray(4096, 'x'));
    }
    // The hook acts only on the first message; -1 means no message was seen.
    int storedWhenAsked = -1;
    QString blockWhenAsked;
    frame_->test.prompter->onMessage = [&](const testing::ShownMessage&) {
        if (storedWhenAsked >= 0)
            return;
        // What was stored, and what the report held, at the moment the first message was shown.
        storedWhenAsked = int(storedCalls(dir_->path()).size());
        blockWhenAsked = calling::readReportFile(reportPath()).items.value(3);
    };
    counter.cmdStop->click();
    QVERIFY(!frame_->test.prompter->messages.isEmpty());
    // The call was already in the call log when the first message waited.
    QCOMPARE(storedWhenAsked, 1);
    QCOMPARE(blockWhenAsked, QStringLiteral("Destinataire ============> Martin"));
    QVERIFY(frame_->open<calling::Agenda>(frame_->session).isVisible());
}

// Another program holds the call log locked: the stop waits for it under the busy cursor, and
// stores the call once the lock is gone.
void CounterWindowTest::lockedCallLogWaitsUnderTheBusyCursor() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    counter.tickCompteur();
    // A second connection takes an exclusive transaction, so the stop cannot write to the call log
    // until it commits.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(storage::callLogPath(dir_->path()).toUtf8().constData(), &other),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The stop's first opening of the call log tells that it has begun to store.
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(storage::callLogPath(dir_->path())),
                              IN_OPEN) >= 0);
    std::atomic<int> cursorWhileLocked{-1};
    // The helper thread waits for that open, notes the cursor, and then commits, which frees the
    // stop blocked on the main thread.
    std::thread holder([&] {
        pollfd opened{watch, POLLIN, 0};
        // Read while the stop waits on the lock, which changes no cursor; the bound lies well
        // under the stop's own wait.
        if (poll(&opened, 1, 5000) == 1)
            cursorWhileLocked = int(testing::shownCursor());
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    counter.cmdStop->click();
    // The thread is joined before its connection and the watch are closed.
    holder.join();
    sqlite3_close(other);
    close(watch);
    QCOMPARE(cursorWhileLocked.load(), int(Qt::WaitCursor));
    // The busy cursor is removed once the stop is done.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(storedCalls(dir_->path()).size(), 1);
    QVERIFY(frame_->test.prompter->messages.isEmpty());
}

void CounterWindowTest::unwritableReportFileIsReported() {
    // A directory created under the name the report file would take, so the file cannot be opened
    // for writing.
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("ReportText/Calvora.txt")));
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // One tick, so the call lasts 00:00:01.
    tickAt(counter, QTime(14, 5, 10));
    // The record is stored before the failure is told.
    int storedWhenTold = -1;
    frame_->test.prompter->onMessage = [&](const testing::ShownMessage&) {
        storedWhenTold = int(storedCalls(dir_->path()).size());
    };
    counter.cmdStop->click();
    QCOMPARE(storedWhenTold, 1);

    const QList<testing::ShownMessage>& messages = frame_->test.prompter->messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Erreur d'écriture !..."));
    QCOMPARE(messages[0].icon, platform::Icon::Exclamation);
    QCOMPARE(messages[0].buttons, platform::Buttons::Ok);
    const QStringList lines = messages[0].text.split(common::SautLigne);
    QCOMPARE(lines.value(1), QDir::toNativeSeparators(reportPath()));
    QVERIFY(!lines.value(3).isEmpty()); // the system's reason
    // The counter is stopped, the call stays shown and the record is written.
    QVERIFY(!frame_->session.inProgress());
    QVERIFY(!counter.cmdStop->isEnabled());
    QCOMPARE(counter.Label22->text(), QStringLiteral("Martin"));
    QCOMPARE(counter.Label28->text(), QStringLiteral("00:00:01"));
    const QList<common::Comm> calls = storedCalls(dir_->path());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].Noms, QStringLiteral("Martin"));
}

void CounterWindowTest::unwritableCallLogIsReported() {
    calling::Calvora& counter = openWindows();
    // With the call-log file removed, storing fails with the engine's FileNotFound error.
    QVERIFY(QFile::remove(storage::callLogPath(dir_->path())));
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    counter.tickCompteur();
    // The block is written before the failure is told.
    QString blockWhenTold;
    frame_->test.prompter->onMessage = [&](const testing::ShownMessage&) {
        blockWhenTold = calling::readReportFile(reportPath()).items.value(3);
    };
    counter.cmdStop->click();
    QCOMPARE(blockWhenTold, QStringLiteral("Destinataire ============> Martin"));

    const QList<testing::ShownMessage>& messages = frame_->test.prompter->messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("Erreur d'enregistrement !..."));
    QCOMPARE(messages[0].icon, platform::Icon::Exclamation);
    const QStringList lines = messages[0].text.split(common::SautLigne);
    QCOMPARE(lines.value(1), QDir::toNativeSeparators(storage::callLogPath(dir_->path())));
    QVERIFY(lines.value(3).startsWith(
        QStringLiteral("Erreur %1 : ").arg(int(storage::EngineError::FileNotFound))));
    // The block went into the call-report file all the same.
    QCOMPARE(calling::readReportFile(reportPath()).items.value(3),
             QStringLiteral("Destinataire ============> Martin"));
    QVERIFY(!frame_->session.inProgress());
    QVERIFY(!counter.cmdStop->isEnabled());
}

// The disk fills up in the middle of the block: the file keeps no part of it, the record is
// stored before the failure is told, and the next call's block follows the last whole one.
void CounterWindowTest::fullDiskLeavesNoPartOfTheBlock() {
    // Earlier calls make the report file larger than the call log, so that the limit below
    // leaves the call log room and the report file none.
    const QByteArray earlier = calling::reportBlockBytes(calling::reportBlockLines(
        {QStringLiteral("0102"), QStringLiteral("Ancien"), QStringLiteral("LUNDI 03/01/00"),
         QStringLiteral("09:00:00"), QStringLiteral("00:00:10"), QStringLiteral("Tarif Plein")}));
    {
        QFile file(reportPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 4000; ++i)
            file.write(earlier);
    }
    const QByteArray before = fileBytes(reportPath());
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    counter.tickCompteur();
    int storedWhenTold = -1;
    frame_->test.prompter->onMessage = [&](const testing::ShownMessage&) {
        storedWhenTold = int(storedCalls(dir_->path()).size());
    };
    {
        // The size limit is the current report size plus 100 bytes, only for this scope. The new
        // block cannot fit within it, while the smaller call log is still written, and the limit
        // is lifted before the next call.
        FileSizeLimit full(before.size() + 100);
        QVERIFY(full.isSet());
        counter.cmdStop->click();
    }
    QCOMPARE(frame_->test.prompter->messages.size(), 1);
    QCOMPARE(frame_->test.prompter->messages[0].title, QStringLiteral("Erreur d'écriture !..."));
    QCOMPARE(storedWhenTold, 1);
    // The failed block left the file exactly as it was.
    QCOMPARE(fileBytes(reportPath()), before);

    dial(counter, QStringLiteral("Durand"), QStringLiteral("0499887766"));
    counter.tickCompteur();
    counter.cmdStop->click();
    // The next call writes without any new message.
    QCOMPARE(frame_->test.prompter->messages.size(), 1);
    const QByteArray after = fileBytes(reportPath());
    QVERIFY(after.startsWith(before));
    // Splitting the added bytes on CRLF gives one more part than there are lines, because the last
    // line is ended and leaves an empty part.
    const QStringList added =
        QString::fromUtf8(after.mid(before.size())).split(QStringLiteral("\r\n"));
    QCOMPARE(added.size(), 12); // eleven lines, each ended
    QCOMPARE(added[3], QStringLiteral(" Destinataire ============> Durand"));
    QCOMPARE(storedCalls(dir_->path()).size(), 2);
}

// The report-file panel's list is a view over the file's items, laid out without measuring each
// line; the busy cursor shows while the file is read, and is gone before any message.
void CounterWindowTest::reportFilePanelShowsTheFile() {
    calling::Calvora& counter = openWindows();
    // With no report file, the read reports Missing, leaves the list empty and leaves no busy
    // cursor behind.
    QCOMPARE(counter.afficherFichierRapport(false), calling::ReportFileItems::Missing);
    QCOMPARE(counter.List1->model()->rowCount(), 0);
    QVERIFY(!QApplication::overrideCursor());

    // A line of an older installation, then calls of this one.
    QByteArray bytes = " Libell\xe9 ==> Tarif R\xe9"
                       "duit\r\n";
    // Each of the 300 names contains a comma, which splits its destination line into two items.
    // Each block is therefore 12 items, and the list holds 1 + 300 × 12 = 3601 rows.
    for (int call = 1; call <= 300; ++call)
        bytes += calling::reportBlockBytes(calling::reportBlockLines(
            {QStringLiteral("0102"), QStringLiteral("Dupont, Émile %1").arg(call),
             QStringLiteral("LUNDI 03/01/00"), QStringLiteral("10:00:00"),
             QStringLiteral("00:01:00"), QStringLiteral("Tarif Plein")},
            call));
    {
        QFile file(reportPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool busyWhileRead = false;
    // The model reset happens while the file is being read, so the cursor noted here is the one
    // shown during the read.
    connect(counter.List1->model(), &QAbstractItemModel::modelReset, this,
            [&] { busyWhileRead = testing::shownCursor() == Qt::WaitCursor; });
    QCOMPARE(counter.afficherFichierRapport(false), calling::ReportFileItems::Read);
    QVERIFY(busyWhileRead);
    QVERIFY(!QApplication::overrideCursor());

    QCOMPARE(counter.List1->objectName(), QStringLiteral("List1"));
    QVERIFY(counter.List1->uniformItemSizes());
    QCOMPARE(counter.List1->selectionMode(), QAbstractItemView::ExtendedSelection);
    const QAbstractItemModel& list = *counter.List1->model();
    QCOMPARE(list.rowCount(), 1 + 300 * 12);
    const QStringList items = calling::readReportFile(reportPath()).items.toList();
    for (int row = 0; row < list.rowCount(); ++row)
        QCOMPARE(list.index(row, 0).data().toString(), items[row]);
    QCOMPARE(items[0], QStringLiteral("Libellé ==> Tarif Réduit"));
    // Items lose the leading space that each file line has; the banner is reportBanner(1) without
    // its first character.
    QCOMPARE(items[1], calling::reportBanner(1).mid(1));
    QCOMPARE(items[4], QStringLiteral("Destinataire ============> Dupont"));
    // The name's comma puts "Émile 1" on an item of its own.
    QCOMPARE(items[5], QStringLiteral("Émile 1"));
    QCOMPARE(items.last(), QString(47, QLatin1Char('*')));
}

void CounterWindowTest::printoutPrintsEveryItem() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Dupont, Émile"), QStringLiteral("0102030405"));
    counter.tickCompteur();
    counter.cmdStop->click();
    // The toolbar values and the front panel are set the way the toolbar would set them before a
    // printout.
    frame_->toolbar().setValue(ui::ToolButton::Lancer, 1);
    frame_->toolbar().setValue(ui::ToolButton::Contenu, 1);
    counter.bringForward(calling::Calvora::Panel::Contenu);
    counter.cmdImprime->click();

    const QStringList items = calling::readReportFile(reportPath()).items.toList();
    // One call with a comma in the name gives twelve items.
    QCOMPARE(items.size(), 12);
    const QList<testing::PrintedLine>& lines = frame_->test.printer->lines;
    QCOMPARE(lines.size(), items.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].text, items[i]);
        // Each report item is printed as one line at column 3.
        QCOMPARE(lines[i].column, 3);
    }
    QCOMPARE(lines[3].text, QStringLiteral("Destinataire ============> Dupont"));
    QCOMPARE(lines[4].text, QStringLiteral("Émile"));
    QCOMPARE(frame_->test.printer->documents, 1);
    QVERIFY(frame_->test.prompter->messages.isEmpty());
    // Then back to the directory.
    QVERIFY(frame_->isOpen<calling::Calvora>());
    QVERIFY(!counter.isVisible());
    QCOMPARE(frame_->toolbar().value(ui::ToolButton::Agenda), 1);
    // After the printout the toolbar shows only the directory; buttons 2 to 4 are cleared.
    for (int button : {2, 3, 4})
        QCOMPARE(frame_->toolbar().value(ui::ToolButton(button)), 0);
    QVERIFY(frame_->open<calling::Agenda>(frame_->session).isVisible());
}

void CounterWindowTest::printoutWithoutFileShowsTheMessage() {
    calling::Calvora& counter = openWindows();
    // The directory is hidden first, so the test shows that the print path brings it back.
    frame_->hideChild(&frame_->open<calling::Agenda>(frame_->session));
    // No busy cursor while the message waits for the user.
    bool busyWhileTold = true;
    // The flag starts true, so the check below passes only if a message was shown while no
    // override cursor was set.
    frame_->test.prompter->onMessage = [&](const testing::ShownMessage&) {
        busyWhileTold = QApplication::overrideCursor() != nullptr;
    };
    counter.cmdImprime->click();
    QVERIFY(!busyWhileTold);
    const QList<testing::ShownMessage>& messages = frame_->test.prompter->messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Aucun enregistrement trouvés.\r\n"
                                              "Appuyez sur [OK] pour revenir au répertoire."
                                              "\r\n\r\n"));
    QCOMPARE(messages[0].buttons, platform::Buttons::Ok);
    QCOMPARE(messages[0].icon, platform::Icon::Exclamation);
    QCOMPARE(messages[0].title, QStringLiteral("Erreur d'impression"));
    QVERIFY(frame_->test.printer->lines.isEmpty());
    QCOMPARE(frame_->test.printer->documents, 0);
    QVERIFY(!counter.isVisible());
    QCOMPARE(frame_->toolbar().value(ui::ToolButton::Agenda), 1);
    QVERIFY(frame_->open<calling::Agenda>(frame_->session).isVisible());
}

void CounterWindowTest::printoutFailureIsTold_data() {
    // True makes the printer fail from the first line; false makes it refuse the end of the
    // document.
    QTest::addColumn<bool>("fromTheFirstLine"); // else at the end of the document
    QTest::newRow("no printer") << true;
    QTest::newRow("document refused") << false;
}

// Nothing printed is told, with the reason, and the window goes on as after a printout.
void CounterWindowTest::printoutFailureIsTold() {
    QFETCH(bool, fromTheFirstLine);
    calling::Calvora& counter = openWindows();
    // A one-line block gives the printout something to print.
    QVERIFY(calling::appendReportBlock(reportPath(), {QStringLiteral("ligne")}));
    testing::RecordingPrinter& printer = *frame_->test.printer;
    printer.failing = fromTheFirstLine;
    printer.refusingEnd = !fromTheFirstLine;
    QList<Qt::CursorShape> underMessages;
    // Records the cursor shown under each message; the single arrow cursor below means exactly one
    // message, shown with no busy cursor.
    testing::noteCursorUnderMessages(*frame_->test.prompter, underMessages);
    counter.cmdImprime->click();
    const QList<testing::ShownMessage>& messages = frame_->test.prompter->messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text.split(common::SautLigne),
             QStringList({QStringLiteral("Le rapport de communication n'a pas été imprimé :"),
                          printer.reason}));
    QCOMPARE(messages[0].buttons, platform::Buttons::Ok);
    QCOMPARE(messages[0].icon, platform::Icon::Exclamation);
    QCOMPARE(messages[0].title, QStringLiteral("Erreur d'impression"));
    QCOMPARE(underMessages, QList<Qt::CursorShape>{Qt::ArrowCursor});
    QVERIFY(!counter.isVisible());
    QCOMPARE(frame_->toolbar().value(ui::ToolButton::Agenda), 1);
    QVERIFY(frame_->open<calling::Agenda>(frame_->session).isVisible());
}

void CounterWindowTest::helpOpensItsTopic() {
    calling::Calvora& counter = openWindows();
    // The help button is found by its object name.
    counter.findChild<QPushButton*>(QStringLiteral("cmdAide"))->click();
    const QList<testing::HelpRequest>& requests = frame_->test.help->requests;
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, testing::HelpRequest::Topic);
    // The request opens the folder's help file at the "Mode d'emploi" keyword.
    QCOMPARE(requests[0].file, storage::helpPath(dir_->path()));
    QCOMPARE(requests[0].keyword, QStringLiteral("Mode d'emploi"));
}

void CounterWindowTest::tipsFollowTheMouse() {
    calling::Calvora& counter = openWindows();
    // Shown and brought to the front, so the mouse moves reach the counter panel's widgets.
    frame_->showChild(&counter);
    counter.bringForward(calling::Calvora::Panel::Compteur);
    // A disabled Stop still gives its tip.
    counter.cmdStop->setEnabled(false);
    QTest::mouseMove(counter.cmdStop);
    QCOMPARE(frame_->tip(), QStringLiteral("Arrête le Compteur de Téléphone. "));
    // The panel's own background and the bare window both clear the tip.
    QTest::mouseMove(counter.Picture2, QPoint(5, 60));
    QCOMPARE(frame_->tip(), QString());
    QTest::mouseMove(counter.cmdFermer);
    QCOMPARE(frame_->tip(), QStringLiteral("Ferme cette fenêtre."));
    QTest::mouseMove(&counter, QPoint(3, 3));
    QCOMPARE(frame_->tip(), QString());
    QTest::mouseMove(counter.Heure);
    QCOMPARE(frame_->tip(), QStringLiteral("Affiche la durée d'appel à enregistrer (HH:MM:SS)."));
    // Each panel is brought forward before its widget is hovered, because only the front panel
    // receives the mouse.
    counter.bringForward(calling::Calvora::Panel::Rapport);
    QTest::mouseMove(counter.Label31);
    QCOMPARE(frame_->tip(), QStringLiteral("Affiche  la date actuelle."));
    counter.bringForward(calling::Calvora::Panel::Contenu);
    QTest::mouseMove(counter.List1);
    QCOMPARE(frame_->tip(),
             QStringLiteral("Affiche la totalité du Fichier-Rapport \"Calvora.txt\"."));
}

void CounterWindowTest::escapeClosesOnlyWhileCloseIsEnabled() {
    calling::Calvora& counter = openWindows();
    frame_->toolbar().setValue(ui::ToolButton::Lancer, 1);
    frame_->toolbar().setValue(ui::ToolButton::Rapport, 1);
    // While the call runs, Escape neither closes the window nor changes the toolbar.
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    QTest::keyClick(&counter, Qt::Key_Escape);
    QVERIFY(frame_->isOpen<calling::Calvora>());
    QCOMPARE(frame_->toolbar().value(ui::ToolButton::Lancer), 1);
    counter.cmdStop->click();
    // After the stop, Escape closes the window and clears toolbar buttons 2 to 4.
    QTest::keyClick(&counter, Qt::Key_Escape);
    QVERIFY(!frame_->isOpen<calling::Calvora>());
    for (int button : {2, 3, 4})
        QCOMPARE(frame_->toolbar().value(ui::ToolButton(button)), 0);
}

void CounterWindowTest::enterPressesTheDefaultButton() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // The dial makes Stop the default button.
    counter.cmdStop->setDefault(true);
    QTest::keyClick(&counter, Qt::Key_Return);
    QVERIFY(!frame_->session.inProgress());
    QVERIFY(!counter.cmdStop->isEnabled());
    QCOMPARE(storedCalls(dir_->path()).size(), 1);
    // Disabled, it takes no more Enter.
    QTest::keyClick(&counter, Qt::Key_Return);
    QCOMPARE(storedCalls(dir_->path()).size(), 1);
}

void CounterWindowTest::enterGoesToTheFocusedButton_data() {
    // Each row names the widget to focus, whether Enter should stop the call, and how many help
    // requests it should cause.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<int>("helpRequests");
    QTest::newRow("Aide") << "cmdAide" << false << 1;
    QTest::newRow("Stop") << "cmdStop" << true << 0;
    QTest::newRow("the list, no button") << "List1" << true << 0;
}

// During a call, Enter on the focused "Aide" asks for help and leaves the call counting; only
// where the focus is on no other button does it reach Stop.
void CounterWindowTest::enterGoesToTheFocusedButton() {
    QFETCH(QString, focused);
    QFETCH(bool, stops);
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // The dial has made Stop the default button.
    QVERIFY(counter.cmdStop->isDefault());
    auto* target = counter.findChild<QWidget*>(focused);
    QVERIFY(target);
    target->setFocus();
    QCOMPARE(counter.focusWidget(), target);
    // The key goes to the focused widget. A focused button takes Enter itself, and the list passes
    // it on to the default Stop.
    QTest::keyClick(target, Qt::Key_Return);
    QTEST(int(frame_->test.help->requests.size()), "helpRequests");
    QCOMPARE(frame_->session.inProgress(), !stops);
    QCOMPARE(counter.cmdStop->isEnabled(), !stops);
    QCOMPARE(int(storedCalls(dir_->path()).size()), stops ? 1 : 0);
}

void CounterWindowTest::countStaysAtItsLongestText() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    // 90250 seconds is 25 h 4 min 10 s, and the hours go past 24 without wrapping.
    for (int i = 0; i < 90250; ++i)
        counter.tickCompteur();
    QCOMPARE(counter.Heure->text(), QStringLiteral("25:04:10"));
    // 359999 seconds is 99 h 59 min 59 s, the longest text the counter shows.
    while (counter.compteur().elapsedSeconds() < 359999)
        counter.tickCompteur();
    // One tick past the top leaves the count where it is.
    counter.tickCompteur();
    QCOMPARE(counter.compteur().elapsedSeconds(), 359999);
    QCOMPARE(counter.Heure->text(), QStringLiteral("99:59:59"));
    counter.cmdStop->click();
    // The stored duration stops at the same value.
    QCOMPARE(storedCalls(dir_->path()).value(0).Durees, QStringLiteral("99:59:59"));
}

// The start button lies out of sight: neither its access key nor the Tab key reaches it.
void CounterWindowTest::onlyTheDialPressesGo() {
    calling::Calvora& counter = openWindows();
    dial(counter, QStringLiteral("Martin"), QStringLiteral("0611223344"));
    counter.tickCompteur();
    counter.cmdStop->click();
    // The window is shown and made active so that key presses reach its shortcuts and its focus
    // chain.
    frame_->showChild(&counter);
    counter.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(counter.window()));
    // The focus starts on Aide, away from Go.
    counter.cmdAide->setFocus();
    // An access key shows its button down at once and clicks it a moment later.
    QTest::keyClick(counter.window(), Qt::Key_G, Qt::AltModifier);
    QVERIFY(!counter.cmdGo->isDown());
    // Forty Tab presses walk the focus chain, and not one of them lands on Go.
    for (int i = 0; i < 40; ++i) {
        QVERIFY(counter.focusWidget() != counter.cmdGo);
        QTest::keyClick(counter.window(), Qt::Key_Tab);
    }
    // Neither key started a call or the tick timer.
    QVERIFY(!frame_->session.inProgress());
    QVERIFY(!counter.TimerCompteur->isActive());
}

// QTEST_MAIN creates the application the widgets need and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(CounterWindowTest)
#include "tst_counterwindow.moc"
