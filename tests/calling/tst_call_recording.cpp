#include "calling/CallStore.h"
#include "common/Records.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <sqlite3.h>

Q_DECLARE_METATYPE(common::Comm)

namespace {

// A program folder with an empty call log.
class Folder {
public:
    Folder() {
        for (const QString& sub : storage::DataFolders)
            QDir(dir_.path()).mkpath(sub);
        storage::createCallLog(storage::callLogPath(dir_.path()));
        storage::createDirectory(storage::directoryPath(dir_.path()));
        auto directory = storage::Database::open(storage::directoryPath(dir_.path()));
        storage::Recordset agenda = directory->openTable(QStringLiteral("Agenda"));
        agenda.addNew();
        agenda.setField(QStringLiteral("Num"), QStringLiteral("0102030405"));
        agenda.setField(QStringLiteral("Noms"), QStringLiteral("Dupont"));
        agenda.update();
    }
    QString path() const { return dir_.path(); }
    QString report() const { return storage::reportTextPath(dir_.path()); }
    std::shared_ptr<storage::Database> callLog() const {
        return storage::Database::open(storage::callLogPath(dir_.path()));
    }

private:
    QTemporaryDir dir_;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void appendBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

QList<common::Comm> storedCalls(const Folder& folder) {
    QList<common::Comm> calls;
    auto database = folder.callLog();
    storage::Recordset comm =
        database->openSnapshot(QStringLiteral("SELECT * FROM Comm ORDER BY Idx"));
    for (; !comm.eof(); comm.moveNext())
        calls << common::commFromRecord(comm);
    return calls;
}

void addRecord(storage::Recordset& comm, const common::Comm& call) {
    comm.addNew();
    comm.setField(QStringLiteral("Num"), call.Num);
    comm.setField(QStringLiteral("Noms"), call.Noms);
    comm.setField(QStringLiteral("Dates"), call.Dates);
    comm.setField(QStringLiteral("Heures"), call.Heures);
    comm.setField(QStringLiteral("Durees"), call.Durees);
    comm.setField(QStringLiteral("Tarifs"), call.Tarifs);
    comm.update();
}

// Adds a record as another program would, without its block.
void storeRecordOnly(const Folder& folder, const common::Comm& call) {
    auto database = folder.callLog();
    storage::Recordset comm = database->openTable(QStringLiteral("Comm"));
    addRecord(comm, call);
}

// The call log as an older installation made it: without the note of the blocks it is owed.
void dropOwedNote(const Folder& folder) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(storage::callLogPath(folder.path())).constData(), &db),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DROP TABLE BlocsDus", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Blocks an older installation wrote, without numbers.
QByteArray olderBlocks(int count) {
    common::Comm old;
    old.Num = QStringLiteral("0100");
    old.Noms = QStringLiteral("Ancien");
    return calling::reportBlockBytes(calling::reportBlockLines(calling::reportEntryOf(old)))
        .repeated(count);
}

common::Comm call(const QString& name, const QString& number) {
    common::Comm c;
    c.Num = number;
    c.Noms = name;
    c.Dates = QStringLiteral("04/01/00");
    c.Heures = QStringLiteral("14:05:09");
    c.Durees = QStringLiteral("00:01:05");
    c.Tarifs = QStringLiteral("Plein");
    return c;
}

qint64 record(calling::CallRecorder& recorder, const Folder& folder, const common::Comm& c) {
    const calling::CallRecorder::Outcome outcome =
        recorder.record(folder.path(), c, calling::reportEntryOf(c));
    return outcome.recordError.isEmpty() && outcome.blockError.isEmpty() ? outcome.idx : -1;
}

// The folder's first call, stored whole.
void storeFirstCall(calling::CallRecorder& recorder, const Folder& folder) {
    QCOMPARE(record(recorder, folder, call(QStringLiteral("Dupont"), QStringLiteral("0102"))),
             qint64(1));
}

bool sameCall(const common::Comm& a, const common::Comm& b) {
    return a.Idx == b.Idx && a.Num == b.Num && a.Noms == b.Noms && a.Dates == b.Dates &&
           a.Heures == b.Heures && a.Durees == b.Durees && a.Tarifs == b.Tarifs;
}

// What is wrong with the pair: the report file must be whole blocks, each record must have
// exactly one block that carries its number and shows it, and each numbered block its record.
// Empty when they agree.
QString disagreement(const Folder& folder) {
    const QString text = QString::fromUtf8(fileBytes(folder.report()));
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        return QStringLiteral("the file ends inside a line");
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    if (lines.size() % 11 != 0)
        return QStringLiteral("%1 lines: not whole blocks").arg(lines.size());
    QMap<qint64, QStringList> blocks;
    for (qsizetype at = 0; at < lines.size(); at += 11) {
        const QStringList block = lines.mid(at, 11);
        const qint64 number = calling::bannerNumber(block[0].toUtf8());
        if (number == 0 || block[10] != calling::ReportRule)
            return QStringLiteral("a block at line %1 is not a numbered block").arg(at);
        if (blocks.contains(number))
            return QStringLiteral("two blocks for call %1").arg(number);
        blocks.insert(number, block);
    }
    const QList<common::Comm> calls = storedCalls(folder);
    if (calls.size() != blocks.size())
        return QStringLiteral("%1 records, %2 blocks").arg(calls.size()).arg(blocks.size());
    for (const common::Comm& stored : calls) {
        if (!blocks.contains(stored.Idx))
            return QStringLiteral("call %1 has no block").arg(stored.Idx);
        if (blocks[stored.Idx] !=
            calling::reportBlockLines(calling::reportEntryOf(stored), stored.Idx))
            return QStringLiteral("the block of call %1 shows another call").arg(stored.Idx);
    }
    return QString();
}

} // namespace

class CallRecordingTest : public QObject {
    Q_OBJECT
private slots:
    void bannerNumber_data();
    void bannerNumber();
    void blockGivesBackItsCall_data();
    void blockGivesBackItsCall();
    void recorderStoresTheRecordAndItsNumberedBlock();
    void recorderWithoutCallLogWritesTheBlockNumbered();
    void callLogRemovedBetweenStopsIsTold();
    void repairCutsABlockCutShort_data();
    void repairCutsABlockCutShort();
    void textAfterTheLastBlockThatNoStopWroteStays_data();
    void textAfterTheLastBlockThatNoStopWroteStays();
    void repairStoresTheRecordOfABlockNeverCommitted();
    void repairAppendsTheBlocksOfLaterRecords();
    void repairLeavesARecordTheUserDeleted();
    void repairLeavesAFileWithoutNumbers();
    void repairFindsNothingToDoOnAnAgreeingPair();
    void crashAtAnyInstantOfAStop();
    void repairKeepsWholeBlocksWhateverTheLineEnds_data();
    void repairKeepsWholeBlocksWhateverTheLineEnds();
    void repairOfAShortFile_data();
    void repairOfAShortFile();
    void failedCommitKeepsItsNumberForItsCall();
    void stopStoresTheRecordOfABlockLeftWithout_data();
    void stopStoresTheRecordOfABlockLeftWithout();
    void repairAppendsTheBlockOfEveryRecordWithoutOne();
    void repairWaitsForAStopBetweenBlockAndRecord();
    void lockedCallLogGetsTheCallOnceFree();
    void blockLostToAFullDiskIsWrittenAtTheNextStart_data();
    void blockLostToAFullDiskIsWrittenAtTheNextStart();
    void startReadsTheFileBackOnlyToTheLastBlockHeld();
};

void CallRecordingTest::bannerNumber_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("number");
    QTest::newRow("numbered") << calling::reportBanner(5).toUtf8() << qint64(5);
    QTest::newRow("with its line end") << calling::reportBanner(42).toUtf8() + "\r\n" << qint64(42);
    QTest::newRow("large") << calling::reportBanner(9876543210).toUtf8() << qint64(9876543210);
    QTest::newRow("no number") << calling::reportBanner(0).toUtf8() << qint64(0);
    QTest::newRow("not a number") << calling::ReportBanner.toUtf8() + " - Appel n\xc2\xb0 1x"
                                  << qint64(0);
    QTest::newRow("signed") << calling::ReportBanner.toUtf8() + " - Appel n\xc2\xb0 +3"
                            << qint64(0);
    QTest::newRow("not a banner") << QByteArray(" Destinataire - Appel n\xc2\xb0 7") << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
}

void CallRecordingTest::bannerNumber() {
    QFETCH(QByteArray, line);
    QTEST(calling::bannerNumber(line), "number");
}

void CallRecordingTest::blockGivesBackItsCall_data() {
    QTest::addColumn<common::Comm>("stored");
    common::Comm full = call(QStringLiteral("Dupont, Émile"), QStringLiteral("01 02 03"));
    full.Idx = 7;
    QTest::newRow("full") << full;
    common::Comm reduit = full;
    reduit.Tarifs = QStringLiteral("Réduit");
    reduit.Dates = QStringLiteral("25/12/24");
    QTest::newRow("reduit") << reduit;
    common::Comm bare = full;
    bare.Noms = QString();
    bare.Heures = QString();
    bare.Tarifs = QString();
    QTest::newRow("no name, no start, no band") << bare;
}

void CallRecordingTest::blockGivesBackItsCall() {
    QFETCH(common::Comm, stored);
    const calling::CallReportEntry entry = calling::reportEntryOf(stored);
    const QStringList lines = calling::reportBlockLines(entry, stored.Idx);
    const std::optional<common::Comm> back = calling::callOfBlock(lines, stored.Idx);
    QVERIFY(back);
    QVERIFY(sameCall(*back, stored));
    QVERIFY(!calling::callOfBlock(lines.mid(0, 10), stored.Idx));
}

void CallRecordingTest::recorderStoresTheRecordAndItsNumberedBlock() {
    Folder folder;
    calling::CallRecorder recorder;
    const common::Comm first = call(QStringLiteral("Dupont"), QStringLiteral("0102"));
    QCOMPARE(record(recorder, folder, first), qint64(1));
    QCOMPARE(record(recorder, folder, call(QStringLiteral("Martin"), QStringLiteral("0611"))),
             qint64(2));
    const QList<common::Comm> calls = storedCalls(folder);
    QCOMPARE(calls.size(), 2);
    common::Comm expected = first;
    expected.Idx = 1;
    QVERIFY(sameCall(calls[0], expected));
    QCOMPARE(QString::fromUtf8(fileBytes(folder.report())).split(QStringLiteral("\r\n"))[0],
             calling::reportBanner(1));
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
}

// The block takes the next number the file has not given; a call log put back later gets the
// call's record under it.
void CallRecordingTest::recorderWithoutCallLogWritesTheBlockNumbered() {
    Folder folder;
    const QString aside = storage::callLogPath(folder.path()) + QStringLiteral(".aside");
    QVERIFY(QFile::rename(storage::callLogPath(folder.path()), aside));
    calling::CallRecorder recorder;
    common::Comm c = call(QStringLiteral("Dupont"), QStringLiteral("0102"));
    const calling::CallRecorder::Outcome outcome =
        recorder.record(folder.path(), c, calling::reportEntryOf(c));
    QCOMPARE(outcome.idx, qint64(0));
    QVERIFY(outcome.recordError.startsWith(
        QStringLiteral("Erreur %1 : ").arg(int(storage::EngineError::FileNotFound))));
    QVERIFY(outcome.blockError.isEmpty());
    QCOMPARE(fileBytes(folder.report()),
             calling::reportBlockBytes(calling::reportBlockLines(calling::reportEntryOf(c), 1)));

    QVERIFY(QFile::rename(aside, storage::callLogPath(folder.path())));
    QVERIFY(calling::repairCallReport(folder.path()).recordRestored);
    c.Idx = 1;
    QCOMPARE(storedCalls(folder).size(), 1);
    QVERIFY(sameCall(storedCalls(folder)[0], c));
}

// The recorder keeps its handle from one call to the next: a call log removed meanwhile must
// not take the next call into the removed file, silently.
void CallRecordingTest::callLogRemovedBetweenStopsIsTold() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    const QString log = storage::callLogPath(folder.path());
    for (const char* suffix : {"", "-wal", "-shm"})
        QVERIFY(QFile::remove(log + QLatin1String(suffix)));
    const common::Comm second = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    const calling::CallRecorder::Outcome outcome =
        recorder.record(folder.path(), second, calling::reportEntryOf(second));
    QCOMPARE(outcome.idx, qint64(0));
    QVERIFY(outcome.recordError.startsWith(
        QStringLiteral("Erreur %1 : ").arg(int(storage::EngineError::FileNotFound))));
    QVERIFY(outcome.blockError.isEmpty());
}

void CallRecordingTest::repairCutsABlockCutShort_data() {
    QTest::addColumn<int>("kept");
    QTest::newRow("a few bytes of the banner") << 4;
    QTest::newRow("the banner") << 20;
    QTest::newRow("half") << 200;
    QTest::newRow("all but the rule's last asterisk") << -3;
}

void CallRecordingTest::repairCutsABlockCutShort() {
    QFETCH(int, kept);
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    const QByteArray whole = fileBytes(folder.report());
    const QByteArray next = calling::reportBlockBytes(calling::reportBlockLines(
        calling::reportEntryOf(call(QStringLiteral("Martin"), QStringLiteral("0611"))), 2));
    appendBytes(folder.report(), next.left(kept < 0 ? next.size() + kept : kept));

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY(repair.fragmentCut);
    QVERIFY(!repair.recordRestored);
    QCOMPARE(repair.blocksAppended, 0);
    QVERIFY(repair.error.isEmpty());
    QCOMPARE(fileBytes(folder.report()), whole);
    QCOMPARE(storedCalls(folder).size(), 1);
}

// Lines the user added after the last block are not a block cut short, even when they begin as
// a block does: neither the start-up nor the next stop takes them off.
void CallRecordingTest::textAfterTheLastBlockThatNoStopWroteStays_data() {
    QTest::addColumn<QByteArray>("added");
    const QByteArray total(" CALVORA - Total du mois : 12 appels");
    QTest::newRow("a line of the user's") << total + "\r\n";
    QTest::newRow("the same without its line end") << total;
    QTest::newRow("two lines") << total + "\r\n Fin\r\n";
    QTest::newRow("a banner's start, ended") << QByteArray(" CALVORA - Copy\r\n");
    QTest::newRow("a banner without a number")
        << calling::reportBanner(0).toUtf8() + "\r\n\r\n T\xc3\xa9l\xc3\xa9phone\r\n";
}

void CallRecordingTest::textAfterTheLastBlockThatNoStopWroteStays() {
    QFETCH(QByteArray, added);
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    appendBytes(folder.report(), added);
    const QByteArray before = fileBytes(folder.report());

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QVERIFY(!repair.fragmentCut);
    QCOMPARE(fileBytes(folder.report()), before);
    QVERIFY(record(recorder, folder, call(QStringLiteral("Martin"), QStringLiteral("0611"))) > 0);
    QVERIFY(fileBytes(folder.report()).startsWith(before));
}

void CallRecordingTest::repairStoresTheRecordOfABlockNeverCommitted() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    // Cut off after the block of call 2, before its record was committed.
    common::Comm lost = call(QStringLiteral("Durand, Jean"), QStringLiteral("0499"));
    lost.Tarifs = QStringLiteral("Réduit");
    lost.Idx = 2;
    QVERIFY(calling::appendReportBlock(folder.report(),
                                       calling::reportBlockLines(calling::reportEntryOf(lost), 2)));
    const QByteArray before = fileBytes(folder.report());

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY(repair.recordRestored);
    QVERIFY(!repair.fragmentCut);
    QCOMPARE(repair.blocksAppended, 0);
    QVERIFY(repair.error.isEmpty());
    const QList<common::Comm> calls = storedCalls(folder);
    QCOMPARE(calls.size(), 2);
    QVERIFY(sameCall(calls[1], lost));
    QCOMPARE(fileBytes(folder.report()), before);
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
    // The next call takes the next number.
    QCOMPARE(record(recorder, folder, call(QStringLiteral("Martin"), QStringLiteral("0611"))),
             qint64(3));
}

void CallRecordingTest::repairAppendsTheBlocksOfLaterRecords() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    // Two records whose blocks could not be written (a full disk).
    storeRecordOnly(folder, call(QStringLiteral("Martin"), QStringLiteral("0611")));
    storeRecordOnly(folder, call(QStringLiteral("Durand"), QStringLiteral("0499")));
    const QByteArray before = fileBytes(folder.report());

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QCOMPARE(repair.blocksAppended, 2);
    QVERIFY(!repair.recordRestored);
    QVERIFY(repair.error.isEmpty());
    QVERIFY(fileBytes(folder.report()).startsWith(before));
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
    // Done once: a second repair finds nothing more.
    const calling::ReportRepair again = calling::repairCallReport(folder.path());
    QCOMPARE(again.blocksAppended, 0);
    QVERIFY(!again.recordRestored && !again.fragmentCut);
}

void CallRecordingTest::repairLeavesARecordTheUserDeleted() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    QCOMPARE(record(recorder, folder, call(QStringLiteral("Martin"), QStringLiteral("0611"))),
             qint64(2));
    {
        auto database = folder.callLog();
        storage::Recordset last =
            database->openDynaset(QStringLiteral("SELECT * FROM Comm WHERE Idx = 2"));
        last.remove();
    }
    const QByteArray before = fileBytes(folder.report());
    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY(!repair.recordRestored);
    QCOMPARE(repair.blocksAppended, 0);
    QCOMPARE(storedCalls(folder).size(), 1);
    QCOMPARE(fileBytes(folder.report()), before);
}

void CallRecordingTest::repairLeavesAFileWithoutNumbers() {
    Folder folder;
    // Blocks of an older installation, and records of its own.
    const common::Comm old = call(QStringLiteral("Ancien"), QStringLiteral("0102"));
    appendBytes(folder.report(),
                calling::reportBlockBytes(calling::reportBlockLines(calling::reportEntryOf(old))));
    storeRecordOnly(folder, old);
    storeRecordOnly(folder, old);
    const QByteArray before = fileBytes(folder.report());
    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY(!repair.recordRestored && !repair.fragmentCut);
    QCOMPARE(repair.blocksAppended, 0);
    QVERIFY(repair.error.isEmpty());
    QCOMPARE(fileBytes(folder.report()), before);
}

void CallRecordingTest::repairFindsNothingToDoOnAnAgreeingPair() {
    Folder folder;
    const calling::ReportRepair none = calling::repairCallReport(folder.path());
    QVERIFY(!none.recordRestored && !none.fragmentCut && none.error.isEmpty());
    QVERIFY(!QFile::exists(folder.report()));
    calling::CallRecorder recorder;
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(record(recorder, folder, call(QStringLiteral("Dupont"), QStringLiteral("0102"))),
                 qint64(i));
    const QByteArray before = fileBytes(folder.report());
    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY(!repair.recordRestored && !repair.fragmentCut && repair.error.isEmpty());
    QCOMPARE(repair.blocksAppended, 0);
    QCOMPARE(fileBytes(folder.report()), before);
}

// A process that stops calls in a loop is killed at many instants; each time the repair at the
// next start finds the call either in both files or in neither, or makes the pair whole.
void CallRecordingTest::crashAtAnyInstantOfAStop() {
    Folder folder;
    // The same instants from run to run, as far as the machine's pace allows.
    QRandomGenerator random(20240611);
    int restored = 0;
    int cut = 0;
    int appended = 0;
    for (int trial = 0; trial < 40; ++trial) {
        QProcess child;
        child.start(QStringLiteral(STOP_LOOP), {folder.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QThread::usleep(random.bounded(40000));
        child.kill();
        QVERIFY(child.waitForFinished(20000));

        const calling::ReportRepair repair = calling::repairCallReport(folder.path());
        QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
        restored += repair.recordRestored;
        cut += repair.fragmentCut;
        appended += repair.blocksAppended;
        const QString wrong = disagreement(folder);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("trial %1: %2").arg(trial).arg(wrong)));
    }
    qInfo("%d calls after 40 kills: %d records restored, %d blocks cut, %d blocks appended",
          int(storedCalls(folder).size()), restored, cut, appended);

    // Left to finish, the loop stores every one of its calls.
    const qsizetype before = storedCalls(folder).size();
    QProcess child;
    child.start(QStringLiteral(STOP_LOOP), {folder.path(), QStringLiteral("5")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(storedCalls(folder).size(), before + 5);
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
}

// The line ends another system gives a file.
QByteArray withLineEnds(QByteArray bytes, const QByteArray& end) {
    return bytes.replace("\r\n", end);
}

// Whole blocks keep their place whatever their line ends, and the next block starts on a line of
// its own.
void CallRecordingTest::repairKeepsWholeBlocksWhateverTheLineEnds_data() {
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<bool>("lastLineEnded");
    QTest::newRow("numbered, LF") << QByteArray("\n") << true << true;
    QTest::newRow("numbered, CR") << QByteArray("\r") << true << true;
    QTest::newRow("numbered, no last line end") << QByteArray("\r\n") << true << false;
    QTest::newRow("unnumbered, LF") << QByteArray("\n") << false << true;
    QTest::newRow("unnumbered, no last line end") << QByteArray("\r\n") << false << false;
    QTest::newRow("unnumbered, LF, no last line end") << QByteArray("\n") << false << false;
}

void CallRecordingTest::repairKeepsWholeBlocksWhateverTheLineEnds() {
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, numbered);
    QFETCH(bool, lastLineEnded);
    Folder folder;
    calling::CallRecorder recorder;
    for (const QString& name : {QStringLiteral("Dupont"), QStringLiteral("Martin")}) {
        const common::Comm c = call(name, QStringLiteral("0102"));
        if (numbered)
            QVERIFY(record(recorder, folder, c) > 0);
        else
            appendBytes(folder.report(), calling::reportBlockBytes(
                                             calling::reportBlockLines(calling::reportEntryOf(c))));
    }
    QByteArray edited = withLineEnds(fileBytes(folder.report()), lineEnd);
    if (!lastLineEnded)
        edited.chop(lineEnd.size());
    QVERIFY(QFile::remove(folder.report()));
    appendBytes(folder.report(), edited);
    // A block cut short after them is taken off, and only it.
    appendBytes(
        folder.report(),
        withLineEnds(
            calling::reportBlockBytes(calling::reportBlockLines(
                calling::reportEntryOf(call(QStringLiteral("Coupé"), QStringLiteral("04"))), 3)),
            lineEnd)
            .left(lastLineEnded ? 150 : 0));

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QVERIFY(!repair.recordRestored);
    QCOMPARE(repair.blocksAppended, 0);
    QCOMPARE(fileBytes(folder.report()), edited);

    // A CR then an LF end a line in any file.
    const QByteArray separator = !lastLineEnded ? "\r\n" : lineEnd == "\r" ? "\n" : "";
    const common::Comm next = call(QStringLiteral("Durand"), QStringLiteral("0499"));
    const qint64 idx = record(recorder, folder, next);
    QCOMPARE(idx, numbered ? 3 : 1);
    QCOMPARE(fileBytes(folder.report()), edited + separator +
                                             calling::reportBlockBytes(calling::reportBlockLines(
                                                 calling::reportEntryOf(next), idx)));
}

// Files shorter than a closing rule and its line end, as a cut or an edit leaves them: a part
// of a block's first line is a block cut short; anything else stays.
void CallRecordingTest::repairOfAShortFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("kept");
    const QByteArray banner = calling::reportBanner(1).toUtf8();
    QTest::newRow("a line end") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("27 asterisks") << QByteArray(27, '*') << QByteArray(27, '*');
    QTest::newRow("a rule without its line end") << QByteArray(47, '*') << QByteArray(47, '*');
    QTest::newRow("a rule and half its line end")
        << QByteArray(47, '*') + "\r" << QByteArray(47, '*') + "\r";
    QTest::newRow("a word") << QByteArray("Notes\n") << QByteArray("Notes\n");
    QTest::newRow("the start of a banner") << banner.left(8) << QByteArray();
    QTest::newRow("most of a banner") << banner.left(40) << QByteArray();
    QTest::newRow("a line, then the start of a banner")
        << QByteArray("Notes\n") + banner.left(20) << QByteArray("Notes\n") + banner.left(20);
}

void CallRecordingTest::repairOfAShortFile() {
    QFETCH(QByteArray, content);
    Folder folder;
    appendBytes(folder.report(), content);
    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QTEST(fileBytes(folder.report()), "kept");
    QVERIFY(storedCalls(folder).isEmpty());
}

// The disk fills up after the block, before the record's commit: the block keeps its number for
// its own call, which the next stop stores before its own.
void CallRecordingTest::failedCommitKeepsItsNumberForItsCall() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    common::Comm failed = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    {
        // Room for the block, none for the call log's journal.
        FileSizeLimit full(fileBytes(folder.report()).size() * 2 + 100);
        QVERIFY(full.isSet());
        const calling::CallRecorder::Outcome outcome =
            recorder.record(folder.path(), failed, calling::reportEntryOf(failed));
        QVERIFY(!outcome.recordError.isEmpty());
        QVERIFY(outcome.blockError.isEmpty());
    }
    QCOMPARE(storedCalls(folder).size(), 1);

    QCOMPARE(record(recorder, folder, call(QStringLiteral("Durand"), QStringLiteral("0499"))),
             qint64(3));
    const QList<common::Comm> calls = storedCalls(folder);
    QCOMPARE(calls.size(), 3);
    failed.Idx = 2;
    QVERIFY(sameCall(calls[1], failed));
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
}

// A stop cut off between its block and its record, then another stop: the first call takes
// the number its block carries, the second the next.
void CallRecordingTest::stopStoresTheRecordOfABlockLeftWithout_data() {
    QTest::addColumn<int>("olderBlocks");
    QTest::newRow("a new file") << 0;
    // Far more than a stop reads back from the end of the file at first.
    QTest::newRow("after years of an older installation's blocks") << 3000;
}

void CallRecordingTest::stopStoresTheRecordOfABlockLeftWithout() {
    QFETCH(int, olderBlocks);
    Folder folder;
    const QByteArray older = calling::reportBlockBytes(calling::reportBlockLines(
        calling::reportEntryOf(call(QStringLiteral("Ancien"), QStringLiteral("0100")))));
    appendBytes(folder.report(), older.repeated(olderBlocks));
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    common::Comm cutOff = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    QVERIFY(calling::appendReportBlock(
        folder.report(), calling::reportBlockLines(calling::reportEntryOf(cutOff), 2)));

    QCOMPARE(record(recorder, folder, call(QStringLiteral("Durand"), QStringLiteral("0499"))),
             qint64(3));
    const QList<common::Comm> calls = storedCalls(folder);
    QCOMPARE(calls.size(), 3);
    cutOff.Idx = 2;
    QVERIFY(sameCall(calls[1], cutOff));
    const QByteArray text = fileBytes(folder.report());
    QCOMPARE(text.count(older), olderBlocks);
    for (qint64 number = 1; number <= 3; ++number)
        QCOMPARE(text.count(calling::reportBanner(number).toUtf8() + "\r\n"), 1);
}

// A call whose block could not be written, between two that were.
void CallRecordingTest::repairAppendsTheBlockOfEveryRecordWithoutOne() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    const QString aside = folder.report() + QStringLiteral(".aside");
    QVERIFY(QFile::rename(folder.report(), aside));
    QVERIFY(QDir().mkdir(folder.report()));
    const common::Comm unwritten = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    const calling::CallRecorder::Outcome outcome =
        recorder.record(folder.path(), unwritten, calling::reportEntryOf(unwritten));
    QVERIFY(!outcome.blockError.isEmpty());
    QVERIFY(outcome.recordError.isEmpty());
    QVERIFY(QDir().rmdir(folder.report()));
    QVERIFY(QFile::rename(aside, folder.report()));
    QCOMPARE(record(recorder, folder, call(QStringLiteral("Durand"), QStringLiteral("0499"))),
             qint64(3));

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QCOMPARE(repair.blocksAppended, 1);
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
}

// A second program starts while the first is between a call's block and the commit of its
// record: its repair must leave that call to the first.
void CallRecordingTest::repairWaitsForAStopBetweenBlockAndRecord() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    const common::Comm stopped = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    auto first = folder.callLog();
    std::optional<storage::WriteTransaction> stop(std::in_place, *first);
    storage::Recordset comm = first->openTable(QStringLiteral("Comm"));
    addRecord(comm, stopped);
    QCOMPARE(first->lastAddedKey(), qint64(2));
    QVERIFY(calling::appendReportBlock(
        folder.report(), calling::reportBlockLines(calling::reportEntryOf(stopped), 2)));

    calling::ReportRepair repair;
    std::unique_ptr<QThread> second(
        QThread::create([&] { repair = calling::repairCallReport(folder.path()); }));
    second->start();
    // Long enough for the second program to look at the pair before the first commits.
    QThread::msleep(500);
    stop->commit();
    QVERIFY(second->wait(30000));
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QVERIFY(!repair.recordRestored);
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
}

// Another program holds the call log locked for longer than a stop waits: the stop writes the
// call's block with a number of its own, and the call is stored once the lock is gone.
void CallRecordingTest::lockedCallLogGetsTheCallOnceFree() {
    Folder folder;
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    common::Comm waiting = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    {
        auto other = folder.callLog();
        const storage::WriteTransaction lock(*other);
        const calling::CallRecorder::Outcome outcome =
            recorder.record(folder.path(), waiting, calling::reportEntryOf(waiting));
        QVERIFY(!outcome.recordError.isEmpty());
        QVERIFY(outcome.blockError.isEmpty());
    }
    QCOMPARE(storedCalls(folder).size(), 1);
    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QVERIFY(repair.recordRestored);
    const QList<common::Comm> calls = storedCalls(folder);
    QCOMPARE(calls.size(), 2);
    waiting.Idx = 2;
    QVERIFY(sameCall(calls[1], waiting));
    QVERIFY2(disagreement(folder).isEmpty(), qPrintable(disagreement(folder)));
}

// The disk is full for a call's block, not for its record; later calls are stored whole. Their
// blocks follow in the file, so that only a note kept with the record (or, in a call log of an
// older installation, a look at the whole file) tells the next start to write it.
void CallRecordingTest::blockLostToAFullDiskIsWrittenAtTheNextStart_data() {
    QTest::addColumn<bool>("olderCallLog");
    QTest::newRow("noted in the call log") << false;
    QTest::newRow("call log of an older installation") << true;
}

void CallRecordingTest::blockLostToAFullDiskIsWrittenAtTheNextStart() {
    QFETCH(bool, olderCallLog);
    Folder folder;
    if (olderCallLog)
        dropOwedNote(folder);
    // Years of blocks before, so that the call log's files have room where the block has none.
    appendBytes(folder.report(), olderBlocks(300));
    calling::CallRecorder recorder;
    storeFirstCall(recorder, folder);
    common::Comm lost = call(QStringLiteral("Martin"), QStringLiteral("0611"));
    {
        FileSizeLimit full(fileBytes(folder.report()).size() + 100);
        QVERIFY(full.isSet());
        const calling::CallRecorder::Outcome outcome =
            recorder.record(folder.path(), lost, calling::reportEntryOf(lost));
        QCOMPARE(outcome.idx, qint64(2));
        QVERIFY(outcome.recordError.isEmpty());
        QVERIFY(!outcome.blockError.isEmpty());
    }
    for (qint64 idx : {3, 4})
        QCOMPARE(record(recorder, folder, call(QStringLiteral("Durand"), QStringLiteral("0499"))),
                 idx);

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QCOMPARE(repair.blocksAppended, 1);
    const QByteArray text = fileBytes(folder.report());
    lost.Idx = 2;
    QVERIFY(text.endsWith(
        calling::reportBlockBytes(calling::reportBlockLines(calling::reportEntryOf(lost), 2))));
    for (qint64 number = 1; number <= 4; ++number)
        QCOMPARE(text.count(calling::reportBanner(number).toUtf8() + "\r\n"), 1);
    // Written once: the next start, and the one after a note kept from an older call log, find
    // nothing more.
    const calling::ReportRepair again = calling::repairCallReport(folder.path());
    QVERIFY(again.error.isEmpty());
    QCOMPARE(again.blocksAppended, 0);
    QCOMPARE(fileBytes(folder.report()), text);
}

// After years of calls the start reads the file back from its end to the last block the call
// log holds, never what lies before: here a numbered block far back, which a reading of the
// whole file would take for a call whose record was never committed.
void CallRecordingTest::startReadsTheFileBackOnlyToTheLastBlockHeld() {
    Folder folder;
    calling::CallRecorder recorder;
    for (qint64 idx = 1; idx <= 3; ++idx)
        QCOMPARE(record(recorder, folder, call(QStringLiteral("Dupont"), QStringLiteral("0102"))),
                 idx);
    const QByteArray farBack = calling::reportBlockBytes(calling::reportBlockLines(
        calling::reportEntryOf(call(QStringLiteral("Loin"), QStringLiteral("09"))), 9));
    const QByteArray whole = farBack + olderBlocks(400) + fileBytes(folder.report());
    QVERIFY(QFile::remove(folder.report()));
    appendBytes(folder.report(), whole);

    const calling::ReportRepair repair = calling::repairCallReport(folder.path());
    QVERIFY2(repair.error.isEmpty(), qPrintable(repair.error));
    QVERIFY(!repair.recordRestored && !repair.fragmentCut);
    QCOMPARE(repair.blocksAppended, 0);
    QCOMPARE(storedCalls(folder).size(), 3);
    QCOMPARE(fileBytes(folder.report()), whole);
}

QTEST_GUILESS_MAIN(CallRecordingTest)
#include "tst_call_recording.moc"
