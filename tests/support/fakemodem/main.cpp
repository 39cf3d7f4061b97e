// A Hayes modem on a pseudo-terminal, to try the dial by hand:
//   fake_modem [--delay MS] [--pieces] [--lowercase] [--silent]
// prints the device to give to CALVORA_COM2 and serves until interrupted.

#include "FakeModem.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void usage(const char* program) {
    std::fprintf(stderr,
                 "Usage : %s [--delay MS] [--pieces] [--lowercase] [--silent]\n"
                 "  --delay MS   répond après MS millisecondes\n"
                 "  --pieces     envoie \"O\" puis \"K\" un instant plus tard\n"
                 "  --lowercase  répond \"ok\" en minuscules\n"
                 "  --silent     ne répond jamais\n",
                 program);
}

// Works on a copy and makes the line ends visible, so "ATZ\r\n" prints as "ATZ\r\n" with each
// ending spelt as a backslash and a letter.
QByteArray shown(QByteArray line) {
    return line.replace('\r', "\\r").replace('\n', "\\n");
}

} // namespace

int main(int argc, char** argv) {
    testing::FakeModemOptions options;
    for (int i = 1; i < argc; ++i) {
        // --delay is only taken when a value follows it; a bare --delay at the end matches no
        // option and ends in the usage text.
        if (std::strcmp(argv[i], "--delay") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long ms = std::strtol(argv[++i], &end, 10);
            // A value such as "12x" leaves end on 'x' and is refused, as is any negative delay. A
            // usage error exits with 2, and a missing pseudo-terminal with 1.
            if (*end != '\0' || ms < 0) {
                usage(argv[0]);
                return 2;
            }
            options.delay = std::chrono::milliseconds(ms);
        } else if (std::strcmp(argv[i], "--pieces") == 0) {
            options.inPieces = true;
        } else if (std::strcmp(argv[i], "--lowercase") == 0) {
            options.lowercase = true;
        } else if (std::strcmp(argv[i], "--silent") == 0) {
            options.silent = true;
        } else {
            usage(argv[0]);
            return 2;
        }
    }
    // Echoes each line given to onCommand and flushes at once, so whoever watches the output sees
    // it straight away.
    options.onCommand = [](const QByteArray& line) {
        std::printf("reçu : %s\n", shown(line).constData());
        std::fflush(stdout);
    };

    // Block the stop signals before the modem's thread starts, so that only sigwait sees them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    testing::FakeModem modem(options);
    if (!modem.isReady()) {
        std::fprintf(stderr, "Pas de pseudo-terminal : %s\n", qPrintable(modem.errorText()));
        return 1;
    }
    // The device path goes alone on the first line, so a script can read it; the next line is
    // meant for a person.
    std::printf("%s\n", qPrintable(modem.devicePath()));
    std::printf("Modem prêt. Lancez Calvora avec CALVORA_COM2=%s ; Ctrl+C pour arrêter.\n",
                qPrintable(modem.devicePath()));
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives. Leaving main then destroys the
    // modem.
    sigwait(&stops, &signal);
    return 0;
}
