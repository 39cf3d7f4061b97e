/*
 * Builds the modem commands and the French user messages for a dial, and runs one dial over a
 * serial port. dial rejects an empty or unprintable number, opens the port at 9600 baud, 8 data
 * bits, no parity, one stop bit and no flow control, then clears pending input. awaitAnswer sends
 * the dial command and polls for "OK" until a deadline. On an answer the caller's callback runs;
 * the hang-up command is then sent whether or not the modem answered, and the port is closed. The
 * whole dial blocks the calling thread.
 */
#include "calling/Dialer.h"

#include "common/MessageText.h"
#include "platform/Services.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <algorithm>
#include <limits>

namespace calling {

namespace {

// A command of a few bytes leaves at once; this only keeps a stuck port from holding the dial.
constexpr int WriteBoundMs = 2000;

// Neither the write nor its wait is checked; a failed write shows up later only as a dial with no
// answer.
void send(QSerialPort& port, const QByteArray& command) {
    port.write(command);
    port.waitForBytesWritten(WriteBoundMs);
}

int remainingMs(const QDeadlineTimer& deadline) {
    // waitForReadyRead takes an int, so a remaining time above the int range is cut down to its
    // maximum.
    return int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}

} // namespace

QByteArray dialCommand(const QString& number) {
    QString printable;
    // Non-printable characters are dropped, so "01 23\n45" goes out as "ATDT 01 2345;\r".
    for (const QChar c : number) {
        if (c.isPrint())
            printable += c;
    }
    return QByteArrayLiteral("ATDT ") + printable.toLatin1() + QByteArrayLiteral(";\r");
}

QByteArray hangUpCommand() {
    return QByteArrayLiteral("ATH\r");
}

bool modemAnswered(const QByteArray& received) {
    // The match is case-sensitive. Because callers pass everything received so far, an "O" and a
    // "K" that arrive in two separate reads still count as an answer.
    return received.contains("OK");
}

bool isDialable(const QString& number) {
    // An empty number passes this test, which is why dial checks for emptiness first and reports
    // NothingToDial.
    return std::all_of(number.begin(), number.end(), [](QChar c) { return c.isPrint(); });
}

QString portUnavailableMessage(int port) {
    return QStringLiteral("COM") + QLatin1Char(' ') + QString::number(port) +
           QStringLiteral(" n'est pas disponible. ") +
           QStringLiteral(
               "Utilisez le menu Port pour sélectionner un autre port de communication.");
}

QString noAnswerMessage(int port) {
    return common::messageLines(
        {QStringLiteral("Le modem ne répond pas sur le port COM %1.").arg(port),
         QStringLiteral("Vérifiez qu'il est branché et allumé, ou utilisez le menu Port pour "
                        "sélectionner un autre port de communication.")});
}

QString callInProgressMessage() {
    return common::messageLines(
        {QStringLiteral("Une communication est en cours."),
         QStringLiteral("Arrêtez le compteur avant de composer un autre numéro.")});
}

QString undialableNumberMessage() {
    return common::messageLines(
        {QStringLiteral("Le numéro contient un caractère invisible (retour à la ligne, "
                        "tabulation...) que le modem ne peut pas composer."),
         QStringLiteral("Corrigez le numéro dans le répertoire, puis composez-le à nouveau.")});
}

DialOutcome Dialer::dial(const QString& number, int portNumber,
                         const std::function<void()>& onAnswer) {
    if (number.isEmpty())
        return DialOutcome::NothingToDial;
    if (!isDialable(number))
        return DialOutcome::Undialable;

    QSerialPort port(platform::serialPortName(portNumber));
    port.setBaudRate(QSerialPort::Baud9600);
    port.setParity(QSerialPort::NoParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite))
        return DialOutcome::PortUnavailable;

    // From here a failing step is passed over; only the wait has its bound.
    port.clear(QSerialPort::Input);
    const bool answered = awaitAnswer(port, number);
    if (answered && onAnswer)
        onAnswer();
    send(port, hangUpCommand());
    port.close();
    return answered ? DialOutcome::Answered : DialOutcome::NoAnswer;
}

bool Dialer::awaitAnswer(QSerialPort& port, const QString& number) {
    send(port, dialCommand(number));
    QByteArray received;
    // The timeout starts once the dial command has been sent, not when the port was opened.
    const QDeadlineTimer deadline(answerTimeoutMs_);
    for (;;) {
        // Bytes already buffered are read before any wait, so an answer that came in with the last
        // wakeup is not missed.
        if (port.bytesAvailable() > 0) {
            received += port.readAll();
            if (modemAnswered(received))
                return true;
        }
        // The deadline is tested only after reading, so bytes that arrive just as time runs out
        // still count.
        if (deadline.hasExpired())
            return false;
        // Waits on the port alone: no other event runs until the modem answers or time is up.
        if (!port.waitForReadyRead(remainingMs(deadline)) &&
            port.error() != QSerialPort::TimeoutError && port.error() != QSerialPort::NoError)
            return false; // the device went away: no answer can come
    }
}

} // namespace calling
