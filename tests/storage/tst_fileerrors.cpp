// Failures of the files themselves (a full disk, a refused access, a missing file) told in
// French, naming the file: by the engine, and by the shared reason helper for any file.
#include "platform/SystemError.h"
#include "storage/Database.h"

#include "EngineRefusal.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using storage::Database;
using storage::EngineError;

namespace {

// SQLite's own file layer reaches the system through a table of calls that a test may replace:
// while armed, these make the chosen calls fail with the chosen error.
struct Fault {
    int error = 0;          // errno to fail with; 0: disarmed
    bool writes = false;    // write, pwrite, pwrite64
    bool opens = false;     // open of any database file or journal
    bool readWrite = false; // only an open for writing
};
Fault fault;

using Open = int (*)(const char*, int, int);
using Write = ssize_t (*)(int, const void*, size_t);
using PositionedWrite = ssize_t (*)(int, const void*, size_t, off_t);
Open systemOpen = nullptr;
Write systemWrite = nullptr;
PositionedWrite systemPwrite = nullptr;
PositionedWrite systemPwrite64 = nullptr;

bool failsNow(bool writing) {
    return fault.error != 0 && (writing ? fault.writes : fault.opens);
}

int faultyOpen(const char* path, int flags, int mode) {
    if (failsNow(false) && (!fault.readWrite || (flags & O_ACCMODE) != O_RDONLY)) {
        errno = fault.error;
        return -1;
    }
    return systemOpen(path, flags, mode);
}

ssize_t faultyWrite(int file, const void* data, size_t size) {
    if (failsNow(true)) {
        errno = fault.error;
        return -1;
    }
    return systemWrite(file, data, size);
}

ssize_t faultyPwrite(int file, const void* data, size_t size, off_t offset) {
    if (failsNow(true)) {
        errno = fault.error;
        return -1;
    }
    return systemPwrite(file, data, size, offset);
}

ssize_t faultyPwrite64(int file, const void* data, size_t size, off_t offset) {
    if (failsNow(true)) {
        errno = fault.error;
        return -1;
    }
    return systemPwrite64(file, data, size, offset);
}

template <typename Call>
void replace(sqlite3_vfs* system, const char* name, Call& kept, Call faulty) {
    kept = reinterpret_cast<Call>(system->xGetSystemCall(system, name));
    if (kept)
        system->xSetSystemCall(system, name, reinterpret_cast<sqlite3_syscall_ptr>(faulty));
}

// Arms the fault for the life of the object.
struct Armed {
    explicit Armed(const Fault& armed) { fault = armed; }
    ~Armed() { fault = Fault(); }
};

void addCall(Database& db, const QString& name) {
    storage::Recordset calls = db.openTable(QStringLiteral("Comm"));
    calls.addNew();
    calls.setField(QStringLiteral("Noms"), name);
    calls.update();
}

} // namespace

class FileErrorsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path_;

private slots:
    void initTestCase() {
        sqlite3_vfs* system = sqlite3_vfs_find("unix");
        QVERIFY(system && system->iVersion >= 3);
        replace(system, "open", systemOpen, &faultyOpen);
        replace(system, "write", systemWrite, &faultyWrite);
        replace(system, "pwrite", systemPwrite, &faultyPwrite);
        replace(system, "pwrite64", systemPwrite64, &faultyPwrite64);
        QVERIFY(systemOpen && systemWrite);
    }

    void init() {
        static int round = 0;
        path_ = dir_.filePath(QStringLiteral("Calvora%1.mdb").arg(++round));
        storage::createCallLog(path_);
    }

    // A write the system refuses: the engine's error says why, names the file, and nothing is
    // stored; the handle writes again once the disk does.
    void writeFailures_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("told");
        QTest::newRow("disk full") << ENOSPC << int(EngineError::DiskFull) << "le disque est plein";
        QTest::newRow("disk error") << EIO << int(EngineError::DiskError)
                                    << "erreur de lecture ou d'écriture sur le disque";
    }

    void writeFailures() {
        QFETCH(int, error);
        QFETCH(int, code);
        QFETCH(QString, told);
        auto db = Database::open(path_);
        addCall(*db, QStringLiteral("avant"));
        EngineRefusal refused;
        {
            const Armed armed({error, true, false, false});
            refused = refusalOf([&] { addCall(*db, QStringLiteral("pendant")); });
        }
        QCOMPARE(refused.number, code);
        QVERIFY2(refused.message.contains(told), qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(refused.message));
        addCall(*db, QStringLiteral("après"));
        QCOMPARE(Database::open(path_)->openTable(QStringLiteral("Comm")).recordCount(), 2);
    }

    // The file cannot be opened at all.
    void openFailures_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("told");
        QTest::newRow("access refused") << EACCES << "l'accès est refusé";
        QTest::newRow("gone meanwhile") << ENOENT << "le fichier ou le dossier est introuvable";
        QTest::newRow("too many files") << EMFILE << "trop de fichiers sont ouverts";
    }

    void openFailures() {
        QFETCH(int, error);
        QFETCH(QString, told);
        const Armed armed({error, false, true, false});
        const EngineRefusal refused = refusalOf([&] { Database::open(path_); });
        QCOMPARE(refused.number, int(EngineError::CannotOpen));
        QVERIFY2(refused.message.contains(told), qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(refused.message));
    }

    // Writing refused by the file's permissions or its disk: SQLite opens it for reading only,
    // and a write is told so.
    void readOnlyFile_data() {
        QTest::addColumn<int>("error");
        QTest::newRow("permissions") << EACCES;
        QTest::newRow("read-only disk") << EROFS;
    }

    void readOnlyFile() {
        QFETCH(int, error);
        auto writer = Database::open(path_); // keeps the journal's files in place
        addCall(*writer, QStringLiteral("avant"));
        std::shared_ptr<Database> reader;
        {
            const Armed armed({error, false, true, true});
            reader = Database::open(path_);
        }
        QCOMPARE(reader->openTable(QStringLiteral("Comm")).recordCount(), 1);
        const EngineRefusal refused = refusalOf([&] { addCall(*reader, QStringLiteral("x")); });
        QCOMPARE(refused.number, int(EngineError::ReadOnly));
        QVERIFY2(refused.message.contains(QStringLiteral("lecture seule")),
                 qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(refused.message));
    }

    // A new database on a full disk: no file is left, and the reason is told.
    void creationOnAFullDisk() {
        const QString path = dir_.filePath(QStringLiteral("Nouvelle.mdb"));
        EngineRefusal refused;
        {
            const Armed armed({ENOSPC, true, false, false});
            refused = refusalOf([&] { storage::createDirectory(path); });
        }
        QCOMPARE(refused.number, int(EngineError::CannotCreate));
        QCOMPARE(refused.message, QStringLiteral("Impossible de créer la base de données « %1 » : "
                                                 "le disque est plein.")
                                      .arg(QDir::toNativeSeparators(path)));
        QVERIFY(!QFile::exists(path));
    }

    void systemReasons_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("ENOSPC") << ENOSPC << "le disque est plein";
        QTest::newRow("EACCES") << EACCES << "l'accès est refusé";
        QTest::newRow("EPERM") << EPERM << "l'accès est refusé";
        QTest::newRow("ENOENT") << ENOENT << "le fichier ou le dossier est introuvable";
        QTest::newRow("EISDIR") << EISDIR << "un dossier porte ce nom";
        QTest::newRow("unknown") << 100000 << "erreur du système n° 100000";
    }

    void systemReasons() {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(platform::systemErrorReason(error), reason);
    }

    // Any text file: the same reasons from a QFile or QSaveFile that failed.
    void fileReasons_data() {
        QTest::addColumn<QString>("where"); // under the test's folder; "/dev/full" as it is
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "Absent/Sortie.txt"
                                        << "le dossier qui doit le contenir est introuvable";
        QTest::newRow("a folder in its place") << "."
                                               << "un dossier porte ce nom";
        QTest::newRow("full disk") << "/dev/full"
                                   << "le disque est plein";
    }

    void fileReasons() {
        QFETCH(QString, where);
        QFETCH(QString, reason);
        if (where.startsWith(QLatin1Char('/')) && !QFile::exists(where))
            QSKIP("no such device here");
        QFile file(where.startsWith(QLatin1Char('/')) ? where : dir_.filePath(where));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray(64 * 1024, 'x'));
            file.flush();
        }
        QCOMPARE(platform::fileErrorReason(file), reason);
    }
};

QTEST_GUILESS_MAIN(FileErrorsTest)
#include "tst_fileerrors.moc"
