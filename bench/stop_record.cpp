// The counter's Stop until the call is on disk (its call-log record stored and its block
// appended to the call-report file, both synced), against a bare program doing the same: one
// insert of the same row through SQLite's own file layer (synchronous=FULL, the journal mode the
// engine left on the file) and one append of the same bytes, synced. The two in turn, rounds
// times; a stop that did not store both, or showed a message, voids the run.
//   stop_record <program folder with its call log> [rounds, 100]
// Prints "stop ratio R" (the medians' ratio), "stop ms M" (the stop's median, from the click
// to durable) and the details on standard error.

#include "stop_frame.h"

#include "calling/CallReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QString Telephone = QStringLiteral("0102030405");
const QString Correspondent = QStringLiteral("Dupont Émile");
const char* const Fields = "Num, Noms, Dates, Heures, Durees, Tarifs";

[[noreturn]] void fail(const char* what, const char* why) {
    std::fprintf(stderr, "%s: %s\n", what, why);
    std::exit(1);
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(what, sqlite3_errmsg(db));
}

// The bare program's side: a plain SQLite handle on the call log and the report file's path.
class BareStore {
public:
    BareStore(const QString& callLog, QString report)
        : report_(QFile::encodeName(report)) {
        check(sqlite3_open(QFile::encodeName(callLog).constData(), &db_), db_, "open");
        sqlite3_busy_timeout(db_, 5000);
        // The journal mode the engine left on the file.
        sqlite3_stmt* mode = prepare("PRAGMA journal_mode");
        check(sqlite3_step(mode), db_, "journal mode");
        journalMode_ = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        sqlite3_finalize(mode);
        check(sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db_,
              "synchronous");
        insert_ = prepare(QByteArray("INSERT INTO Comm (") + Fields + ") VALUES (?,?,?,?,?,?)");
        read_ = prepare(QByteArray("SELECT ") + Fields + " FROM Comm WHERE Idx = ?");
    }
    ~BareStore() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(read_);
        sqlite3_close(db_);
    }

    const QByteArray& journalMode() const { return journalMode_; }

    // The fields of the record idx, empty when there is none.
    QList<QByteArray> record(qint64 idx) {
        QList<QByteArray> fields;
        sqlite3_reset(read_);
        sqlite3_bind_int64(read_, 1, idx);
        if (sqlite3_step(read_) == SQLITE_ROW) {
            for (int i = 0; i < 6; ++i)
                fields << reinterpret_cast<const char*>(sqlite3_column_text(read_, i));
        }
        return fields;
    }

    // The same record and the same block, synced.
    void store(const QList<QByteArray>& fields, const QByteArray& block) {
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_text(insert_, i + 1, fields[i].constData(), int(fields[i].size()),
                              SQLITE_TRANSIENT);
        check(sqlite3_step(insert_), db_, "insert");
        sqlite3_reset(insert_);
        const int fd = ::open(report_.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, block.constData(), size_t(block.size())) != block.size() ||
            ::fsync(fd) != 0)
            fail("append", std::strerror(errno));
        ::close(fd);
    }

private:
    sqlite3_stmt* prepare(const QByteArray& sql) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, nullptr), db_, "prepare");
        return statement;
    }

    QByteArray report_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    QByteArray journalMode_;
};

// The bytes a file gained past a size.
QByteArray appendedSince(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size))
        return {};
    return file.readAll();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: stop_record <program folder> [rounds]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    bench::makeProgramFolder(folder);
    const QString report = storage::reportTextPath(folder);

    bench::BenchFrame frame(platform::makeRealServices(folder));
    // As at start-up: the directory first, the counter beneath it.
    frame.open<calling::Agenda>(frame.session);
    calling::Calvora& counter = frame.open<calling::Calvora>(frame.session);
    BareStore bare(storage::callLogPath(folder), folder + QStringLiteral("/ReportText/bare.txt"));

    std::vector<double> stops, bares;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        frame.session.handOver({Telephone, Correspondent}, QTime(10, 0));
        counter.TimerCompteur->stop(); // the ticks are driven here, not by the wall clock
        for (int tick = 0; tick < 3; ++tick)
            counter.tickCompteur();

        const qint64 reportBefore = QFileInfo(report).size();
        const int messagesBefore = frame.prompter().shown;
        timer.start();
        counter.cmdStop->click();
        stops.push_back(timer.nsecsElapsed() / 1e6);

        // Stored whole: a block naming a record that holds the call.
        const QByteArray block = appendedSince(report, reportBefore);
        const qint64 idx = calling::bannerNumber(block.left(block.indexOf('\r')));
        const QList<QByteArray> record = bare.record(idx);
        if (idx == 0 || !block.endsWith("\r\n") || record.size() != 6 ||
            record[0] != Telephone.toUtf8() || record[1] != Correspondent.toUtf8() ||
            frame.prompter().shown != messagesBefore) {
            std::fprintf(stderr,
                         "round %d: the stop did not store its record and its block; "
                         "the timings are void\n",
                         round);
            return 1;
        }

        timer.start();
        bare.store(record, block);
        bares.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double stop = bench::median(stops);
    const double floor = bench::median(bares);
    std::fprintf(stderr,
                 "  %d rounds, journal mode %s: stop to durable %.3f ms median (min %.3f, max "
                 "%.3f); bare insert and append %.3f ms median (min %.3f, max %.3f); goal "
                 "<= 1.5\n",
                 rounds, bare.journalMode().constData(), stop,
                 *std::min_element(stops.begin(), stops.end()),
                 *std::max_element(stops.begin(), stops.end()), floor,
                 *std::min_element(bares.begin(), bares.end()),
                 *std::max_element(bares.begin(), bares.end()));
    std::printf("stop ratio %.2f\n", stop / floor);
    std::printf("stop ms %.3f\n", stop);
    return 0;
}
