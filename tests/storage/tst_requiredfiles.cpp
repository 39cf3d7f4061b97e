// What the start-up's data check looks for and creates, without any dialogue.
#include "storage/Database.h"
#include "storage/Paths.h"
#include "storage/RequiredFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using storage::RequiredFile;

Q_DECLARE_METATYPE(storage::RequiredFile)

class RequiredFilesTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can replace it, giving each test function its own empty folder; the
    // previous folder goes when the old object is destroyed.
    std::unique_ptr<QTemporaryDir> dir_;
    QString p_;

    // Creates any missing parent folders, then an empty file, which is closed when it goes out of
    // scope.
    static void touch(const QString& path) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Every required file in place.
    void layOut() {
        // The two databases are made by the storage code itself so they are real databases, while
        // templates and help only need to exist.
        storage::createCallLog(storage::callLogPath(p_));
        storage::createDirectory(storage::directoryPath(p_));
        for (const QString& name : storage::ReportTemplates)
            touch(storage::templatePath(p_, name));
        touch(storage::helpPath(p_));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        p_ = dir_->filePath(QStringLiteral("Écoute Calvora"));
        // Only the database folder is made here; other folders come from touch when a test lays
        // the files out.
        QVERIFY(QDir().mkpath(p_ + QStringLiteral("/Bdd")));
    }

    void isPresent_data() {
        QTest::addColumn<RequiredFile>("file");
        QTest::addColumn<QString>("path"); // the one file taken away, as a folder or hidden
        // Each row names where isPresent looks for one required file; taking away the first or the
        // last template must be enough to mark the whole group missing.
        QTest::newRow("call log") << RequiredFile::CallLog << QStringLiteral("Bdd/Calvora.mdb");
        QTest::newRow("directory") << RequiredFile::Directory << QStringLiteral("Bdd/Agenda.mdb");
        QTest::newRow("first template")
            << RequiredFile::ReportTemplates << QStringLiteral("Etat/EtatAgenda.rpt");
        QTest::newRow("last template")
            << RequiredFile::ReportTemplates << QStringLiteral("Etat/EtatHeure.rpt");
        QTest::newRow("help") << RequiredFile::HelpFile << QStringLiteral("Help/Calvora.hlp");
    }

    void isPresent() {
        QFETCH(RequiredFile, file);
        QFETCH(QString, path);
        layOut();
        const QString full = p_ + QLatin1Char('/') + path;
        // Three stages per row: present after layOut, absent once the file is removed, and still
        // absent when a folder takes its name.
        QVERIFY(storage::isPresent(p_, file));

        QVERIFY(QFile::remove(full));
        QVERIFY(!storage::isPresent(p_, file));

        QVERIFY(QDir().mkpath(full)); // a folder of that name does not count
        QVERIFY(!storage::isPresent(p_, file));
    }

    void hiddenFileDoesNotCount() {
        const QString hidden = p_ + QStringLiteral("/.Calvora.hlp");
        touch(hidden);
        QVERIFY(QFileInfo::exists(hidden));
        // The file exists on disk, yet a name starting with a dot must not satisfy the check.
        QVERIFY(!storage::isPresentFile(hidden));
    }

    void createDatabase_data() {
        QTest::addColumn<RequiredFile>("database");
        QTest::addColumn<QString>("table");
        QTest::newRow("call log") << RequiredFile::CallLog << QStringLiteral("Comm");
        QTest::newRow("directory") << RequiredFile::Directory << QStringLiteral("Agenda");
    }

    void createDatabase() {
        QFETCH(RequiredFile, database);
        QFETCH(QString, table);
        QVERIFY(!storage::isPresent(p_, database));
        // An empty string means success; on failure the engine's text comes back instead.
        QCOMPARE(storage::createDatabase(p_, database), QString());
        QVERIFY(storage::isPresent(p_, database));
        const QString path = database == RequiredFile::CallLog ? storage::callLogPath(p_)
                                                               : storage::directoryPath(p_);
        QCOMPARE(storage::Database::open(path)->openTable(table).recordCount(), 0);
    }

    void createDatabaseFailureReturnsTheEngineText() {
        // A folder standing at the call log's path makes creation fail; the returned text must
        // name that path in native form, and the folder must still not count as the file.
        QVERIFY(QDir().mkpath(storage::callLogPath(p_)));
        const QString failure = storage::createDatabase(p_, RequiredFile::CallLog);
        QVERIFY2(failure.contains(QDir::toNativeSeparators(storage::callLogPath(p_))),
                 qPrintable(failure));
        QVERIFY(!storage::isPresent(p_, RequiredFile::CallLog));
    }
};

QTEST_GUILESS_MAIN(RequiredFilesTest)
#include "tst_requiredfiles.moc"
