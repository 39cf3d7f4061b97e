#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSerialPort;

namespace calling {

// The Hayes commands the dial sends. The number goes as typed, blanks included, but only its
// printable characters: a carriage return inside it would end the command early and start
// another. The ";" keeps the modem in command mode once it has dialled, so that it answers "OK".
QByteArray dialCommand(const QString& number);
QByteArray hangUpCommand();
// The modem has answered once "OK", in capitals, appears anywhere in what it sent.
bool modemAnswered(const QByteArray& received);
// A number the dial accepts: every character printable.
bool isDialable(const QString& number);

QString portUnavailableMessage(int port);
QString noAnswerMessage(int port);
inline const QString PickUpMessage =
    QStringLiteral("Décrochez le téléphone et appuyez sur le bouton OK.");
QString callInProgressMessage();
inline const QString CallInProgressTitle = QStringLiteral("Communication en cours !...");
QString undialableNumberMessage();
inline const QString UndialableNumberTitle = QStringLiteral("Numéro incorrect !...");

// What became of a dial.
enum class DialOutcome {
    NothingToDial,   // the number was empty
    Undialable,      // the number holds a character that is not printable; nothing was sent
    PortUnavailable, // the serial port could not be opened
    NoAnswer,        // the modem did not answer "OK" in time
    Answered,        // the modem answered, the user was told to pick up, the modem hung up
};

// Dials a number through the modem on serial port 1 to 4 and hangs the modem up once it has
// answered, leaving the line to the handset.
class Dialer {
public:
    // The wait for "OK" never holds the program longer than this.
    static constexpr int DefaultAnswerTimeoutMs = 60000;

    void setAnswerTimeout(int milliseconds) { answerTimeoutMs_ = milliseconds; }

    // onAnswer runs once the modem has answered and before it hangs up: the user picks up
    // the handset meanwhile.
    DialOutcome dial(const QString& number, int port, const std::function<void()>& onAnswer);

private:
    // Sends the dial command and waits, without letting other events run, for "OK". Returns
    // false when the time ran out.
    bool awaitAnswer(QSerialPort& port, const QString& number);

    int answerTimeoutMs_ = DefaultAnswerTimeoutMs;
};

} // namespace calling
