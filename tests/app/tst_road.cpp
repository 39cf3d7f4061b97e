/*
 * Drives one call through the program from start to finish, using a fake modem and fake services,
 * and then checks what the call leaves on disk. The test points the program's port variable at the
 * fake modem's device and fixes the test clock. It then starts the program and works the directory
 * and counter windows through their buttons. Between steps it reads the commands the modem
 * received, the messages the prompter recorded and which buttons are enabled. Each assertion
 * therefore depends on the clicks before it having run in order.
 */
#include "support/FakeModem.h"
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Erreur.h"
#include "app/Menu.h"
#include "app/StartUp.h"
#include "calling/Agenda.h"
#include "calling/CallStore.h"
#include "calling/Calvora.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// One call along the whole road: the program starts, the directory dials its correspondent
// through the modem, the counter counts, guarded commands are refused, and the stop leaves the
// call in the report file and the call log.
class TestRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneCallFromComposerToTheCallLog();

private:
    // Holds the redirected native settings store, so it has to live as long as the whole test
    // object.
    QTemporaryDir settings_;
};

void TestRoad::initTestCase() {
    // Sends user-scope native settings to the temporary folder, so the registry values the program
    // writes during the run stay apart from the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void TestRoad::oneCallFromComposerToTheCallLog() {
    QTemporaryDir folder;
    testing::layOutProgramFolder(folder.path());
    testing::FakeModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorText()));
    // Puts the fake modem's device path in the variable that names the second port. This is how
    // the dial commands reach the modem that is checked below.
    qputenv("CALVORA_COM2", modem.devicePath().toLocal8Bit());

    testing::TestServices test(folder.path());
    // A Tuesday morning: the full tariff.
    test.clock->current = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));
    // A null menu would mean start-up ended early. An empty message list means no question or
    // error was shown on the way.
    std::unique_ptr<app::Menu> menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(menu);
    QVERIFY(test.prompter->messages.isEmpty());

    calling::Agenda& agenda = menu->open<calling::Agenda>(menu->callSession());
    calling::Calvora& counter = menu->open<calling::Calvora>(menu->callSession());
    // The laid-out program folder's directory shows this correspondent as its current entry.
    QCOMPARE(agenda.Text1->text(), QStringLiteral("Dupont"));
    QCOMPARE(agenda.Text2->text(), QStringLiteral("0102030405"));

    // Composer: the modem dials, the user is told to pick up, the counter takes the call.
    agenda.cmdComposer->click();
    // Waits up to ten seconds for two commands, each ended by a carriage return: the dial with the
    // number and a trailing semicolon, then the hang-up.
    QVERIFY(modem.waitForCommands(2, std::chrono::seconds(10)));
    QCOMPARE(modem.commands(),
             QList<QByteArray>({QByteArray("ATDT 0102030405;\r"), QByteArray("ATH\r")}));
    QCOMPARE(test.prompter->messages.size(), 1);
    QCOMPARE(test.prompter->messages.first().text,
             QStringLiteral("Décrochez le téléphone et appuyez sur le bouton OK."));
    QVERIFY(menu->callSession().inProgress());
    QVERIFY(!agenda.isVisible());
    QCOMPARE(counter.Dest->text(), QStringLiteral("Dupont"));
    // While the call is counted, stopping is the only way out: closing the counter and dialling
    // again are both disabled.
    QVERIFY(counter.cmdStop->isEnabled());
    QVERIFY(!counter.cmdFermer->isEnabled());
    QVERIFY(!agenda.cmdComposer->isEnabled());

    // Quitting is refused while the call is counted.
    bool warned = false;
    // The zero timer fires from inside the event loop that the quit click starts. It can therefore
    // read the warning and dismiss it with OK before the click returns.
    QTimer::singleShot(0, menu.get(), [&] {
        app::Erreur* erreur = menu->erreur();
        warned = erreur && erreur->isVisible() &&
                 erreur->Label2->text() == QStringLiteral("Stoppez le compteur avant de quitter.");
        if (erreur)
            erreur->cmdOK->click();
    });
    menu->toolButton(10)->click();
    QVERIFY(warned);
    // No end call: the refused quit left the program running.
    QCOMPARE(test.endCalls, 0);

    // Three seconds counted, across nothing special: full tariff.
    for (int second = 1; second <= 3; ++second) {
        // The clock moves one second before each manual tick, so three ticks give the three
        // seconds shown.
        test.clock->current = test.clock->current.addSecs(1);
        counter.tickCompteur();
    }
    QCOMPARE(counter.Heure->text(), QStringLiteral("00:00:03"));
    QCOMPARE(counter.Label30->text(), QStringLiteral("Tarif Plein"));

    counter.cmdStop->click();
    // Stopping ends the session and enables dialling and closing again.
    QVERIFY(!menu->callSession().inProgress());
    QVERIFY(agenda.cmdComposer->isEnabled());
    QVERIFY(counter.cmdFermer->isEnabled());
    QCOMPARE(test.prompter->messages.size(), 1); // nothing went wrong

    QFile report(storage::reportTextPath(folder.path()));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray block = report.readAll();
    // Every report line ends in CR LF. The date line carries the upper-case weekday taken from the
    // fixed clock.
    QVERIFY(block.contains(" Téléphone    ============> 0102030405\r\n"));
    QVERIFY(block.contains(" Destinataire ============> Dupont\r\n"));
    QVERIFY(block.contains(" Date d'appel ============> MARDI 15/12/26\r\n"));
    QVERIFY(block.contains(" Heure d'appel ===========> 10:00:00\r\n"));
    QVERIFY(block.contains(" Temps de communication ==> 00:00:03\r\n"));
    QVERIFY(block.contains(" Libellé =================> Tarif Plein\r\n"));

    // The same call must be the only row of Comm, with its fields matching the report lines and
    // the tariff stored as the bare word.
    auto log = storage::Database::open(storage::callLogPath(folder.path()));
    storage::Recordset calls = log->openSnapshot(QStringLiteral("SELECT * FROM Comm"));
    QCOMPARE(calls.recordCount(), 1);
    QCOMPARE(calls.field(QStringLiteral("Num")).toString(), QStringLiteral("0102030405"));
    QCOMPARE(calls.field(QStringLiteral("Noms")).toString(), QStringLiteral("Dupont"));
    QCOMPARE(calls.field(QStringLiteral("Dates")).toString(), QStringLiteral("15/12/26"));
    QCOMPARE(calls.field(QStringLiteral("Heures")).toString(), QStringLiteral("10:00:00"));
    QCOMPARE(calls.field(QStringLiteral("Durees")).toString(), QStringLiteral("00:00:03"));
    QCOMPARE(calls.field(QStringLiteral("Tarifs")).toString(), QStringLiteral("Plein"));
    // The block names its record, and the next start finds the pair whole.
    QCOMPARE(calling::bannerNumber(block.left(block.indexOf('\n'))),
             calls.field(QStringLiteral("Idx")).toLongLong());
    // The start-up repair, run now, finds nothing to cut, restore or append, because the stop
    // wrote both the record and its block.
    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY(!repair.fragmentCut && !repair.recordRestored && repair.error.isEmpty());
    QCOMPARE(repair.blocksAppended, 0);

    // After the stop, quitting asks, and "Oui" ends the program.
    test.prompter->answers << platform::AnswerYes;
    menu->toolButton(10)->click();
    QCOMPARE(test.prompter->messages.last().text, QStringLiteral("Voulez-vous vraiment quitter ?"));
    QCOMPARE(test.endCalls, 1);
    qunsetenv("CALVORA_COM2");
}

QTEST_MAIN(TestRoad)
#include "tst_road.moc"
