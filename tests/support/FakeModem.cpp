/*
 * Plays a modem on a pseudo-terminal for tests. The constructor opens the master side, then opens
 * the slave and makes it raw, makes the master non-blocking and starts serve() on its own thread.
 * serve() polls the master and, under mutex_, splits incoming bytes into command lines at each
 * carriage return and records each line with the line settings of that moment. It then wakes
 * waitForCommands() through changed_ and answers lines that begin with AT. The destructor sets
 * stopping_, wakes any pause and joins the thread before closing both ends.
 */
#include "FakeModem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace testing {

namespace {

QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// The settings of the terminal's line, as the program's end of it sees them.
LineSettings lineSettings(int fd) {
    // If tcgetattr fails, the defaults come back: baud 0 and stopBits 0.
    LineSettings line;
    termios now{};
    if (tcgetattr(fd, &now) != 0)
        return line;
    const std::pair<speed_t, int> speeds[] = {{B1200, 1200},   {B2400, 2400},    {B4800, 4800},
                                              {B9600, 9600},   {B19200, 19200},  {B38400, 38400},
                                              {B57600, 57600}, {B115200, 115200}};
    // A speed outside this table leaves baud at 0; a line set to 300 baud reports 0.
    for (const auto& [code, baud] : speeds) {
        if (cfgetospeed(&now) == code)
            line.baud = baud;
    }
    line.stopBits = (now.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

} // namespace

FakeModem::FakeModem(FakeModemOptions options)
    : options_(std::move(options)) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        error_ = systemError("posix_openpt");
        return;
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        error_ = systemError("grantpt/unlockpt");
        ::close(master);
        return;
    }
    const char* name = ptsname(master);
    if (name == nullptr) {
        error_ = systemError("ptsname");
        ::close(master);
        return;
    }
    devicePath_ = QString::fromLocal8Bit(name);
    // A terminal starts in line mode with echo; a modem line is raw both ways.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error_ = systemError("open");
        ::close(master);
        return;
    }
    termios raw{};
    if (tcgetattr(slave_, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    // A non-blocking master keeps the thread from stalling past stopping_; send() retries when a
    // write returns EAGAIN.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    // The thread starts only once master_ and slave_ are set, because serve() reads both directly.
    thread_ = std::thread([this] { serve(); });
}

FakeModem::~FakeModem() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The notify cuts short a pause() in answer(), so the join does not wait out a long delay or
    // piece gap.
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray FakeModem::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

QList<QByteArray> FakeModem::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

QList<LineSettings> FakeModem::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

bool FakeModem::waitForCommands(int count, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return commands_.size() >= count; });
}

void FakeModem::serve() {
    // The 50 ms poll bound sets how often stopping_ is checked while no bytes arrive.
    while (!stopping_) {
        pollfd watched{master_, POLLIN, 0};
        if (poll(&watched, 1, 50) <= 0 || !(watched.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        QList<QByteArray> lines;
        // Read now, before the program can close its port and have its old settings restored.
        const LineSettings line = lineSettings(slave_);
        {
            std::lock_guard lock(mutex_);
            received_.append(buffer, got);
            pending_.append(buffer, got);
            qsizetype end;
            // Bytes without a carriage return stay in pending_ until a later read completes the
            // line: "AT" then "Z\r" make one command, "ATZ\r".
            while ((end = pending_.indexOf('\r')) >= 0) {
                lines << pending_.left(end + 1);
                pending_.remove(0, end + 1);
            }
            commands_ << lines;
            // There is one settings entry per line, each holding the settings read for this read,
            // so settings() stays index-aligned with commands().
            for (qsizetype i = 0; i < lines.size(); ++i)
                settings_ << line;
        }
        changed_.notify_all();
        // Callbacks and answers run outside the lock, so onCommand may call commands() without
        // deadlocking on the non-recursive mutex.
        for (const QByteArray& line : lines) {
            if (options_.onCommand)
                options_.onCommand(line);
            // The match ignores case, so "at\r" is answered too. With silent set, no line is
            // answered, but onCommand still hears each one.
            if (line.toUpper().startsWith("AT") && !options_.silent)
                answer();
        }
    }
}

void FakeModem::answer() {
    if (!pause(options_.delay))
        return;
    const QByteArray reply =
        options_.lowercase ? QByteArrayLiteral("ok\r\n") : QByteArrayLiteral("OK\r\n");
    if (options_.inPieces) {
        send(reply.left(1));
        // A stop during the gap leaves only the first character of the reply sent.
        if (!pause(options_.pieceGap))
            return;
        send(reply.mid(1));
    } else {
        send(reply);
    }
}

bool FakeModem::pause(std::chrono::milliseconds span) {
    if (span.count() <= 0)
        return !stopping_;
    std::unique_lock lock(mutex_);
    // Waiting on changed_ instead of sleeping lets the destructor's notify end the pause early;
    // the result is false once stopping.
    changed_.wait_for(lock, span, [this] { return stopping_.load(); });
    return !stopping_;
}

void FakeModem::send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size() && !stopping_) {
        const ssize_t put = ::write(master_, bytes.constData() + done, bytes.size() - done);
        // A zero-byte write, EAGAIN or EINTR waits 5 ms and tries again; any other error gives up
        // with the rest unsent.
        if (put > 0)
            done += put;
        else if (put < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            pause(std::chrono::milliseconds(5));
    }
}

} // namespace testing
