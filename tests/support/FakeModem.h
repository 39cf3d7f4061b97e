#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testing {

// How the fake modem answers the commands it receives.
struct FakeModemOptions {
    std::chrono::milliseconds delay{0};      // wait before each answer
    bool inPieces = false;                   // "O" first, then the rest a moment later
    std::chrono::milliseconds pieceGap{100}; // the moment between the pieces
    bool lowercase = false;                  // "ok" instead of "OK"
    bool silent = false;                     // never answers
    // Told of each command as it arrives (on the modem's own thread), carriage return included.
    std::function<void(const QByteArray&)> onCommand;
};

// The line as the program had set it when a command arrived. A pseudo-terminal always keeps
// 8 data bits and no parity, so only these two tell what the program asked for.
struct LineSettings {
    int baud = 0; // 9600, ...; 0 when the speed is none of the usual ones
    int stopBits = 0;
};

// A Hayes modem on the master side of a pseudo-terminal. The program opens devicePath() as its
// serial port; every command line that begins with "AT" and ends with a carriage return is
// answered "OK" followed by CR LF, as the options say.
class FakeModem {
public:
    explicit FakeModem(FakeModemOptions options = {});
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    // False when no pseudo-terminal could be made; errorText() says why.
    bool isReady() const { return master_ >= 0; }
    QString errorText() const { return error_; }
    // The serial device to open, such as /dev/pts/3.
    QString devicePath() const { return devicePath_; }

    // Every byte received so far, in arrival order.
    QByteArray received() const;
    // The command lines received so far, each with its carriage return.
    QList<QByteArray> commands() const;
    // For each command line, the line settings at its arrival.
    QList<LineSettings> settings() const;
    // Waits until at least count command lines have arrived or the time is up.
    bool waitForCommands(int count, std::chrono::milliseconds bound);

private:
    void serve();
    void answer();
    bool pause(std::chrono::milliseconds span);
    void send(const QByteArray& bytes);

    FakeModemOptions options_;
    int master_ = -1;
    int slave_ = -1; // held open so the terminal stays raw and never hangs up between dials
    QString devicePath_;
    QString error_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QByteArray received_;
    QByteArray pending_;
    QList<QByteArray> commands_;
    QList<LineSettings> settings_;
    std::thread thread_;
};

} // namespace testing
