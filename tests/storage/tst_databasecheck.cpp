// The start-up's check of an existing database file: its table and fields, the file untouched.
#include "storage/Database.h"
#include "storage/DatabaseCheck.h"

#include "EngineRefusal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using storage::EngineError;

namespace {

// A database made with plain SQL, as another program might have left it.
bool makeWith(const QString& path, const char* sql) {
    // Making the file succeeds only when both the open and the statement succeed. The handle is
    // closed in either case; sqlite3_close does nothing on a null handle.
    sqlite3* db = nullptr;
    bool made = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

// True only when the file opens and every byte is written. An empty array leaves a file of length
// zero.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The folder's files and the bytes of each, but for the journal's shared memory, where every
// reader leaves its marks.
QString folderState(const QString& folder) {
    // Builds one line per folder entry: its name, then the SHA-1 of its bytes. An entry that
    // cannot be opened for reading keeps the word "folder" in place of a hash.
    QStringList state;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        QByteArray hash = "folder";
        // Only the presence of the shared-memory file counts, not its bytes.
        if (name.endsWith(QLatin1String("-shm")))
            hash = "shared memory";
        else if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        state << name + QLatin1Char(' ') + QString::fromLatin1(hash);
    }
    return state.join(QLatin1Char('\n'));
}

} // namespace

class DatabaseCheckTest : public QObject {
    Q_OBJECT

private slots:
    // A code of 0 means the check accepts the file. named lists texts the message must hold
    // besides the file's path. Missing fields appear in guillemets, separated by commas, in
    // declared order.
    void checks_data() {
        QTest::addColumn<QString>("made"); // how the file is made
        QTest::addColumn<bool>("callLog"); // checked as the call log, or the directory
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("named"); // besides the file

        QTest::newRow("call log as made") << "callLog" << true << 0 << QStringList{};
        QTest::newRow("directory as made") << "directory" << false << 0 << QStringList{};
        // Lowercase table and field names still pass, since the check matches names regardless of
        // case.
        QTest::newRow("fields in another case") << "lowerCase" << true << 0 << QStringList{};
        QTest::newRow("missing") << "nothing" << true << int(EngineError::FileNotFound)
                                 << QStringList{"introuvable"};
        QTest::newRow("folder") << "folder" << true << int(EngineError::NotADatabase)
                                << QStringList{"dossier"};
        // An empty file checked as the directory is refused as not a database, not treated as a
        // new one.
        QTest::newRow("empty") << "empty" << false << int(EngineError::NotADatabase)
                               << QStringList{"vide"};
        QTest::newRow("text") << "text" << true << int(EngineError::NotADatabase)
                              << QStringList{"pas une base de données"};
        // The 16 header bytes are followed by 4080 junk bytes, making 4096 in all. A correct
        // header alone does not satisfy the check.
        QTest::newRow("damaged after its header")
            << "damaged" << true << int(EngineError::NotADatabase)
            << QStringList{"pas une base de données"};
        // A directory file checked as the call log lacks the Comm table, so the message names it.
        QTest::newRow("another table")
            << "directory" << true << int(EngineError::NotADatabase) << QStringList{"Comm"};
        QTest::newRow("a field missing") << "noTarifs" << true << int(EngineError::UnknownField)
                                         << QStringList{"Comm", "« Tarifs »"};
        QTest::newRow("two fields missing") << "noDurees" << true << int(EngineError::UnknownField)
                                            << QStringList{"Comm", "« Durees », « Tarifs »"};
        QTest::newRow("directory field missing")
            << "noNoms" << false << int(EngineError::UnknownField)
            << QStringList{"Agenda", "« Noms »"};
    }

    void checks() {
        QFETCH(QString, made);
        QFETCH(bool, callLog);
        QFETCH(int, code);
        QFETCH(QStringList, named);
        // Each row gets its own folder, so folderState sees only the files this row made.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Base.mdb"));
        if (made == u"callLog")
            storage::createCallLog(path);
        else if (made == u"directory")
            storage::createDirectory(path);
        else if (made == u"folder")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Base.mdb")));
        else if (made == u"empty")
            QVERIFY(writeBytes(path, {}));
        else if (made == u"text")
            QVERIFY(writeBytes(path, "Numéro;Nom\r\n01;Martin\r\n"));
        else if (made == u"damaged")
            QVERIFY(writeBytes(path, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'x')));
        else if (made == u"lowerCase")
            QVERIFY(makeWith(path, "CREATE TABLE comm (idx INTEGER PRIMARY KEY, num TEXT, noms "
                                   "TEXT, dates TEXT, heures TEXT, durees TEXT, tarifs TEXT)"));
        else if (made == u"noTarifs")
            QVERIFY(makeWith(path, "CREATE TABLE Comm (Idx INTEGER PRIMARY KEY, Num TEXT, Noms "
                                   "TEXT, Dates TEXT, Heures TEXT, Durees TEXT)"));
        else if (made == u"noDurees")
            QVERIFY(makeWith(path, "CREATE TABLE Comm (Idx INTEGER PRIMARY KEY, Num TEXT, Noms "
                                   "TEXT, Dates TEXT, Heures TEXT)"));
        else if (made == u"noNoms")
            QVERIFY(makeWith(path, "CREATE TABLE Agenda (Num TEXT, Nom TEXT)"));

        // The snapshot is taken after the file is made and before the check. Comparing it again at
        // the end fails the row if the check created or changed any file, whether it refused or
        // not.
        const QString before = folderState(dir.path());
        const EngineRefusal refused = refusalOf(
            [&] { callLog ? storage::checkCallLog(path) : storage::checkDirectory(path); });
        QCOMPARE(refused.number, code);
        if (code) {
            // The path must appear in native separators.
            QVERIFY2(refused.message.contains(QDir::toNativeSeparators(path)),
                     qPrintable(refused.message));
            for (const QString& part : named)
                QVERIFY2(refused.message.contains(part), qPrintable(refused.message));
        }
        QCOMPARE(folderState(dir.path()), before);
    }

    // While the program writes through another handle, the check reads what it wrote, and
    // still changes nothing.
    void checkBesideAnOpenHandle() {
        // The handle and its recordset stay open throughout, and the snapshot is taken after the
        // write. The checks must therefore read the new record without checkpointing or touching
        // the journal. The same file passes as the call log and is refused as the directory.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Calvora.mdb"));
        storage::createCallLog(path);
        auto db = storage::Database::open(path);
        storage::Recordset calls = db->openTable(QStringLiteral("Comm"));
        calls.addNew();
        calls.setField(QStringLiteral("Noms"), QStringLiteral("Martin"));
        calls.update();
        const QString before = folderState(dir.path());
        QCOMPARE(errorOf([&] { storage::checkCallLog(path); }), 0);
        QCOMPARE(errorOf([&] { storage::checkDirectory(path); }), int(EngineError::NotADatabase));
        QCOMPARE(folderState(dir.path()), before);
    }
};

QTEST_GUILESS_MAIN(DatabaseCheckTest)
#include "tst_databasecheck.moc"
