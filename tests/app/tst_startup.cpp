/*
 * Exercises the program's start-up, covering several areas. These are: making the data folders,
 * writing the registry path, checking the call log and directory databases, repairing the call
 * report, and the paths where a question or error stops start-up. Each test gets a fresh temporary
 * folder from init, and registry values go to a temporary settings store that is set once and
 * cleared before each test. Tests call the start routine with fake services and read back what it
 * left: prompter messages and answers, the end count, top-level windows, registry values and
 * files. Two tests also build or read database files directly with the sqlite3 library or tool.
 */
#include "support/LockWait.h"
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Menu.h"
#include "app/StartUp.h"
#include "app/WaitForm.h"
#include "calling/Agenda.h"
#include "calling/CallStore.h"
#include "calling/Directory.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Counts top-level widgets by object name. A window that was closed but not yet deleted still
// counts.
int liveWindows(const QString& objectName) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->objectName() == objectName ? 1 : 0;
    return count;
}

// Reads from the program's settings, which initTestCase redirects to the temporary store. An
// absent value reads as an empty string.
QString registryValue(const QString& name) {
    return QSettings(QStringLiteral("Calvora"), QStringLiteral("Software")).value(name).toString();
}

// Writes a few bytes so the entry is a real file that blocks a folder of the same name.
void makePlainFile(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("plain");
}

// What the sqlite3 tool, another process, prints for a query on the file; a failure text when
// the tool does not run or fails.
QString sqliteTool(const QString& path, const QString& query) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {path, query});
    // Waits up to a minute. A tool that never started, crashed or exited nonzero gives the failure
    // text, which fails the caller's comparison and carries stderr.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + tool.errorString() + QLatin1Char(' ') +
               QString::fromUtf8(tool.readAllStandardError());
    // Trimmed so the trailing newline does not spoil the comparison with a bare number.
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folders_data();
    void folders();
    void folderThatCannotBeMade();
    void completeProgramFolder();
    void noToFirstQuestionEndsBeforeMenu();
    void onlyTheProgramAsksTwiceThenStopsOnTemplates();
    void foldersMadeInProgramFolderNotCurrentDirectory();
    void databaseNotOfItsKindEndsAndIsLeftAlone_data();
    void databaseNotOfItsKindEndsAndIsLeftAlone();
    void recordWithoutItsBlockGetsItAtStart();
    void repairWaitsUnderTheBusyCursor();
    void directoryEditsKeptWhenAnotherProcessReadsIt();

private:
    QTemporaryDir settings_;
    std::unique_ptr<QTemporaryDir> dir_;
    // The current directory before each test, restored in cleanup because one test moves it.
    QString savedCurrent_;
};

void TestStartUp::initTestCase() {
    QVERIFY(settings_.isValid());
    // Keep the registry values of these runs away from the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
}

void TestStartUp::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    savedCurrent_ = QDir::currentPath();
    // Clears the program's settings so that a Path written by one test cannot satisfy the next.
    QSettings(QStringLiteral("Calvora"), QStringLiteral("Software")).clear();
}

void TestStartUp::cleanup() {
    // Restores the current directory first, then runs the deferred deletes. Windows closed during
    // the test are then gone before the next test counts windows.
    QDir::setCurrent(savedCurrent_);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dir_.reset();
}

// Each row puts plain files and ready-made folders under some data-folder names before the folders
// are ensured.
void TestStartUp::folders_data() {
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QStringList>("existingFolders");
    QTest::newRow("none there") << QStringList() << QStringList();
    QTest::newRow("a plain file named Print") << QStringList{"Print"} << QStringList();
    QTest::newRow("some folders there") << QStringList() << QStringList{"Bdd", "Etat"};
    QTest::newRow("plain files and folders")
        << QStringList{"Help", "ReportText"} << QStringList{"Print"};
}

void TestStartUp::folders() {
    QFETCH(QStringList, plainFiles);
    QFETCH(QStringList, existingFolders);
    const QString folder = dir_->path();
    for (const QString& name : plainFiles)
        makePlainFile(QDir(folder).filePath(name));
    for (const QString& name : existingFolders)
        QVERIFY(QDir(folder).mkdir(name));
    // An empty result means success. A plain file already holding a data-folder name is not
    // reported as a failure.
    QVERIFY(!app::assurerDossiers(folder).has_value());
    for (const QString& name : storage::DataFolders) {
        const QFileInfo entry(QDir(folder).filePath(name));
        QVERIFY2(entry.exists(), qPrintable(name));
        // An entry that was there is left as it was.
        QCOMPARE(entry.isFile(), plainFiles.contains(name));
    }
    // Five entries remain: the data folders, or the plain files kept in their place, and nothing
    // else.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 5);
}

void TestStartUp::folderThatCannotBeMade() {
    // A program folder that is a plain file: nothing can be made inside it, even by root.
    const QString folder = QDir(dir_->path()).filePath(QStringLiteral("Calvora"));
    makePlainFile(folder);
    const auto failure = app::assurerDossiers(folder);
    QVERIFY(failure.has_value());
    // The failure names the Bdd path with native separators, which is where making the folders
    // stopped.
    QCOMPARE(failure->path, QDir::toNativeSeparators(folder + QStringLiteral("/Bdd")));
    QVERIFY(!failure->reason.isEmpty());

    // The start routine stops on the same failure: one critical message holding the path and the
    // reason, one end call, and no menu.
    testing::TestServices test(folder);
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(!menu);
    QCOMPARE(test.endCalls, 1);
    QCOMPARE(test.prompter->messages.size(), 1);
    const testing::ShownMessage& shown = test.prompter->messages.first();
    QVERIFY(shown.text.contains(failure->path));
    QVERIFY(shown.text.contains(failure->reason));
    QCOMPARE(shown.icon, platform::Icon::Critical);
    // Nothing after the folders ran.
    QCOMPARE(registryValue(QStringLiteral("Path")), QString());
    QCOMPARE(liveWindows(QStringLiteral("WaitForm")), 0);
    QCOMPARE(liveWindows(QStringLiteral("Menu")), 0);
}

void TestStartUp::completeProgramFolder() {
    const QString folder = dir_->path();
    testing::layOutProgramFolder(folder);
    testing::TestServices test(folder);
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(menu);
    QCOMPARE(test.endCalls, 0);
    QVERIFY(test.prompter->messages.isEmpty());
    QVERIFY(menu->isVisible());
    QVERIFY(menu->isOpen<calling::Agenda>());
    // The directory window opens at start, and the toolbar counts one each for it and for Lancer.
    QCOMPARE(menu->toolbar().value(ui::ToolButton::Agenda), 1);
    QCOMPARE(menu->toolbar().value(ui::ToolButton::Lancer), 1);
    QCOMPARE(liveWindows(QStringLiteral("WaitForm")), 0);
    // The registry holds the program folder in lower case.
    QCOMPARE(registryValue(QStringLiteral("Path")), folder.toLower());
}

void TestStartUp::noToFirstQuestionEndsBeforeMenu() {
    const QString folder = dir_->path();
    // Only templates and help are present, so the call log check fails and asks its question.
    testing::copyTemplatesAndHelp(folder);
    testing::TestServices test(folder);
    // The single queued No answers that first question, which ends start-up.
    test.prompter->answers << platform::AnswerNo;
    // The splash is up, drawn and centred while the data check asks.
    bool splashShown = false;
    QString splashTitle;
    QSize splashSize;
    // Runs while the question is shown and records the splash's state at that moment, since the
    // splash is gone by the time the routine returns.
    test.prompter->onMessage = [&](const testing::ShownMessage&) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* splash = qobject_cast<app::WaitForm*>(widget)) {
                splashShown = splash->isVisible();
                splashTitle = splash->windowTitle();
                splashSize = splash->frameGeometry().size();
            }
        }
    };
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(!menu);
    QCOMPARE(test.endCalls, 1);
    QCOMPARE(test.prompter->messages.size(), 1);
    QCOMPARE(test.prompter->messages.first().title,
             QStringLiteral("Erreur de Lecture de CALVORA.MDB..."));
    QVERIFY(splashShown);
    QCOMPARE(splashTitle, QStringLiteral("Initialisation "));
    // The size given is the outer one, the frame included.
    QCOMPARE(splashSize, ui::twipsSize(3060, 2025));
    // The folders were made and the registry written before the question.
    for (const QString& name : storage::DataFolders)
        QVERIFY(QFileInfo(QDir(folder).filePath(name)).isDir());
    QCOMPARE(registryValue(QStringLiteral("Path")), folder.toLower());
    QCOMPARE(liveWindows(QStringLiteral("Menu")), 0);
    QCOMPARE(liveWindows(QStringLiteral("WaitForm")), 0);
}

void TestStartUp::onlyTheProgramAsksTwiceThenStopsOnTemplates() {
    const QString folder = dir_->path();
    testing::TestServices test(folder);
    // Two Yes answers get past the call log and directory questions. The third error, on a report
    // template, then ends start-up.
    test.prompter->answers << platform::AnswerYes << platform::AnswerYes;
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(!menu);
    QCOMPARE(test.endCalls, 1);
    QStringList titles;
    for (const testing::ShownMessage& shown : test.prompter->messages)
        titles << shown.title;
    QCOMPARE(titles, (QStringList{"Erreur de Lecture de CALVORA.MDB...",
                                  "Erreur de Lecture de l'Agenda !...",
                                  "Erreur de Lecture d'un Etat !..."}));
    // What was made stays for the next start.
    for (const QString& name : storage::DataFolders)
        QVERIFY(QFileInfo(QDir(folder).filePath(name)).isDir());
    // Answering Yes left a new call log and directory in place.
    QVERIFY(QFileInfo(storage::callLogPath(folder)).isFile());
    QVERIFY(QFileInfo(storage::directoryPath(folder)).isFile());
    QCOMPARE(liveWindows(QStringLiteral("Menu")), 0);
}

void TestStartUp::foldersMadeInProgramFolderNotCurrentDirectory() {
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // The current directory is moved away, so folders made relative to it would appear elsewhere
    // instead of in the program folder.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const QString folder = dir_->path();
    testing::copyTemplatesAndHelp(folder);
    QVERIFY(QDir(folder).mkpath(QStringLiteral("Bdd")));
    storage::createCallLog(storage::callLogPath(folder));
    storage::createDirectory(storage::directoryPath(folder));
    testing::TestServices test(folder);
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(menu);
    for (const QString& name : storage::DataFolders) {
        QVERIFY(QFileInfo(QDir(folder).filePath(name)).isDir());
        QVERIFY(!QFileInfo::exists(QDir(elsewhere.path()).filePath(name)));
    }
}

void TestStartUp::databaseNotOfItsKindEndsAndIsLeftAlone_data() {
    QTest::addColumn<bool>("callLog");
    QTest::addColumn<QString>("sql"); // run on a fresh SQLite file; empty: raw bytes below
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    const QString log = QStringLiteral("Erreur de Lecture de CALVORA.MDB...");
    const QString agenda = QStringLiteral("Erreur de Lecture de l'Agenda !...");
    // A garbage file and a zero-length file must both be refused.
    QTest::newRow("garbage call log") << true << QString() << QByteArray("not a database") << log;
    QTest::newRow("empty call log") << true << QString() << QByteArray() << log;
    QTest::newRow("call log without Comm")
        << true << QStringLiteral("CREATE TABLE Other (x TEXT)") << QByteArray() << log;
    // A Comm table lacking only Tarifs is still refused.
    QTest::newRow("Comm without Tarifs")
        << true
        << QStringLiteral("CREATE TABLE Comm (Idx INTEGER PRIMARY KEY, Num TEXT, Noms TEXT, "
                          "Dates TEXT, Heures TEXT, Durees TEXT)")
        << QByteArray() << log;
    QTest::newRow("garbage directory") << false << QString() << QByteArray("garbage!") << agenda;
    QTest::newRow("Agenda without Noms")
        << false << QStringLiteral("CREATE TABLE Agenda (Num TEXT)") << QByteArray() << agenda;
}

void TestStartUp::databaseNotOfItsKindEndsAndIsLeftAlone() {
    QFETCH(bool, callLog);
    QFETCH(QString, sql);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    const QString folder = dir_->path();
    testing::layOutProgramFolder(folder);
    const QString path = callLog ? storage::callLogPath(folder) : storage::directoryPath(folder);
    // Removes the laid-out file so that the row's bytes or schema replace it entirely.
    QFile::remove(path);
    if (sql.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    } else {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Keeps the bytes from before the start, to show afterwards that the refused file was not
    // rewritten.
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();
    before.close();

    testing::TestServices test(folder);
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(!menu);
    QCOMPARE(test.endCalls, 1);
    QCOMPARE(test.prompter->messages.size(), 1);
    const testing::ShownMessage shown = test.prompter->messages.first();
    QCOMPARE(shown.title, title);
    // The message names the refused file with native separators.
    QVERIFY2(shown.text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.text));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), content);
    // No -wal file was left beside it either.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
}

// A call whose record was stored but whose block never reached the report file.
void TestStartUp::recordWithoutItsBlockGetsItAtStart() {
    const QString folder = dir_->path();
    testing::layOutProgramFolder(folder);
    calling::CallRecorder recorder;
    common::Comm call{0,
                      QStringLiteral("01 23 45 67 89"),
                      QStringLiteral("Zoé Martin"),
                      QStringLiteral("14/12/26"),
                      QStringLiteral("10:00:00"),
                      QStringLiteral("00:00:42"),
                      QStringLiteral("Plein")};
    calling::CallReportEntry entry;
    // The recorder stores this first call with both its record and its report block.
    QVERIFY(recorder.record(folder, call, entry).recordError.isEmpty());
    {
        // A second record, as if its block's write had failed.
        auto database = storage::Database::open(storage::callLogPath(folder));
        storage::Recordset comm = database->openTable(QStringLiteral("Comm"));
        // Added straight into Comm with no report block, so only the start-up repair can write one
        // for it.
        comm.addNew();
        comm.setField(QStringLiteral("Num"), QStringLiteral("02"));
        comm.setField(QStringLiteral("Noms"), QStringLiteral("Sans bloc"));
        comm.update();
    }
    testing::TestServices test(folder);
    const auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(menu);
    QVERIFY(test.prompter->messages.isEmpty());
    QFile report(storage::reportTextPath(folder));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    // Two banners: the first call's, and the one the start appended for the record that had no
    // block.
    QCOMPARE(text.count(QStringLiteral(" CALVORA - ")), 2);
    QVERIFY(text.contains(QStringLiteral("Sans bloc")));
}

// The repair that meets a call log locked by another program waits under the busy cursor.
void TestStartUp::repairWaitsUnderTheBusyCursor() {
    const QString folder = dir_->path();
    testing::layOutProgramFolder(folder);
    calling::CallRecorder recorder;
    const common::Comm call{0,
                            QStringLiteral("01"),
                            QStringLiteral("Zoé"),
                            QStringLiteral("14/12/26"),
                            QStringLiteral("10:00:00"),
                            QStringLiteral("00:00:42"),
                            QStringLiteral("Plein")};
    QVERIFY(recorder.record(folder, call, calling::CallReportEntry()).recordError.isEmpty());
    testing::TestServices test(folder);
    int cursor = -1;
    {
        // Holds the call log locked while the repair runs, and notes the cursor shown while the
        // repair waits on that lock.
        testing::LockHeldDuringWait lock(storage::callLogPath(folder));
        QVERIFY(lock.isLocked());
        app::reparerRapports(*test.services);
        cursor = lock.cursorDuringWait();
    }
    QCOMPARE(cursor, int(Qt::WaitCursor));
    // No override cursor remains after the repair returns.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(test.prompter->messages.isEmpty());
}

// A large directory, held open by the program through the start-up's data check; another process
// then opens and closes the file. The program's later changes must reach the file, not a
// journal that the other process took for abandoned and deleted.
void TestStartUp::directoryEditsKeptWhenAnotherProcessReadsIt() {
    const QString folder = dir_->path();
    testing::layOutProgramFolder(folder);
    const QString path = storage::directoryPath(folder);
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Adds thirty thousand rows with ten-digit numbers, enough to take the file past one
        // megabyte.
        const int rc = sqlite3_exec(
            db,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO Agenda (Num, Noms) SELECT printf('%010d', i), printf('Nom %05d', i) "
            "FROM n",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
    }
    QVERIFY(QFileInfo(path).size() >= (1 << 20));

    calling::Directory directory(path);
    // Reload and add below both give an empty result on success.
    QVERIFY(!directory.reload());
    // 30001 is the thirty thousand added rows plus the one entry the laid-out directory already
    // holds.
    QCOMPARE(directory.count(), 30001);
    testing::TestServices test(folder);
    // The start runs its data check while this directory object still has the file open.
    auto menu = app::demarrer(*test.services, QStringLiteral("Calvora"));
    QVERIFY(menu);
    QVERIFY(test.prompter->messages.isEmpty());

    // The tool is a separate process that opens and closes the file while the program still holds
    // it.
    QCOMPARE(sqliteTool(path, QStringLiteral("select count(*) from Agenda")),
             QStringLiteral("30001"));
    QVERIFY(!directory.add({QStringLiteral("0999999999"), QStringLiteral("Nouveau")}));
    const QString added = QStringLiteral("select count(*) from Agenda where Noms = 'Nouveau'");
    // Seen at once by another process, and still there once the program has closed the file.
    QCOMPARE(sqliteTool(path, added), QStringLiteral("1"));
    directory.close();
    // Closing the directory and dropping the menu release the program's handles, so the last count
    // reads the file as it was left on disk.
    menu.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(sqliteTool(path, added), QStringLiteral("1"));
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
