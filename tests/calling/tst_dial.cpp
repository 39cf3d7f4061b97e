/*
 * Tests the dialling path of the calling program against a fake modem reached through a device
 * path: first the free helpers that build AT commands, check numbers and recognise the modem's
 * answer, then the Dialer alone, then the whole flow from the agenda's Composer button to the
 * counter window. The Dial fixture builds the modem, a directory folder of correspondents and a
 * frame that opens the Agenda. It points CALVORA_COM2 at the modem and records the counter
 * window's state each time the session emits callStarted. Tests click buttons, then compare the
 * commands the modem received, the messages the frame's prompter collected, the command-state
 * strings and the counter's fields. Rewriting a CALVORA_COMn variable makes a port absent or moves
 * the modem to another port number.
 */
#include "support/BusyWatch.h"
#include "support/CallingFrame.h"
#include "support/DirectoryFolder.h"
#include "support/DirectoryStates.h"
#include "support/FakeModem.h"

#include "calling/Agenda.h"
#include "calling/Calvora.h"
#include "calling/Dialer.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace std::chrono_literals;
using testing::Correspondent;

namespace {

// A path set into a CALVORA_COMn variable so that opening that port fails, as in portUnavailable
// and otherPort.
const QString Absent = QStringLiteral("/nonexistent/modem");

// What the counter window looked like when the dial started the call.
struct AtStart {
    // Counts callStarted emissions: 0 when a dial is refused or fails, 1 after one good dial.
    int presses = 0;
    QString dest;
    QString tel;
    bool stopEnabled = false;
    bool counterPanelInFront = false;
};

// Asks which of the counter's widgets lies topmost at the centre of the panel; true when that is
// the panel or one of its descendants, so a sibling covering that point makes the panel count as
// not in front.
bool inFront(calling::Calvora& compteur, QWidget* panel) {
    QWidget* top = compteur.childAt(panel->geometry().center());
    return top == panel || panel->isAncestorOf(top);
}

// Follows the focus chain from the window until it comes back round; the first descendant that
// accepts Tab focus is what Tab reaches first, and null means none does.
QWidget* firstInTabOrder(QWidget* window) {
    for (QWidget* next = window->nextInFocusChain(); next && next != window;
         next = next->nextInFocusChain())
        if (window->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            return next;
    return nullptr;
}

// A directory showing Martin, the modem on port 2.
struct Dial {
    // Members are built in declaration order (modem, folder, frame, agenda), which the
    // initialisers rely on: the frame needs the folder's path and the agenda is opened through the
    // frame. By default there is one correspondent, Martin, and a 10 s bound on the modem's
    // answer.
    explicit Dial(testing::FakeModemOptions options = {}, int answerTimeoutMs = 10000,
                  const QList<Correspondent>& correspondents = {{"Martin", "01 23 45"}})
        : modem(std::move(options))
        , folder(correspondents)
        , frame(folder.path())
        , agenda(frame.open<calling::Agenda>(frame.session)) {
        // Set after the agenda opens; otherPort and portUnavailable rewrite it later and see the
        // change, so the device is looked up at each dial.
        qputenv("CALVORA_COM2", modem.devicePath().toLocal8Bit());
        // In milliseconds: failing cases use 200 so that a silent modem ends the test quickly.
        agenda.dialer().setAnswerTimeout(answerTimeoutMs);
        watchStart();
    }

    void watchStart() {
        // The handler fetches the counter through the frame and copies its fields at the moment
        // the call starts, so tests can check what the counter showed before anything changed
        // afterwards. The session is the context object, so the connection ends with the session.
        QObject::connect(
            &frame.session, &calling::CallSession::callStarted, &frame.session, [this] {
                calling::Calvora& counter = frame.open<calling::Calvora>(frame.session);
                ++start.presses;
                start.dest = counter.Dest->text();
                start.tel = counter.Tel->text();
                start.stopEnabled = counter.cmdStop->isEnabled();
                start.counterPanelInFront = inFront(counter, counter.Picture2);
            });
    }

    // Every message shown through the prompter since the frame was built, including any shown
    // while loading.
    QList<testing::ShownMessage>& messages() { return frame.test.prompter->messages; }
    // One character per command button, 1 for enabled, in commandStates' order.
    QString enabled() const { return testing::commandStates(agenda); }
    bool locked() const { return testing::boxesLocked(agenda); }

    testing::FakeModem modem;
    testing::DirectoryFolder folder;
    testing::CallingFrame frame;
    calling::Agenda& agenda;
    AtStart start;
};

// Command states while browsing a loaded directory; DuringCall turns its first seven characters to
// 0 and keeps the last seven.
const QString Browse = QStringLiteral("10110111111111");
// The seven editing and dialling buttons off, the others as they were.
const QString DuringCall = QStringLiteral("00000001111111");

} // namespace

// Each slot ending in _data supplies the rows that QFETCH and QTEST read in the slot of the same
// name without the suffix.
class DialModem : public QObject {
    Q_OBJECT

private slots:
    void commands();
    void dialable_data();
    void dialable();
    void undialableNumberIsRefused_data();
    void undialableNumberIsRefused();
    void answerRecognised_data();
    void answerRecognised();
    void portMessages();
    void goodDial();
    void replies_data();
    void replies();
    void dialerOutcome_data();
    void dialerOutcome();
    void waitLetsNoEventRun();
    void waitShowsTheBusyCursor_data();
    void waitShowsTheBusyCursor();
    void portUnavailable_data();
    void portUnavailable();
    void otherPort();
    void emptyNumberDoesNothing();
    void emptyNameGoesThrough();
    void closedCounterOpened();
    void hiddenCounterShown();
    void secondDialDuringACallIsRefused();
};

void DialModem::commands() {
    // The number is wrapped as "ATDT " + number + ";\r", with its blanks kept.
    QCOMPARE(calling::dialCommand(QStringLiteral("01 23 45")), QByteArray("ATDT 01 23 45;\r"));
    QCOMPARE(calling::dialCommand(QStringLiteral("0123")), QByteArray("ATDT 0123;\r"));
    QCOMPARE(calling::hangUpCommand(), QByteArray("ATH\r"));
    // Only the printable characters: a carriage return would end the command early.
    QCOMPARE(calling::dialCommand(QStringLiteral("01\r23")), QByteArray("ATDT 0123;\r"));
    // Dropping the CR and LF joins the trailing text onto the number, so the result is still a
    // single dial command ending in one carriage return.
    QCOMPARE(calling::dialCommand(QStringLiteral("01\r\nATH")), QByteArray("ATDT 01ATH;\r"));
}

void DialModem::dialable_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("dialable");
    // Printable signs such as comma, star, hash and W pass; CR, LF, tab and DEL are refused.
    QTest::newRow("digits and blanks") << "01 23 45" << true;
    QTest::newRow("letters and signs") << "0,1*#W" << true;
    QTest::newRow("carriage return") << "0102\rATH" << false;
    QTest::newRow("line feed") << "0102\n" << false;
    QTest::newRow("tab") << "01\t02" << false;
    QTest::newRow("delete") << "01\x7f" << false;
}

void DialModem::dialable() {
    QFETCH(QString, number);
    QTEST(calling::isDialable(number), "dialable");
}

void DialModem::undialableNumberIsRefused_data() {
    QTest::addColumn<QString>("number");
    QTest::newRow("carriage return") << "0102\rATZ";
    QTest::newRow("line feed") << "01\n02";
    QTest::newRow("tab") << "01\t02";
}

// A number that holds a control character (written into the directory file by another program)
// sends nothing to the modem: the user is told, and nothing else changes.
void DialModem::undialableNumberIsRefused() {
    QFETCH(QString, number);
    // A 200 ms bound, since no dial should wait here.
    Dial d({}, 200, {{QStringLiteral("Martin"), number}});
    // The box shows the number unchanged, so it is refused at dial time, not at load time.
    QCOMPARE(d.agenda.Text2->text(), number);
    // Messages shown while loading are counted first, so only the refusal is added afterwards.
    const int atLoad = int(d.messages().size());
    d.agenda.cmdComposer->click();

    QCOMPARE(d.messages().size(), atLoad + 1);
    const testing::ShownMessage& refusal = d.messages().last();
    QCOMPARE(refusal.text, calling::undialableNumberMessage());
    QCOMPARE(refusal.title, QStringLiteral("Numéro incorrect !..."));
    QCOMPARE(refusal.icon, platform::Icon::Exclamation);
    QCOMPARE(refusal.buttons, platform::Buttons::Ok);
    QCOMPARE(d.start.presses, 0);
    QCOMPARE(d.enabled(), Browse);
    QVERIFY(!d.frame.session.inProgress());
    // The Dialer itself reports Undialable, with an empty callback.
    QCOMPARE(d.agenda.dialer().dial(number, 2, {}), calling::DialOutcome::Undialable);
    // The port was never opened: nothing reached the modem.
    QVERIFY(d.modem.received().isEmpty());
}

void DialModem::answerRecognised_data() {
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("answered");
    // OK is found anywhere in the bytes, after an echo or between other characters; the match is
    // case-sensitive, and "O" alone or no bytes at all does not count.
    QTest::newRow("OK") << QByteArray("OK\r\n") << true;
    QTest::newRow("after the echo") << QByteArray("ATDT 01;\r\r\nOK\r\n") << true;
    QTest::newRow("inside") << QByteArray("xxOKxx") << true;
    QTest::newRow("small letters") << QByteArray("ok\r\n") << false;
    QTest::newRow("mixed") << QByteArray("Ok\r\n") << false;
    QTest::newRow("half") << QByteArray("O") << false;
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("no carrier") << QByteArray("NO CARRIER\r\n") << false;
}

void DialModem::answerRecognised() {
    QFETCH(QByteArray, received);
    QFETCH(bool, answered);
    QCOMPARE(calling::modemAnswered(received), answered);
}

void DialModem::portMessages() {
    // The port number is formatted into the text: 2 gives "COM 2 …", 4 gives "COM 4 …".
    QCOMPARE(calling::portUnavailableMessage(2),
             QStringLiteral("COM 2 n'est pas disponible. Utilisez le menu Port pour sélectionner "
                            "un autre port de communication."));
    QCOMPARE(calling::portUnavailableMessage(4).left(31),
             QStringLiteral("COM 4 n'est pas disponible. Uti"));
    // The first line of the no-answer text ends with CR LF; the tests compare only that line.
    QVERIFY(calling::noAnswerMessage(3).startsWith(
        QStringLiteral("Le modem ne répond pas sur le port COM 3.\r\n")));
}

void DialModem::goodDial() {
    Dial d;
    // The modem's error text is printed if the fake device could not be set up.
    QVERIFY2(d.modem.isReady(), qPrintable(d.modem.errorText()));
    QCOMPARE(d.enabled(), Browse);
    d.agenda.cmdComposer->click();

    // Dial then hang-up, waiting up to 5 s for both to arrive.
    QVERIFY(d.modem.waitForCommands(2, 5s));
    QCOMPARE(d.modem.commands(),
             (QList<QByteArray>{QByteArray("ATDT 01 23 45;\r"), QByteArray("ATH\r")}));
    QCOMPARE(d.modem.received(), QByteArray("ATDT 01 23 45;\rATH\r"));
    // The dial went out at 9600 bauds with 1 stop bit. (The hang-up may be read after the port
    // has closed and given the line back its old settings.)
    const testing::LineSettings line = d.modem.settings().value(0);
    QCOMPARE(line.baud, 9600);
    QCOMPARE(line.stopBits, 1);

    // The pick-up prompt is the only message: no icon, OK button only.
    QCOMPARE(d.messages().size(), 1);
    const testing::ShownMessage& pickUp = d.messages().first();
    QCOMPARE(pickUp.text, QStringLiteral("Décrochez le téléphone et appuyez sur le bouton OK."));
    QCOMPARE(pickUp.buttons, platform::Buttons::Ok);
    QCOMPARE(pickUp.icon, platform::Icon::None);
    QCOMPARE(pickUp.title, QStringLiteral("Calvora"));

    // Handed to the counter: filled in, Stop enabled and the counter panel in front before the
    // start was pressed, once.
    QCOMPARE(d.start.presses, 1);
    QCOMPARE(d.start.dest, QStringLiteral("Martin"));
    QCOMPARE(d.start.tel, QStringLiteral("01 23 45"));
    QVERIFY(d.start.stopEnabled);
    QVERIFY(d.start.counterPanelInFront);

    calling::Calvora& compteur = d.frame.open<calling::Calvora>(d.frame.session);
    QCOMPARE(compteur.Dest->text(), QStringLiteral("Martin"));
    QCOMPARE(compteur.Tel->text(), QStringLiteral("01 23 45"));
    QVERIFY(compteur.cmdStop->isEnabled());
    // Stop is the default button, first in tab order and holds focus, so Enter or the first Tab
    // reaches it.
    QVERIFY(compteur.cmdStop->isDefault());
    QCOMPARE(firstInTabOrder(&compteur), compteur.cmdStop);
    QCOMPARE(compteur.focusWidget(), compteur.cmdStop);
    // Fermer stays off while the call is counted.
    QVERIFY(!compteur.cmdFermer->isEnabled());
    QCOMPARE(d.enabled(), DuringCall);
    QVERIFY(d.locked());

    // The port is free again once the dial is over.
    QSerialPort after(d.modem.devicePath());
    // The open succeeds only once the dialer has closed the device.
    QVERIFY(after.open(QIODevice::ReadWrite));
}

void DialModem::replies_data() {
    // late delays each reply by 150 ms, pieces sends "O" and "K" apart, lowercase answers "ok"
    // (which modemAnswered rejects), and silent never answers; handedOver is the expected result
    // for the row.
    QTest::addColumn<bool>("late");
    QTest::addColumn<bool>("pieces");
    QTest::addColumn<bool>("lowercase");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("late") << true << false << false << false << true;
    QTest::newRow("O, then K") << false << true << false << false << true;
    QTest::newRow("late, O, then K") << true << true << false << false << true;
    QTest::newRow("small letters") << false << false << true << false << false;
    QTest::newRow("never") << false << false << false << true << false;
}

// The modem's manners in the current row of replies_data().
testing::FakeModemOptions modemOfRow() {
    QFETCH(bool, late);
    QFETCH(bool, pieces);
    QFETCH(bool, lowercase);
    QFETCH(bool, silent);
    testing::FakeModemOptions options;
    options.delay = late ? 150ms : 0ms;
    options.inPieces = pieces;
    options.lowercase = lowercase;
    options.silent = silent;
    return options;
}

void DialModem::replies() {
    QFETCH(bool, handedOver);
    // A failing row ends by the bound, kept short; a good one never reaches it.
    Dial d(modemOfRow(), handedOver ? 10000 : 200);
    d.agenda.cmdComposer->click();

    // The hang-up goes out either way.
    QVERIFY(d.modem.waitForCommands(2, 5s));
    QCOMPARE(d.modem.commands(),
             (QList<QByteArray>{QByteArray("ATDT 01 23 45;\r"), QByteArray("ATH\r")}));
    QCOMPARE(d.messages().size(), 1);
    // The boxes end up locked whether the call is handed over or not.
    QVERIFY(d.locked());
    if (handedOver) {
        QCOMPARE(d.messages().first().text, calling::PickUpMessage);
        QCOMPARE(d.start.presses, 1);
        QCOMPARE(d.enabled(), DuringCall);
    } else {
        const testing::ShownMessage& message = d.messages().first();
        QCOMPARE(message.text, calling::noAnswerMessage(2));
        QCOMPARE(message.text.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("Le modem ne répond pas sur le port COM 2."));
        QCOMPARE(message.buttons, platform::Buttons::Ok);
        QCOMPARE(d.start.presses, 0);
        // The counter was never filled in: Dest is empty, Stop is off and Fermer is on.
        QCOMPARE(d.frame.open<calling::Calvora>(d.frame.session).Dest->text(), QString());
        QVERIFY(!d.frame.open<calling::Calvora>(d.frame.session).cmdStop->isEnabled());
        QVERIFY(d.frame.open<calling::Calvora>(d.frame.session).cmdFermer->isEnabled());
        QCOMPARE(d.enabled(), Browse);
        // The port was closed.
        QSerialPort after(d.modem.devicePath());
        QVERIFY(after.open(QIODevice::ReadWrite));
    }
}

void DialModem::dialerOutcome_data() {
    // Same rows as replies, so the Dialer is checked against the same modem manners.
    replies_data();
}

// The dialer alone: a number and a port in, the outcome out; the user is asked to pick up
// while the modem still holds the line, and the modem hangs up either way.
void DialModem::dialerOutcome() {
    QFETCH(bool, handedOver);
    testing::FakeModem modem(modemOfRow());
    QVERIFY2(modem.isReady(), qPrintable(modem.errorText()));
    qputenv("CALVORA_COM3", modem.devicePath().toLocal8Bit());
    // No window: the Dialer on port 3, through CALVORA_COM3.
    calling::Dialer dialer;
    dialer.setAnswerTimeout(handedOver ? 10000 : 200);
    int commandsWhenAnswered = -1;
    // The callback runs while the modem holds the line: at that moment exactly one command, the
    // dial, has arrived, and the hang-up follows. It stays at -1 when the callback never runs, as
    // on NoAnswer.
    const calling::DialOutcome outcome = dialer.dial(QStringLiteral("01 23 45"), 3, [&] {
        commandsWhenAnswered = int(modem.commands().size());
    });

    QCOMPARE(outcome, handedOver ? calling::DialOutcome::Answered : calling::DialOutcome::NoAnswer);
    QCOMPARE(commandsWhenAnswered, handedOver ? 1 : -1);
    QVERIFY(modem.waitForCommands(2, 5s));
    QCOMPARE(modem.commands(),
             (QList<QByteArray>{QByteArray("ATDT 01 23 45;\r"), QByteArray("ATH\r")}));
    QSerialPort after(modem.devicePath());
    QVERIFY(after.open(QIODevice::ReadWrite));
}

void DialModem::waitLetsNoEventRun() {
    Dial d;
    bool timerRan = false;
    // A zero-delay timer queued before the click runs only if events are processed.
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    bool ranBeforeAnswer = true;
    // Records whether the timer had run by the time the pick-up prompt appeared; any event
    // processing during the wait would have set it.
    d.frame.test.prompter->onMessage = [&](const testing::ShownMessage&) {
        ranBeforeAnswer = timerRan;
    };
    d.agenda.cmdComposer->click();
    QCOMPARE(d.start.presses, 1);
    QVERIFY(!ranBeforeAnswer);
    // Once control returns to the event loop, the timer does run.
    QTRY_VERIFY(timerRan);
}

void DialModem::waitShowsTheBusyCursor_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("answering") << false;
    QTest::newRow("silent") << true;
}

// The wait for the modem lets no event run: the busy cursor shows for its whole length, and is
// gone before a message waits for the user.
void DialModem::waitShowsTheBusyCursor() {
    QFETCH(bool, silent);
    // Written on the modem's thread and read on the test's thread, hence atomic; -1 means the dial
    // command never arrived.
    std::atomic<int> cursorAtDial{-1};
    testing::FakeModemOptions options;
    options.silent = silent;
    options.onCommand = [&cursorAtDial](const QByteArray& command) {
        // Read on the modem's thread while the program waits on the port for the answer that
        // only follows this, and changes no cursor meanwhile.
        if (command.startsWith("ATDT"))
            cursorAtDial = int(testing::shownCursor());
    };
    // The silent modem's bound leaves the dial command ample time to arrive.
    Dial d(options, silent ? 1000 : 10000);
    QList<Qt::CursorShape> underMessages;
    // Records the cursor shape shown under each message.
    testing::noteCursorUnderMessages(*d.frame.test.prompter, underMessages);
    d.agenda.cmdComposer->click();
    QCOMPARE(cursorAtDial.load(), int(Qt::WaitCursor));
    QCOMPARE(d.messages().size(), 1);
    QCOMPARE(d.messages().first().text,
             silent ? calling::noAnswerMessage(2) : calling::PickUpMessage);
    // Exactly one message, shown over the plain arrow, with no override cursor left afterwards.
    QCOMPARE(underMessages, QList<Qt::CursorShape>{Qt::ArrowCursor});
    QVERIFY(!QApplication::overrideCursor());
}

void DialModem::portUnavailable_data() {
    QTest::addColumn<bool>("taken");
    QTest::newRow("taken by another program") << true;
    QTest::newRow("absent") << false;
}

void DialModem::portUnavailable() {
    QFETCH(bool, taken);
    Dial d;
    // When taken, this second handle holds the modem's device for the whole test, so the dialer
    // cannot open it.
    QSerialPort holder(d.modem.devicePath());
    if (taken)
        QVERIFY(holder.open(QIODevice::ReadWrite));
    else
        qputenv("CALVORA_COM2", Absent.toLocal8Bit());

    // The Dialer alone reports PortUnavailable before the button is tried.
    QCOMPARE(d.agenda.dialer().dial(d.agenda.Text2->text(), 2, {}),
             calling::DialOutcome::PortUnavailable);
    d.agenda.cmdComposer->click();
    QCOMPARE(d.messages().size(), 1);
    const testing::ShownMessage& message = d.messages().first();
    QCOMPARE(message.text,
             QStringLiteral("COM 2 n'est pas disponible. Utilisez le menu Port pour sélectionner "
                            "un autre port de communication."));
    QCOMPARE(message.buttons, platform::Buttons::Ok);
    QCOMPARE(message.icon, platform::Icon::None);
    QCOMPARE(message.title, QStringLiteral("Calvora"));
    // Boxes locked, nothing else changed.
    QVERIFY(d.locked());
    QCOMPARE(d.enabled(), Browse);
    QCOMPARE(d.start.presses, 0);
    QCOMPARE(d.frame.open<calling::Calvora>(d.frame.session).Dest->text(), QString());
    // No command reached the modem.
    QVERIFY(d.modem.commands().isEmpty());
}

void DialModem::otherPort() {
    Dial d;
    qputenv("CALVORA_COM2", Absent.toLocal8Bit());
    qputenv("CALVORA_COM3", d.modem.devicePath().toLocal8Bit());
    qputenv("CALVORA_COM4", Absent.toLocal8Bit());
    // The frame's port number chooses which CALVORA_COMn variable is read: 4 fails, then 3 reaches
    // the modem with the same agenda.
    d.frame.port = 4;
    d.agenda.cmdComposer->click();
    QCOMPARE(d.messages().last().text, calling::portUnavailableMessage(4));
    QVERIFY(d.messages().last().text.startsWith(QStringLiteral("COM 4 n'est pas disponible. ")));
    QCOMPARE(d.start.presses, 0);
    d.frame.port = 3;
    d.agenda.cmdComposer->click();
    QCOMPARE(d.start.presses, 1);
    QVERIFY(d.modem.waitForCommands(2, 5s));
    QCOMPARE(d.modem.commands().first(), QByteArray("ATDT 01 23 45;\r"));
}

void DialModem::emptyNumberDoesNothing() {
    // An empty directory: Ajouter starts a new entry, and only a name is typed.
    Dial d({}, 200, {});
    const int atLoad = d.messages().size();
    d.agenda.cmdAjouter->click();
    QTest::keyClicks(d.agenda.Text1, QStringLiteral("Martin"));
    // Composer is enabled with no number, yet clicking it does nothing: no message, the boxes stay
    // editable and the states are unchanged.
    QVERIFY(d.agenda.cmdComposer->isEnabled());
    const QString before = d.enabled();
    d.agenda.cmdComposer->click();
    QCOMPARE(d.agenda.dialer().dial(d.agenda.Text2->text(), 2, {}),
             calling::DialOutcome::NothingToDial);
    QCOMPARE(d.messages().size(), atLoad);
    QVERIFY(!d.agenda.Text1->isReadOnly());
    QVERIFY(!d.agenda.Text2->isReadOnly());
    QCOMPARE(d.enabled(), before);
    QCOMPARE(d.start.presses, 0);
    // The device can still be opened, so the port was left free.
    QSerialPort port(d.modem.devicePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
}

void DialModem::emptyNameGoesThrough() {
    // A number with an empty name still dials, and the counter gets an empty Dest.
    Dial d({}, 10000, {});
    d.agenda.cmdAjouter->click();
    QTest::keyClicks(d.agenda.Text2, QStringLiteral("0102"));
    d.agenda.cmdComposer->click();
    QVERIFY(d.modem.waitForCommands(2, 5s));
    QCOMPARE(d.modem.commands().first(), QByteArray("ATDT 0102;\r"));
    QCOMPARE(d.start.presses, 1);
    QCOMPARE(d.start.dest, QString());
    QCOMPARE(d.start.tel, QStringLiteral("0102"));
    QVERIFY(d.frame.open<calling::Calvora>(d.frame.session).cmdStop->isEnabled());
}

void DialModem::closedCounterOpened() {
    Dial d;
    // With the counter closed, the dial opens it again, so it has been loaded twice in all and its
    // timer is running.
    d.frame.closeChild(&d.frame.open<calling::Calvora>(d.frame.session));
    QVERIFY(!d.frame.isOpen<calling::Calvora>());
    d.agenda.cmdComposer->click();
    QVERIFY(d.frame.session.inProgress());
    QVERIFY(d.frame.open<calling::Calvora>(d.frame.session).TimerCompteur->isActive());
    QCOMPARE(d.frame.loads<calling::Calvora>(), 2);
    QCOMPARE(d.frame.open<calling::Calvora>(d.frame.session).Dest->text(),
             QStringLiteral("Martin"));
    QCOMPARE(d.frame.open<calling::Calvora>(d.frame.session).Tel->text(),
             QStringLiteral("01 23 45"));
    QVERIFY(d.frame.open<calling::Calvora>(d.frame.session).cmdStop->isEnabled());
}

void DialModem::hiddenCounterShown() {
    Dial d;
    // A hidden counter is shown again when the call starts.
    d.frame.hideChild(&d.frame.open<calling::Calvora>(d.frame.session));
    QVERIFY(!d.frame.open<calling::Calvora>(d.frame.session).isVisible());
    d.agenda.cmdComposer->click();
    QCOMPARE(d.start.presses, 1);
    QVERIFY(d.frame.open<calling::Calvora>(d.frame.session).isVisible());
}

// During a call a key in the locked name box, then "Enregistrer", enable "Composer" again; a
// second dial is refused and the call being counted is the one stored.
void DialModem::secondDialDuringACallIsRefused() {
    Dial d;
    d.agenda.cmdComposer->click();
    QVERIFY(d.modem.waitForCommands(2, 5s));
    calling::Calvora& compteur = d.frame.open<calling::Calvora>(d.frame.session);
    QVERIFY(d.frame.session.inProgress());
    // Brings the agenda back, since the counter came to the front when the call started.
    d.frame.showChild(&d.agenda);
    // Typing into the locked name box is enough to enable Enregistrer; saving then enables
    // Composer again.
    QTest::keyClick(d.agenda.Text1, Qt::Key_X);
    QVERIFY(d.agenda.cmdEnregistrer->isEnabled());
    d.agenda.cmdEnregistrer->click();
    QVERIFY(d.agenda.cmdComposer->isEnabled());
    const int before = int(d.messages().size());

    d.agenda.cmdComposer->click();
    // The second click only shows the call-in-progress warning.
    QCOMPARE(d.messages().size(), before + 1);
    const testing::ShownMessage& refusal = d.messages().last();
    QCOMPARE(refusal.text, calling::callInProgressMessage());
    QCOMPARE(refusal.title, QStringLiteral("Communication en cours !..."));
    QCOMPARE(refusal.icon, platform::Icon::Exclamation);
    // Nothing more went to the modem, and the first call is still the one counted.
    QCOMPARE(d.modem.commands().size(), 2);
    QCOMPARE(d.start.presses, 1);
    QVERIFY(d.frame.session.inProgress());
    QVERIFY(compteur.TimerCompteur->isActive());
    QCOMPARE(compteur.compteur().name(), QStringLiteral("Martin"));

    // One tick so that the call has something to store; Stop then writes it to the call log in the
    // folder.
    compteur.tickCompteur();
    compteur.cmdStop->click();
    auto log = storage::Database::open(storage::callLogPath(d.folder.path()));
    storage::Recordset calls = log->openSnapshot(QStringLiteral("SELECT * FROM Comm"));
    // A single record, carrying the name and number of the call that was counted.
    QCOMPARE(calls.recordCount(), 1);
    QCOMPARE(calls.field(QStringLiteral("Noms")).toString(), QStringLiteral("Martin"));
    QCOMPARE(calls.field(QStringLiteral("Num")).toString(), QStringLiteral("01 23 45"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DialModem)
#include "tst_dial.moc"
