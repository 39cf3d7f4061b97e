// Failures of the files themselves (a file that may not grow, a file that may not be written, a
// folder in a file's place, too many open files) told in French, naming the file: by the engine,
// and by the shared reason helper for any file. Each is made as it comes about, by the system
// itself.
#include "platform/SystemError.h"
#include "storage/Database.h"
#include "support/FileSizeLimit.h"

#include "EngineRefusal.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using storage::Database;
using storage::EngineError;

namespace {

void addCall(Database& db, const QString& name) {
    storage::Recordset calls = db.openTable(QStringLiteral("Comm"));
    calls.addNew();
    calls.setField(QStringLiteral("Noms"), name);
    calls.update();
}

// While it lives, the process may open no more file: its limit of open files is set to the
// lowest number free.
class NoMoreFiles {
public:
    NoMoreFiles() {
        getrlimit(RLIMIT_NOFILE, &previous_);
        int lowestFree = 0;
        while (fcntl(lowestFree, F_GETFD) != -1)
            ++lowestFree;
        rlimit limited = previous_;
        limited.rlim_cur = rlim_t(lowestFree);
        ok_ = setrlimit(RLIMIT_NOFILE, &limited) == 0;
    }
    ~NoMoreFiles() { setrlimit(RLIMIT_NOFILE, &previous_); }
    NoMoreFiles(const NoMoreFiles&) = delete;
    NoMoreFiles& operator=(const NoMoreFiles&) = delete;
    bool isSet() const { return ok_; }

private:
    rlimit previous_{};
    bool ok_ = false;
};

// Marks the file immutable, or no longer: then it cannot be written, not even by the superuser.
// Done by another process, so that no handle of this one is opened and closed on a file it
// holds open. False where the tool or the file system cannot.
bool setImmutable(const QString& path, bool on) {
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"),
                 {on ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    return chattr.waitForFinished(30000) && chattr.exitStatus() == QProcess::NormalExit &&
           chattr.exitCode() == 0;
}

} // namespace

class FileErrorsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path_;

private slots:
    void init() {
        static int round = 0;
        path_ = dir_.filePath(QStringLiteral("Calvora%1.mdb").arg(++round));
        storage::createCallLog(path_);
    }

    // A write the system refuses (the journal may grow no more): the engine's error says so,
    // names the file, and nothing is stored; the handle writes again once the system lets it.
    void writeFailure() {
        auto db = Database::open(path_);
        addCall(*db, QStringLiteral("avant"));
        const qint64 journal = QFileInfo(path_ + QStringLiteral("-wal")).size();
        QVERIFY(journal > 0);
        EngineRefusal refused;
        {
            const FileSizeLimit limit(rlim_t(journal + 100));
            QVERIFY(limit.isSet());
            refused = refusalOf([&] { addCall(*db, QStringLiteral("pendant")); });
        }
        QCOMPARE(refused.number, int(EngineError::DiskError));
        QVERIFY2(refused.message.contains(QStringLiteral("n'a pas pu être lue ou écrite")),
                 qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(refused.message));
        addCall(*db, QStringLiteral("après"));
        QCOMPARE(Database::open(path_)->openTable(QStringLiteral("Comm")).recordCount(), 2);
    }

    // The file cannot be opened at all.
    void openFailures_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("told");
        QTest::newRow("a folder in the journal's place") << "folder"
                                                         << "un dossier porte ce nom";
        QTest::newRow("too many files") << "files"
                                        << "trop de fichiers sont ouverts";
    }

    void openFailures() {
        QFETCH(QString, obstacle);
        QFETCH(QString, told);
        {
            // The file in the write-ahead journal, as the program leaves it.
            auto db = Database::open(path_);
        }
        EngineRefusal refused;
        if (obstacle == u"folder") {
            QVERIFY(QDir().mkdir(path_ + QStringLiteral("-wal")));
            refused = refusalOf([&] { Database::open(path_); });
        } else {
            const NoMoreFiles limit;
            QVERIFY(limit.isSet());
            refused = refusalOf([&] { Database::open(path_); });
        }
        QCOMPARE(refused.number, int(EngineError::CannotOpen));
        QVERIFY2(refused.message.contains(told), qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(refused.message));
    }

    // A file the system will not let be written: SQLite opens it for reading only, and a write
    // is told so.
    void readOnlyFile() {
        auto writer = Database::open(path_); // keeps the journal's files in place
        addCall(*writer, QStringLiteral("avant"));
        std::shared_ptr<Database> reader;
        if (!setImmutable(path_, true))
            QSKIP("chattr cannot mark a file immutable here");
        const int opening = errorOf([&] { reader = Database::open(path_); });
        QVERIFY(setImmutable(path_, false));
        QCOMPARE(opening, 0);
        QCOMPARE(reader->openTable(QStringLiteral("Comm")).recordCount(), 1);
        const EngineRefusal refused = refusalOf([&] { addCall(*reader, QStringLiteral("x")); });
        QCOMPARE(refused.number, int(EngineError::ReadOnly));
        QVERIFY2(refused.message.contains(QStringLiteral("lecture seule")),
                 qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(refused.message));
    }

    // A new database that may not grow: no file is left, and the reason is told.
    void creationRefusedItsSize() {
        const QString path = dir_.filePath(QStringLiteral("Nouvelle.mdb"));
        EngineRefusal refused;
        {
            const FileSizeLimit limit(1);
            QVERIFY(limit.isSet());
            refused = refusalOf([&] { storage::createDirectory(path); });
        }
        QCOMPARE(refused.number, int(EngineError::CannotCreate));
        QCOMPARE(refused.message, QStringLiteral("Impossible de créer la base de données « %1 » : "
                                                 "le fichier a atteint la plus grande taille "
                                                 "permise.")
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
