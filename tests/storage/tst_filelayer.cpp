// The file layer every handle opens through: write-ahead journals reopened, deleted or made
// anew between handles, and the owners given by the superuser.
#include "storage/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

using storage::Database;
using storage::EngineError;
using storage::Recordset;

namespace {

// Folders SQLite's unix layer syncs, by the file whose creation it makes durable.
using OpenDirectory = int (*)(const char*, int*);
OpenDirectory systemOpenDirectory = nullptr;
std::mutex syncedMutex;
std::vector<std::string> folderSyncsFor;

int recordingOpenDirectory(const char* file, int* folder) {
    {
        const std::lock_guard lock(syncedMutex);
        folderSyncsFor.emplace_back(file);
    }
    return systemOpenDirectory(file, folder);
}

int folderSyncs(const QString& file) {
    const std::string name = QFileInfo(file).fileName().toStdString();
    const std::lock_guard lock(syncedMutex);
    int count = 0;
    for (const std::string& path : folderSyncsFor)
        if (path.size() > name.size() &&
            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
            path[path.size() - name.size() - 1] == '/')
            ++count;
    return count;
}

void addCall(Database& db, const QString& name) {
    Recordset table = db.openTable(QStringLiteral("Comm"));
    table.addNew();
    table.setField(QStringLiteral("Num"), QStringLiteral("0142"));
    table.setField(QStringLiteral("Noms"), name);
    table.update();
}

// The names in the order stored, read by a fresh handle of the engine.
QStringList engineNames(const QString& path) {
    auto db = Database::open(path);
    Recordset set = db->openSnapshot(QStringLiteral("SELECT Noms FROM Comm ORDER BY Idx"));
    QStringList names;
    for (; !set.eof(); set.moveNext())
        names << set.field(0).toString();
    return names;
}

// Runs SQL through plain SQLite (its own file layer, no function or collation of ours); the
// names in the order stored, or the error prefixed by "!". persistWal leaves the journal on disk.
QStringList rawSql(const QString& path, const char* sql, bool persistWal = false) {
    sqlite3* db = nullptr;
    QStringList names;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK && persistWal) {
        int persist = 1;
        rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "SELECT Noms FROM Comm ORDER BY Idx", -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        names << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
        names = {QLatin1Char('!') + QString::fromUtf8(sqlite3_errmsg(db))};
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return names;
}

QStringList rawNames(const QString& path) {
    return rawSql(path, "PRAGMA query_only=1");
}

QString integrity(const QString& path) {
    sqlite3* db = nullptr;
    QString result = QStringLiteral("!open");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return result;
}

} // namespace

class FileLayerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path_;
    QString wal_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        QVERIFY(system && system->iVersion >= 3);
        systemOpenDirectory =
            reinterpret_cast<OpenDirectory>(system->xGetSystemCall(system, "openDirectory"));
        QVERIFY(systemOpenDirectory);
        QCOMPARE(
            system->xSetSystemCall(system, "openDirectory",
                                   reinterpret_cast<sqlite3_syscall_ptr>(recordingOpenDirectory)),
            SQLITE_OK);
    }

    void init() {
        static int round = 0;
        path_ = dir_.filePath(QStringLiteral("Calvora%1.mdb").arg(++round));
        wal_ = path_ + QStringLiteral("-wal");
        storage::createCallLog(path_);
    }

    // The journal is checkpointed and deleted with the last handle; the next one makes it
    // anew, and its first write makes that new entry of the folder durable.
    void writesAfterTheJournalWasDeleted() {
        addCall(*Database::open(path_), QStringLiteral("Martin"));
        QVERIFY(!QFile::exists(wal_));

        const int syncsBefore = folderSyncs(wal_);
        {
            auto db = Database::open(path_);
            addCall(*db, QStringLiteral("Émile"));
            QVERIFY(QFile::exists(wal_));
            QVERIFY(folderSyncs(wal_) > syncsBefore);
        }
        QVERIFY(!QFile::exists(wal_));

        const QStringList expected{QStringLiteral("Martin"), QStringLiteral("Émile")};
        QCOMPARE(rawNames(path_), expected);
        QCOMPARE(engineNames(path_), expected);
        QCOMPARE(integrity(path_), QStringLiteral("ok"));
    }

    // Two handles at once; the one that made the journal closes while the other keeps writing
    // through it; a third opens the journal the second holds.
    void handlesComeAndGoWhileAnotherWrites() {
        QStringList expected;
        try {
            const int syncsBefore = folderSyncs(wal_);
            auto first = Database::open(path_);
            auto second = Database::open(path_);
            // The first handle made the journal but has not synced it yet: the second's write
            // must not return before the journal's entry in the folder is on disk.
            addCall(*second, QStringLiteral("Un"));
            QVERIFY(folderSyncs(wal_) > syncsBefore);
            addCall(*first, QStringLiteral("Deux"));
            first.reset();
            addCall(*second, QStringLiteral("Deux encore"));
            auto third = Database::open(path_);
            addCall(*third, QStringLiteral("Trois"));
            addCall(*second, QStringLiteral("Deux enfin"));
            second.reset();
            addCall(*third, QStringLiteral("Trois seul"));
            expected = QStringList{QStringLiteral("Un"),          QStringLiteral("Deux"),
                                   QStringLiteral("Deux encore"), QStringLiteral("Trois"),
                                   QStringLiteral("Deux enfin"),  QStringLiteral("Trois seul")};
            QCOMPARE(rawNames(path_), expected);
            QCOMPARE(engineNames(path_), expected);
        } catch (const EngineError& error) {
            QFAIL(qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(wal_));
        QCOMPARE(rawNames(path_), expected);
        QCOMPARE(integrity(path_), QStringLiteral("ok"));
    }

    // Between two handles of the engine, plain SQLite writes in write-ahead mode and closes:
    // its journal is deleted again, left on disk, or left then removed by hand.
    void writesAfterAnotherMadeTheJournal_data() {
        QTest::addColumn<bool>("persistWal");
        QTest::addColumn<bool>("removeWal");
        QTest::newRow("deleted again") << false << false;
        QTest::newRow("left on disk") << true << false;
        QTest::newRow("left then removed") << true << true;
    }

    void writesAfterAnotherMadeTheJournal() {
        QFETCH(bool, persistWal);
        QFETCH(bool, removeWal);
        addCall(*Database::open(path_), QStringLiteral("Martin"));
        QCOMPARE(rawSql(path_,
                        "PRAGMA journal_mode=WAL; INSERT INTO Comm (Num, Noms) VALUES ('0143', "
                        "'Autre');",
                        persistWal),
                 QStringList({QStringLiteral("Martin"), QStringLiteral("Autre")}));
        QCOMPARE(QFile::exists(wal_), persistWal);
        if (removeWal) {
            QVERIFY(QFile::remove(wal_));
            QFile::remove(path_ + QStringLiteral("-shm"));
        }

        const int syncsBefore = folderSyncs(wal_);
        try {
            auto db = Database::open(path_);
            addCall(*db, QStringLiteral("Émile"));
            // A journal this handle opened with no other handle of the program on it may be
            // brand new: its entry in the folder is synced.
            QVERIFY(folderSyncs(wal_) > syncsBefore);
            Recordset set = db->openSnapshot(QStringLiteral("SELECT Noms FROM Comm ORDER BY Idx"));
            QCOMPARE(set.recordCount(), 3);
        } catch (const EngineError& error) {
            QFAIL(qPrintable(error.message()));
        }
        const QStringList expected{QStringLiteral("Martin"), QStringLiteral("Autre"),
                                   QStringLiteral("Émile")};
        QCOMPARE(rawNames(path_), expected);
        QCOMPARE(engineNames(path_), expected);
        QCOMPARE(integrity(path_), QStringLiteral("ok"));
    }

    // Run by the superuser, SQLite gives the journal and the shared memory the owner of the
    // database; the database's own owner stays as it was.
    void superuserKeepsTheOwners_data() {
        QTest::addColumn<bool>("foreignOwner");
        QTest::newRow("superuser's file") << false;
        QTest::newRow("another user's file") << true;
    }

    void superuserKeepsTheOwners() {
        if (geteuid() != 0)
            QSKIP("owners are only given when run by the superuser");
        QFETCH(bool, foreignOwner);
        const QByteArray file = QFile::encodeName(path_);
        if (foreignOwner)
            QCOMPARE(chown(file.constData(), 4321, 4322), 0);
        struct stat before {};
        QCOMPARE(stat(file.constData(), &before), 0);

        {
            auto db = Database::open(path_);
            addCall(*db, QStringLiteral("Martin"));
            addCall(*db, QStringLiteral("Émile"));
            for (const char* suffix : {"-wal", "-shm"}) {
                struct stat companion {};
                const QByteArray name = file + suffix;
                QCOMPARE(stat(name.constData(), &companion), 0);
                QCOMPARE(companion.st_uid, before.st_uid);
                QCOMPARE(companion.st_gid, before.st_gid);
            }
        }
        struct stat after {};
        QCOMPARE(stat(file.constData(), &after), 0);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(rawNames(path_), QStringList({QStringLiteral("Martin"), QStringLiteral("Émile")}));
    }
};

QTEST_GUILESS_MAIN(FileLayerTest)
#include "tst_filelayer.moc"
