// Writes the call log of a program folder as years of use leave it: N calls to the
// correspondents of its directory (Bdd/Agenda.mdb, made first by gen_directory), and every
// call's block in the call-report file, as the program writes them:
//   gen_calllog <program folder> <N>
// The calls run in order over ten years, 2015 to 2024: more on weekdays, in office hours, fewer
// on Saturdays, few on Sundays and holidays; a few thousand regular correspondents take more than
// half of them, the others are spread over the whole directory. Each record's band is the
// tariff's own for its day and time, and its block (ReportText/Calvora.txt) is made by the
// program's own functions, numbered with the record's Idx. Nothing else is written when N is 0.
// The call log is made by the program's own createCallLog, then filled in one transaction.
#include "bulk_insert.h"

#include "calling/CallReport.h"
#include "common/DayOfCounter.h"
#include "common/Tariff.h"
#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/Schemas.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Correspondent {
    QString number;
    QString name;
};

// The directory's correspondents in their stored order.
std::vector<Correspondent> readDirectory(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    std::vector<Correspondent> correspondents;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT Num, Noms FROM Agenda ORDER BY rowid", -1, &rows, nullptr) !=
            SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), sqlite3_errmsg(db));
        std::exit(1);
    }
    while (sqlite3_step(rows) == SQLITE_ROW) {
        correspondents.push_back(
            {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))),
             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)))});
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return correspondents;
}

// How many calls fall on each day from first to last: a weekday weighs 1, a Saturday 0.4, a
// Sunday or a holiday 0.15; the counts add up to calls.
std::vector<std::pair<QDate, long long>> callsPerDay(const QDate& first, const QDate& last,
                                                     long long calls) {
    std::vector<std::pair<QDate, double>> weights;
    double total = 0;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const common::DayFlags flags = common::dayOfCounter(day).flags;
        const double weight = flags.Dimanche || flags.JourFerie ? 0.15 : flags.Samedi ? 0.4 : 1.0;
        weights.emplace_back(day, weight);
        total += weight;
    }
    std::vector<std::pair<QDate, long long>> days;
    double sum = 0;
    long long given = 0;
    for (const auto& [day, weight] : weights) {
        sum += weight;
        const auto upTo = static_cast<long long>(std::llround(sum / total * double(calls)));
        days.emplace_back(day, upTo - given);
        given = upTo;
    }
    return days;
}

// A time of day for a call: mostly office hours, some evenings and early mornings.
int secondOfDay(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double pick = unit(random);
    if (pick < 0.8)
        return 8 * 3600 + int(unit(random) * 11 * 3600); // 08:00 to 19:00
    if (pick < 0.95)
        return 19 * 3600 + int(unit(random) * 4 * 3600); // 19:00 to 23:00
    return 6 * 3600 + int(unit(random) * 2 * 3600);      // 06:00 to 08:00
}

QString clock(int seconds) {
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    bool counted = false;
    const long long count = argc == 3 ? QByteArray(argv[2]).toLongLong(&counted) : 0;
    if (!counted || count < 0) {
        std::fprintf(stderr, "usage: gen_calllog <program folder> <N>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString path = storage::callLogPath(folder);
    const QString reportPath = storage::reportTextPath(folder);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(reportPath);

    const std::vector<Correspondent> directory = readDirectory(storage::directoryPath(folder));
    if (count > 0 && directory.empty()) {
        std::fprintf(stderr, "the directory of %s is empty: run gen_directory first\n", argv[1]);
        return 1;
    }
    try {
        storage::createCallLog(path);
        if (count == 0)
            return 0;
        std::FILE* report = std::fopen(QFile::encodeName(reportPath).constData(), "wb");
        if (!report) {
            std::perror(qPrintable(reportPath));
            return 1;
        }
        static char buffer[1 << 20];
        std::setvbuf(report, buffer, _IOFBF, sizeof buffer);

        std::mt19937 random(20240101);
        // The regulars: a few thousand correspondents of the directory, some far more than
        // others.
        std::vector<std::size_t> order(directory.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        const std::size_t regulars = std::min<std::size_t>(3000, order.size());
        std::geometric_distribution<std::size_t> regular(0.002);
        std::uniform_int_distribution<std::size_t> anyone(0, directory.size() - 1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::exponential_distribution<double> talk(1.0 / 180); // three minutes on average

        bench::BulkInsert rows(path, "INSERT INTO Comm (Idx, Num, Noms, Dates, Heures, Durees, "
                                     "Tarifs) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        QSet<QString> names;
        qint64 idx = 0;
        for (const auto& [day, calls] :
             callsPerDay(QDate(2015, 1, 1), QDate(2024, 12, 31), count)) {
            const common::DayOfCounter counterDay = common::dayOfCounter(day);
            std::vector<int> starts(std::size_t(calls > 0 ? calls : 0));
            for (int& start : starts)
                start = secondOfDay(random);
            std::sort(starts.begin(), starts.end());
            for (const int start : starts) {
                const Correspondent& to =
                    directory[unit(random) < 0.6 ? order[std::min(regulars - 1, regular(random))]
                                                 : anyone(random)];
                const int seconds = 5 + std::min(7000, int(talk(random)));
                common::Comm call;
                call.Idx = ++idx;
                call.Num = to.number;
                call.Noms = to.name;
                call.Dates = counterDay.DateAppel;
                call.Heures = clock(start);
                call.Durees = clock(seconds);
                call.Tarifs = common::tariffWord(common::tariffAt(counterDay.flags, start));
                names.insert(call.Noms);

                rows.integer(1, call.Idx);
                rows.text(2, call.Num.toUtf8());
                rows.text(3, call.Noms.toUtf8());
                rows.text(4, call.Dates.toUtf8());
                rows.text(5, call.Heures.toUtf8());
                rows.text(6, call.Durees.toUtf8());
                rows.text(7, call.Tarifs.toUtf8());
                rows.insert();

                const QByteArray block = calling::reportBlockBytes(
                    calling::reportBlockLines(calling::reportEntryOf(call), call.Idx));
                if (std::fwrite(block.constData(), 1, std::size_t(block.size()), report) !=
                    std::size_t(block.size())) {
                    std::perror(qPrintable(reportPath));
                    return 1;
                }
            }
        }
        rows.commit();
        if (std::fclose(report) != 0) {
            std::perror(qPrintable(reportPath));
            return 1;
        }
        std::printf("%lld calls to %zu distinct names (a directory of %zu) written to %s\n", idx,
                    std::size_t(names.size()), directory.size(), qPrintable(path));
    } catch (const storage::EngineError& error) {
        std::fprintf(stderr, "%d %s\n", error.number(), error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
