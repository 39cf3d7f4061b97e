// Counts and stops calls in a loop through a real counter window, over the program folder given,
// until it has stopped the number of calls given (0: until it is killed). Prints "ready" once
// its windows are open, so that whoever kills it knows the stops have begun.
// Usage: stop_loop <program folder> [calls]

#include "support/CallingFrame.h"

#include "calling/Agenda.h"
#include "calling/Calvora.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 0;
    testing::CallingFrame frame(QString::fromLocal8Bit(argv[1]));
    frame.open<calling::Agenda>(frame.session);
    calling::Calvora& counter = frame.open<calling::Calvora>(frame.session);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int call = 1; calls == 0 || call <= calls; ++call) {
        frame.session.handOver(
            {QStringLiteral("01 02 %1").arg(call), QStringLiteral("Correspondant %1").arg(call)},
            QTime(10, 0));
        counter.TimerCompteur->stop();
        for (int second = 0; second < call % 4; ++second)
            counter.tickCompteur();
        counter.cmdStop->click();
    }
    return frame.test.prompter->messages.isEmpty() ? 0 : 1;
}
