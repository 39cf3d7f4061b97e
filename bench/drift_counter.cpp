// How far the counter's count drifts from the wall clock over one long call.
//
// Starts a real counter window (offscreen, real clock) and lets it count, noting the wall
// time of every tick; the drift of tick n is its wall time since the start minus n seconds.
// Usage: drift_counter [seconds, 600 by default]

#include "stop_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int duration = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;

    QTemporaryDir folder;
    bench::makeProgramFolder(folder.path());
    bench::BenchFrame frame(platform::makeRealServices(folder.path()));
    calling::Calvora& counter = frame.open<calling::Calvora>(frame.session);

    QElapsedTimer wall;
    double worst = 0;
    int ticks = 0;
    QObject::connect(counter.TimerCompteur, &QTimer::timeout, &application, [&] {
        // Runs after the window's own tick handler: the count now shows this tick.
        const double elapsed = wall.nsecsElapsed() / 1e9;
        ticks = counter.compteur().elapsedSeconds();
        const double drift = elapsed - ticks;
        worst = std::max(worst, std::abs(drift));
        if (ticks % 60 == 0) {
            std::printf("tick %5d  wall %9.3f s  drift %+7.3f s\n", ticks, elapsed, drift);
            std::fflush(stdout);
        }
        if (ticks >= duration)
            application.quit();
    });

    wall.start();
    frame.session.handOver({QStringLiteral("0102030405"), QStringLiteral("Banc d'essai")},
                           QTime::currentTime());
    application.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    counter.cmdStop->click();

    std::printf("counted %d s in %.3f s of wall clock: final drift %+.3f s, worst %.3f s "
                "(goal <= 1 s)\n",
                ticks, elapsed, elapsed - ticks, worst);
    return 0;
}
