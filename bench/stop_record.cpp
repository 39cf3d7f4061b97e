// Time from the counter's Stop to the call being durable (its call-log record stored and its
// block appended to the call-report file), against the physical floor of the same work. A stop
// that did not store both (or showed a failure) voids the run: its time would be no stop's.
//
// The call log holds 1,000,000 calls. Each round times one Stop of a real counter window,
// then the floor: one bare SQLite insert of the same row (synchronous=FULL, the journal mode
// the engine left on the file) and one appended, fsync'ed block. Medians and their ratio are
// printed, with the engine's part alone (a fresh handle, a record set, the insert) for
// reference. Usage: stop_record [calls in the log, 1000000] [rounds, 100]

#include "bulk_insert.h"
#include "stop_frame.h"

#include "calling/CallReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

void bind(sqlite3_stmt* statement, int position, const QByteArray& text) {
    sqlite3_bind_text(statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Fills the call log with plausible calls in one transaction.
void fillCallLog(const QString& path, int calls) {
    bench::BulkInsert rows(path, "INSERT INTO Comm (Num, Noms, Dates, Heures, Durees, Tarifs) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (int i = 0; i < calls; ++i) {
        rows.text(1, QByteArray::number(100000000 + i % 9000));
        rows.text(2, QByteArray("Correspondant ") + QByteArray::number(i % 5000));
        rows.text(3, QByteArray("0") + QByteArray::number(1 + i % 9) + "/0" +
                         QByteArray::number(1 + i % 9) + "/0" + QByteArray::number(i % 10));
        rows.text(4, "14:05:09");
        rows.text(5, "00:03:25");
        rows.text(6, i % 3 ? "Plein"
                           : "R\xc3\xa9"
                             "duit");
        rows.insert();
    }
    rows.commit();
}

// The stop appended exactly its call's block to the report file, and the record that block
// names is in the call log with the call's values.
bool storedWhole(const calling::Calvora& counter, const QString& report, qint64 before,
                 sqlite3_stmt* storedCall) {
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(before))
        return false;
    const QByteArray appended = file.readAll();
    const qint64 idx = calling::bannerNumber(appended.left(appended.indexOf('\n')));
    const calling::CallReportEntry entry = counter.compteur().reportEntry();
    if (idx == 0 || appended != calling::reportBlockBytes(calling::reportBlockLines(entry, idx)))
        return false;
    sqlite3_reset(storedCall);
    sqlite3_bind_int64(storedCall, 1, idx);
    if (sqlite3_step(storedCall) != SQLITE_ROW)
        return false;
    const auto text = [storedCall](int column) {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(storedCall, column)));
    };
    return text(0) == entry.telephone && text(1) == entry.destinataire && text(2) == entry.duree;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int calls = argc > 1 ? std::max(0, std::atoi(argv[1])) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;

    // Beside the build, not in /tmp: the timings need the disk the program would use.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/stop_record-XXXXXX"));
    bench::makeProgramFolder(folder.path());
    const QString callLog = storage::callLogPath(folder.path());
    QElapsedTimer fill;
    fill.start();
    fillCallLog(callLog, calls);
    std::printf("call log of %d calls made in %.1f s\n", calls, fill.elapsed() / 1000.0);

    // The journal mode the engine works in, for the floor to use the same.
    QByteArray journalMode;
    {
        // The engine's opening sets the mode, which stays in the file.
        auto database = storage::Database::open(callLog);
        sqlite3* plain = nullptr;
        check(sqlite3_open(QFile::encodeName(callLog).constData(), &plain), plain, "open");
        sqlite3_stmt* pragma = nullptr;
        sqlite3_prepare_v2(plain, "PRAGMA journal_mode", -1, &pragma, nullptr);
        if (sqlite3_step(pragma) == SQLITE_ROW)
            journalMode = reinterpret_cast<const char*>(sqlite3_column_text(pragma, 0));
        sqlite3_finalize(pragma);
        sqlite3_close(plain);
    }
    std::printf("engine journal mode: %s\n", journalMode.constData());

    sqlite3* floorDb = nullptr;
    check(sqlite3_open(QFile::encodeName(callLog).constData(), &floorDb), floorDb, "open");
    sqlite3_busy_timeout(floorDb, 5000);
    exec(floorDb, ("PRAGMA journal_mode=" + journalMode).constData());
    exec(floorDb, "PRAGMA synchronous=FULL");
    sqlite3_stmt* floorInsert = nullptr;
    check(sqlite3_prepare_v2(floorDb,
                             "INSERT INTO Comm (Num, Noms, Dates, Heures, Durees, Tarifs) "
                             "VALUES (?, ?, ?, ?, ?, ?)",
                             -1, &floorInsert, nullptr),
          floorDb, "prepare");
    const QString floorReport = folder.filePath(QStringLiteral("ReportText/floor.txt"));

    bench::BenchFrame frame(platform::makeRealServices(folder.path()));
    // As at start-up: the directory first, the counter beneath it.
    frame.open<calling::Agenda>();
    calling::Calvora& counter = frame.open<calling::Calvora>();
    const QString report = storage::reportTextPath(folder.path());
    sqlite3_stmt* storedCall = nullptr;
    check(sqlite3_prepare_v2(floorDb, "SELECT Num, Noms, Durees FROM Comm WHERE Idx = ?", -1,
                             &storedCall, nullptr),
          floorDb, "prepare");

    std::vector<double> stops;
    std::vector<double> engines;
    std::vector<double> floors;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        frame.session.handOver({QStringLiteral("0102030405"), QStringLiteral("Dupont Émile")},
                               QTime(10, 0));
        counter.TimerCompteur->stop(); // the ticks are driven here, not by the wall clock
        for (int tick = 0; tick < 3; ++tick)
            counter.tickCompteur();

        const qint64 reportBefore = QFileInfo(report).size();
        const int messagesBefore = frame.prompter().shown;
        timer.start();
        counter.cmdStop->click();
        stops.push_back(timer.nsecsElapsed() / 1e6);
        if (!storedWhole(counter, report, reportBefore, storedCall) ||
            frame.prompter().shown != messagesBefore) {
            std::fprintf(stderr,
                         "round %d: the stop did not store its record and its block; "
                         "the timings are void\n",
                         round);
            return 1;
        }

        // The floor: the same row and the same block, nothing else.
        const QStringList lines = calling::reportBlockLines(
            {counter.Tel->text(), counter.Dest->text(), counter.Label18->text(),
             counter.Label20->text(), counter.Label28->text(), counter.Label30->text()});
        const QByteArray values[] = {counter.Tel->text().toUtf8(),
                                     counter.Dest->text().toUtf8(),
                                     counter.dayOfCounter().DateAppel.toUtf8(),
                                     counter.Label20->text().toUtf8(),
                                     counter.Label28->text().toUtf8(),
                                     counter.compteur().record().Tarifs.toUtf8()};
        timer.start();
        for (int i = 0; i < 6; ++i)
            bind(floorInsert, i + 1, values[i]);
        check(sqlite3_step(floorInsert), floorDb, "floor insert");
        sqlite3_reset(floorInsert);
        if (!calling::appendReportBlock(floorReport, lines)) {
            std::fprintf(stderr, "floor append failed\n");
            return 1;
        }
        floors.push_back(timer.nsecsElapsed() / 1e6);

        // The engine's part alone: the block, a fresh handle and record set, the record.
        timer.start();
        calling::appendReportBlock(floorReport, lines);
        {
            auto database = storage::Database::open(callLog);
            storage::Recordset comm = database->openTable(QStringLiteral("Comm"));
            comm.addNew();
            const char* names[] = {"Num", "Noms", "Dates", "Heures", "Durees", "Tarifs"};
            for (int i = 0; i < 6; ++i)
                comm.setField(QLatin1String(names[i]), QString::fromUtf8(values[i]));
            comm.update();
        }
        engines.push_back(timer.nsecsElapsed() / 1e6);
    }
    sqlite3_finalize(storedCall);
    sqlite3_finalize(floorInsert);
    sqlite3_close(floorDb);

    const double stop = bench::median(stops);
    const double physical = bench::median(floors);
    std::printf("stop to durable, median of %d: %.3f ms (min %.3f, max %.3f)\n", rounds, stop,
                *std::min_element(stops.begin(), stops.end()),
                *std::max_element(stops.begin(), stops.end()));
    std::printf("floor (bare insert + fsync'ed block), median: %.3f ms (min %.3f, max %.3f)\n",
                physical, *std::min_element(floors.begin(), floors.end()),
                *std::max_element(floors.begin(), floors.end()));
    std::printf("engine alone (block + open + table + update), median: %.3f ms\n",
                bench::median(engines));
    std::vector<double> ratios;
    for (size_t i = 0; i < stops.size(); ++i)
        ratios.push_back(stops[i] / floors[i]);
    std::printf("ratio stop / floor: %.2f of the medians, %.2f median of the rounds' ratios "
                "(goal <= 1.5)\n",
                stop / physical, bench::median(ratios));
    return 0;
}
