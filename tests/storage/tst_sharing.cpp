// Handles, threads and processes sharing one call log.
#include "storage/Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using storage::Database;
using storage::EngineError;
using storage::Recordset;

namespace {

// Ordered by name, then number, then Idx, so equal names still come in a fixed order.
const QString NameOrder = QStringLiteral(
    "SELECT Idx, Num, Noms, Dates, Heures, Durees FROM Comm ORDER BY Noms ASC, Num ASC, Idx ASC; ");

// Appends one record and commits it with update; date, time, length and rate are the same for
// every call.
void addCall(Recordset& table, const QString& name, const QString& number) {
    table.addNew();
    table.setField(QStringLiteral("Num"), number);
    table.setField(QStringLiteral("Noms"), name);
    table.setField(QStringLiteral("Dates"), QStringLiteral("03/01/00"));
    table.setField(QStringLiteral("Heures"), QStringLiteral("14:05:09"));
    table.setField(QStringLiteral("Durees"), QStringLiteral("00:00:42"));
    table.setField(QStringLiteral("Tarifs"), QStringLiteral("Plein"));
    table.update();
}

// Adds calls one by one, each in its own transaction, as the counter window does.
void writeCalls(const QString& path, int count, const QString& who) {
    // One handle and one table set serve the whole run, with each update committing one record.
    auto db = Database::open(path);
    Recordset table = db->openTable(QStringLiteral("Comm"));
    for (int i = 0; i < count; ++i)
        addCall(table, who + QString::number(i), QStringLiteral("01%1").arg(i));
}

// Opens the name listing and reads every field of every record.
int readAll(Database& db) {
    // Every field is read, not just moved over, so each row is really fetched while writers are
    // busy.
    Recordset set = db.openDynaset(NameOrder);
    int records = 0;
    while (!set.eof()) {
        for (int f = 0; f < set.fieldCount(); ++f)
            set.field(f);
        ++records;
        set.moveNext();
    }
    return records;
}

// The second process: "--writer <file> <count>".
int writerProcess(const QString& path, int count) {
    try {
        writeCalls(path, count, QStringLiteral("Processus "));
    } catch (const EngineError& error) {
        // The error number and text go to stderr, which the parent forwards to its own.
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.message()));
        return 1;
    }
    return 0;
}

} // namespace

class SharingTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path_;

private slots:
    void init() {
        static int round = 0;
        // dir_ lasts the whole run, so the pre-incremented counter gives each test function a new
        // file.
        path_ = dir_.filePath(QStringLiteral("Calvora%1.mdb").arg(++round));
        storage::createCallLog(path_);
        auto db = Database::open(path_);
        Recordset table = db->openTable(QStringLiteral("Comm"));
        // Seeded as Idx 1, 2 and 3; the listing expects Idx 3 first and Idx 1 last, so its name
        // order is not a plain byte order, which would put capitals first.
        addCall(table, QStringLiteral("Martin"), QStringLiteral("0101"));
        addCall(table, QStringLiteral("Émile"), QStringLiteral("0102"));
        addCall(table, QStringLiteral("abel"), QStringLiteral("0103"));
    }

    void anotherHandlesAdditionShowsInANewSet() {
        auto reader = Database::open(path_);
        Recordset before = reader->openDynaset(NameOrder);
        QCOMPARE(before.recordCount(), 3);

        auto writer = Database::open(path_);
        Recordset table = writer->openTable(QStringLiteral("Comm"));
        addCall(table, QStringLiteral("Bernard"), QStringLiteral("0104"));

        // The set keeps the keys it took at opening, so the record added by the other handle is
        // not in it.
        QCOMPARE(before.recordCount(), 3); // its keys were taken at its opening
        Recordset after = reader->openDynaset(NameOrder);
        QCOMPARE(after.recordCount(), 4);
        // The new name sorts second, between the lowercase and the accented seeded names.
        after.moveNext();
        QCOMPARE(after.field(QStringLiteral("Noms")).toString(), QStringLiteral("Bernard"));
        QCOMPARE(reader->openTable(QStringLiteral("Comm")).recordCount(), 4);
    }

    void openSetReadsWhatAnotherHandleStored() {
        auto reader = Database::open(path_);
        Recordset shown = reader->openDynaset(NameOrder);
        QCOMPARE(shown.field(QStringLiteral("Noms")).toString(), QStringLiteral("abel"));

        auto writer = Database::open(path_);
        // Idx 3 is the record shown first in the reader's name listing.
        Recordset changing =
            writer->openDynaset(QStringLiteral("SELECT * FROM Comm WHERE Idx = 3"));
        changing.edit();
        changing.setField(QStringLiteral("Noms"), QStringLiteral("Abélard"));
        changing.update();

        // The same record, read again without a move.
        QCOMPARE(shown.field(QStringLiteral("Noms")).toString(), QStringLiteral("Abélard"));

        Recordset deleting =
            writer->openDynaset(QStringLiteral("SELECT * FROM Comm WHERE Idx = 2"));
        deleting.remove();
        // The set still holds the deleted record's key, so the move lands on it instead of
        // reaching the end.
        shown.moveNext(); // Émile, deleted meanwhile: no current record, no crash
        QVERIFY(!shown.eof());
        int error = 0;
        try {
            shown.field(0);
        } catch (const EngineError& e) {
            error = e.number();
        }
        QCOMPARE(error, int(EngineError::NoCurrentRecord));
        // The last key in the set belongs to the one seeded record left.
        shown.moveNext();
        QCOMPARE(shown.field(QStringLiteral("Noms")).toString(), QStringLiteral("Martin"));
    }

    void threadWritesWhileOneReads() {
        std::atomic<bool> done{false};
        QString writerError;
        std::thread writer([&] {
            try {
                writeCalls(path_, 150, QStringLiteral("Fil "));
            } catch (const EngineError& error) {
                writerError = error.message();
            }
            // Set after any error is kept, so the reader's loop always ends.
            done = true;
        });
        QString readerError;
        int passes = 0;
        // Before each pass the reader has added passes records of its own, so readAll minus passes
        // is at least 3 whenever no record was missed; starting at 3, fewest drops only if a read
        // came up short.
        int fewest = 3;
        try {
            auto db = Database::open(path_);
            Recordset own = db->openTable(QStringLiteral("Comm"));
            // At least three passes run even if the writer finishes first, so the reader's own
            // commits are checked too.
            while (!done || passes < 3) {
                fewest = std::min(fewest, readAll(*db) - passes);
                addCall(own, QStringLiteral("Lecteur"), QString::number(passes));
                ++passes;
            }
        } catch (const EngineError& error) {
            readerError = error.message();
        }
        writer.join();
        QCOMPARE(fewest, 3);
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        QVERIFY2(readerError.isEmpty(), qPrintable(readerError));
        auto db = Database::open(path_);
        // Three seeded records, the writer's 150 and one per reader pass.
        QCOMPARE(readAll(*db), 3 + 150 + passes);
    }

    void processWritesWhileOneReads() {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The same test program, started with the --writer arguments that main recognises.
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), path_, QStringLiteral("150")});
        QVERIFY(writer.waitForStarted(30000));
        auto db = Database::open(path_);
        Recordset own = db->openTable(QStringLiteral("Comm"));
        int passes = 0;
        int fewest = 3;
        QString readerError;
        try {
            while (writer.state() != QProcess::NotRunning || passes < 3) {
                fewest = std::min(fewest, readAll(*db) - passes);
                addCall(own, QStringLiteral("Lecteur"), QString::number(passes));
                ++passes;
                // Waits at most a millisecond, which also lets QProcess notice that the writer has
                // ended.
                writer.waitForFinished(1);
            }
        } catch (const EngineError& error) {
            readerError = error.message();
        }
        // If the loop ended on an error the writer may still be running; it gets a minute to
        // finish before its exit is checked.
        if (writer.state() != QProcess::NotRunning)
            QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(fewest, 3);
        QVERIFY2(readerError.isEmpty(), qPrintable(readerError));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(readAll(*db), 3 + 150 + passes);
    }

    void openSetSeesAnotherProcesssChange() {
        auto db = Database::open(path_);
        Recordset shown = db->openDynaset(NameOrder);
        QCOMPARE(shown.field(QStringLiteral("Noms")).toString(), QStringLiteral("abel"));
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        QProcess process;
        // .timeout makes the tool wait up to 10000 milliseconds on a locked file instead of
        // failing at once.
        process.start(tool, {path_, QStringLiteral(".timeout 10000"),
                             QStringLiteral("UPDATE Comm SET Noms = 'Abel Gance' WHERE Idx = 3")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // Another process's write shows within a short, bounded delay.
        QTRY_COMPARE_WITH_TIMEOUT(shown.field(QStringLiteral("Noms")).toString(),
                                  QStringLiteral("Abel Gance"), 5000);
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // Exactly three arguments after the program name, the first being --writer, run only the
    // writer; anything else runs the tests.
    if (argc == 4 && QByteArray(argv[1]) == "--writer")
        return writerProcess(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    SharingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharing.moc"
