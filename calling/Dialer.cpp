#include "calling/Dialer.h"

#include "calling/Agenda.h"
#include "calling/Calvora.h"
#include "common/MainFrame.h"
#include "common/MessageText.h"
#include "platform/Services.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QSerialPort>

#include <limits>

namespace calling {

namespace {

// A command of a few bytes leaves at once; this only keeps a stuck port from holding the dial.
constexpr int WriteBoundMs = 2000;

void send(QSerialPort& port, const QByteArray& command) {
    port.write(command);
    port.waitForBytesWritten(WriteBoundMs);
}

int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}

} // namespace

QByteArray dialCommand(const QString& number) {
    return QByteArrayLiteral("ATDT ") + number.toLatin1() + QByteArrayLiteral(";\r");
}

QByteArray hangUpCommand() {
    return QByteArrayLiteral("ATH\r");
}

bool modemAnswered(const QByteArray& received) {
    return received.contains("OK");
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

void putFirstInTabOrder(QWidget* window, QWidget* widget) {
    // The window's controls in their present Tab order, widget left out.
    QList<QWidget*> others;
    for (QWidget* next = window->nextInFocusChain(); next != window && next != nullptr;
         next = next->nextInFocusChain()) {
        if (next != widget && window->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            others << next;
        if (others.size() > 10000)
            break;
    }
    // Chained again behind widget, so that no other control comes before it.
    QWidget* previous = widget;
    for (QWidget* other : others) {
        QWidget::setTabOrder(previous, other);
        previous = other;
    }
}

Dialer::Dialer(common::MainFrame& frame)
    : frame_(frame) {}

DialOutcome Dialer::dial(Agenda& agenda) {
    const QString number = agenda.Text2->text();
    if (number.isEmpty())
        return DialOutcome::NothingToDial;
    agenda.Text1->setReadOnly(true);
    agenda.Text2->setReadOnly(true);

    platform::Prompter& prompter = *frame_.services().prompter;
    const int portNumber = frame_.portNumber();
    QSerialPort port(platform::serialPortName(portNumber));
    port.setBaudRate(QSerialPort::Baud9600);
    port.setParity(QSerialPort::NoParity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite)) {
        prompter.message(portUnavailableMessage(portNumber));
        return DialOutcome::PortUnavailable;
    }

    // From here a failing step is passed over; only the wait has its bound.
    port.clear(QSerialPort::Input);
    const bool answered = awaitAnswer(port, number);
    send(port, hangUpCommand());
    port.close();
    if (!answered) {
        prompter.message(noAnswerMessage(portNumber));
        return DialOutcome::NoAnswer;
    }
    handOver(agenda);
    return DialOutcome::HandedOver;
}

bool Dialer::awaitAnswer(QSerialPort& port, const QString& number) {
    send(port, dialCommand(number));
    QByteArray received;
    const QDeadlineTimer deadline(answerTimeoutMs_);
    for (;;) {
        if (port.bytesAvailable() > 0) {
            received += port.readAll();
            if (modemAnswered(received)) {
                frame_.services().prompter->message(PickUpMessage);
                return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        // Waits on the port alone: no other event runs until the modem answers or time is up.
        if (!port.waitForReadyRead(remainingMs(deadline)) &&
            port.error() != QSerialPort::TimeoutError && port.error() != QSerialPort::NoError)
            return false; // the device went away: no answer can come
    }
}

void Dialer::handOver(Agenda& agenda) {
    Calvora& compteur = frame_.open<Calvora>();
    compteur.Dest->setText(agenda.Text1->text());
    compteur.Tel->setText(agenda.Text2->text());
    if (!compteur.cmdStop->isEnabled())
        compteur.cmdStop->setEnabled(true);
    compteur.bringForward(compteur.Picture2);
    // A counter hidden by its printout would otherwise count the call out of sight.
    if (!compteur.isVisible())
        frame_.showChild(&compteur);
    compteur.cmdGo->click();
    compteur.cmdStop->setDefault(true);
    putFirstInTabOrder(&compteur, compteur.cmdStop);
    compteur.cmdStop->setFocus();
    compteur.cmdFermer->setEnabled(false);
    agenda.setCallCommandsEnabled(false);
}

} // namespace calling
