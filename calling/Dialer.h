#pragma once

#include <QByteArray>
#include <QString>

class QSerialPort;
class QWidget;

namespace common {
class MainFrame;
}

namespace calling {

class Agenda;

// The Hayes commands the dial sends: the number goes as typed, blanks included; the ";" keeps
// the modem in command mode once it has dialled, so that it answers "OK".
QByteArray dialCommand(const QString& number);
QByteArray hangUpCommand();
// The modem has answered once "OK", in capitals, appears anywhere in what it sent.
bool modemAnswered(const QByteArray& received);

QString portUnavailableMessage(int port);
QString noAnswerMessage(int port);
inline const QString PickUpMessage =
    QStringLiteral("Décrochez le téléphone et appuyez sur le bouton OK.");

// Makes widget the first of window's controls that the Tab key reaches.
void putFirstInTabOrder(QWidget* window, QWidget* widget);

// What became of a dial.
enum class DialOutcome {
    NothingToDial,   // the number box was empty
    PortUnavailable, // the serial port could not be opened
    NoAnswer,        // the modem did not answer "OK" in time; the call was not handed over
    HandedOver,      // the user picked up and the counter took the call
};

// Dials the correspondent shown in the directory through the modem on the main window's port,
// then hands the call to the counter window.
class Dialer {
public:
    // The wait for "OK" never holds the program longer than this.
    static constexpr int DefaultAnswerTimeoutMs = 60000;

    explicit Dialer(common::MainFrame& frame);

    void setAnswerTimeout(int milliseconds) { answerTimeoutMs_ = milliseconds; }

    DialOutcome dial(Agenda& agenda);

private:
    // Sends the dial command and waits, without letting other events run, for "OK"; shows the
    // pick-up message when it comes. Returns false when the time ran out.
    bool awaitAnswer(QSerialPort& port, const QString& number);
    void handOver(Agenda& agenda);

    common::MainFrame& frame_;
    int answerTimeoutMs_ = DefaultAnswerTimeoutMs;
};

} // namespace calling
