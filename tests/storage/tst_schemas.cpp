// The two new databases as any SQLite client sees them: no collation or function of ours
// registered here.
#include "storage/Database.h"
#include "storage/FrenchSql.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using storage::EngineError;

namespace {

// A plain SQLite handle, closed when dropped.
struct RawHandle {
    // Opens read-write without the create flag, so the file must already exist; the result is not
    // checked, and a failed open shows up later as an error row from rows().
    explicit RawHandle(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    // sqlite3_close_v2 defers freeing the connection until its statements are finalised, and does
    // nothing on a null handle.
    ~RawHandle() { sqlite3_close_v2(db); }

    // Every row of a query, its columns joined with "|".
    QStringList rows(const QString& sql) const {
        QStringList result;
        sqlite3_stmt* statement = nullptr;
        // A statement that fails to prepare yields one row starting with "error: " and the SQLite
        // message, so the comparison fails while showing why.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                columns << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            result << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
        return result;
    }

    int exec(const QString& sql) const {
        // Returns SQLite's primary result code, as extended codes are off by default, so
        // constraint failures compare equal to SQLITE_CONSTRAINT.
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }

    sqlite3* db = nullptr;
};

// Runs the creation and returns the number of the EngineError it throws, or 0 when nothing is
// thrown; the message is copied only when a destination is given.
int creationError(const std::function<void()>& create, QString* message = nullptr) {
    try {
        create();
    } catch (const EngineError& error) {
        if (message)
            *message = error.message();
        return error.number();
    }
    return 0;
}

} // namespace

class SchemasTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString callLog_;
    QString directory_;

private slots:
    void init() {
        // dir_ lives for the whole run, so the counter gives every test function its own pair of
        // new files.
        static int round = 0;
        ++round;
        callLog_ = dir_.filePath(QStringLiteral("Calvora%1.mdb").arg(round));
        directory_ = dir_.filePath(QStringLiteral("Agenda%1.mdb").arg(round));
        storage::createCallLog(callLog_);
        storage::createDirectory(directory_);
    }

    void callLogFields() {
        RawHandle raw(callLog_);
        // name | type | not null | primary key
        QCOMPARE(raw.rows(QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                         "pragma_table_info('Comm')")),
                 (QStringList{"Idx|INTEGER|0|1", "Num|TEXT(14)|0|0", "Noms|TEXT(30)|0|0",
                              "Dates|TEXT(8)|0|0", "Heures|TEXT(8)|0|0", "Durees|TEXT(8)|0|0",
                              "Tarifs|TEXT(6)|0|0"}));
        // The only index listed is a unique one named PrimaryKey, on Idx alone.
        QCOMPARE(raw.rows(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('Comm')")),
                 QStringList{"PrimaryKey|1"});
        QCOMPARE(raw.rows(QStringLiteral("SELECT name FROM pragma_index_info('PrimaryKey')")),
                 QStringList{"Idx"});
        QCOMPARE(raw.rows(QStringLiteral("SELECT count(*) FROM Comm")), QStringList{"0"});
    }

    void directoryFields() {
        RawHandle raw(directory_);
        QCOMPARE(raw.rows(QStringLiteral("SELECT name, type, \"notnull\" FROM "
                                         "pragma_table_info('Agenda')")),
                 (QStringList{"Num|TEXT(14)|1", "Noms|TEXT(30)|1"}));
        QCOMPARE(
            raw.rows(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('Agenda')")),
            QStringList{"Index|1"});
        // WHERE key drops the rowid column that index_xinfo also lists, leaving the one key column
        // and its collation; NOCASE makes the uniqueness ignore ASCII case.
        QCOMPARE(raw.rows(QStringLiteral("SELECT name, coll FROM pragma_index_xinfo('Index') "
                                         "WHERE key")),
                 QStringList{"Num|NOCASE"});
    }

    void noCollationOfOursInTheFiles() {
        for (const QString& path : {callLog_, directory_}) {
            RawHandle raw(path);
            // All schema statements joined into one text; a collation named there that a client
            // has not registered would stop that client from using the table or index.
            const QString schema =
                raw.rows(QStringLiteral("SELECT group_concat(sql, ' ') FROM sqlite_master"))
                    .join(QString());
            QVERIFY(!schema.isEmpty());
            QVERIFY2(!schema.contains(QLatin1String(storage::engine::FrenchCollation),
                                      Qt::CaseInsensitive),
                     qPrintable(schema));
        }
    }

    void plainClientWrites() {
        RawHandle log(callLog_);
        // This Tarifs value has six characters but seven UTF-8 bytes and is accepted, while the
        // seven-character value below is refused, so the size limit counts characters.
        QCOMPARE(log.exec(QStringLiteral(
                     "INSERT INTO Comm (Num, Noms, Dates, Heures, Durees, Tarifs) VALUES "
                     "('0145', 'Émile', '03/01/00', '14:05:09', '00:01:00', 'Réduit')")),
                 SQLITE_OK);
        QCOMPARE(log.rows(QStringLiteral("SELECT Idx, Noms FROM Comm ORDER BY Noms")),
                 QStringList{"1|Émile"});
        // Sizes and empty texts are refused by any client.
        QCOMPARE(log.exec(QStringLiteral("INSERT INTO Comm (Tarifs) VALUES ('Réduit!')")),
                 SQLITE_CONSTRAINT);
        QCOMPARE(log.exec(QStringLiteral("INSERT INTO Comm (Num) VALUES ('')")), SQLITE_CONSTRAINT);

        RawHandle directory(directory_);
        QCOMPARE(directory.exec(QStringLiteral("INSERT INTO Agenda VALUES ('ab12', 'Dupont')")),
                 SQLITE_OK);
        // Refused because NOCASE makes it equal to the number already stored.
        QCOMPARE(directory.exec(QStringLiteral("INSERT INTO Agenda VALUES ('AB12', 'Durand')")),
                 SQLITE_CONSTRAINT);
        // Refused because Noms is NOT NULL in this table.
        QCOMPARE(directory.exec(QStringLiteral("INSERT INTO Agenda (Num) VALUES ('01')")),
                 SQLITE_CONSTRAINT);
        QCOMPARE(directory.rows(QStringLiteral("SELECT Num, Noms FROM Agenda")),
                 QStringList{"ab12|Dupont"});
    }

    void idxNeverReused() {
        RawHandle raw(callLog_);
        // Rows get Idx 1, 2 and 3; deleting 3 and inserting again must give 4, not the 3 a plain
        // rowid would hand out again once its highest row is removed.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(raw.exec(QStringLiteral("INSERT INTO Comm (Num) VALUES ('01')")), SQLITE_OK);
        QCOMPARE(raw.exec(QStringLiteral("DELETE FROM Comm WHERE Idx = 3")), SQLITE_OK);
        QCOMPARE(raw.exec(QStringLiteral("INSERT INTO Comm (Num) VALUES ('02')")), SQLITE_OK);
        QCOMPARE(raw.rows(QStringLiteral("SELECT max(Idx) FROM Comm")), QStringList{"4"});
    }

    void stockToolReadsAndWrites() {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        QProcess process;
        // The tool takes the file and the SQL as arguments and prints rows in its default list
        // mode, columns separated by "|"; only the built-in NOCASE collation is used.
        process.start(tool, {callLog_, QStringLiteral("INSERT INTO Comm (Num, Noms) VALUES "
                                                      "('01', 'Zoé'); SELECT Idx, Noms FROM Comm "
                                                      "ORDER BY Noms COLLATE NOCASE;")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                 QStringLiteral("1|Zoé"));
        // And the engine then reads what the tool wrote.
        auto db = storage::Database::open(callLog_);
        QCOMPARE(db->openTable(QStringLiteral("Comm")).recordCount(), 1);
    }

    void creationRefused_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("over a folder") << "folder";
        QTest::newRow("over a file") << "file";
        QTest::newRow("in a missing folder") << "nowhere";
    }

    void creationRefused() {
        QFETCH(QString, what);
        QString path = dir_.filePath(what + QStringLiteral(".mdb"));
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (what == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Non-empty content lets the size comparison below catch a truncated file.
            file.write("gardé");
        } else {
            // Inside a folder that does not exist, so the file cannot be created.
            path = dir_.filePath(QStringLiteral("absent/Calvora.mdb"));
        }
        const QFileInfo before(path);
        QString message;
        QCOMPARE(creationError([&] { storage::createCallLog(path); }, &message),
                 int(EngineError::CannotCreate));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        // The message must carry more than the bare path, by over ten characters.
        QVERIFY(message.size() > QDir::toNativeSeparators(path).size() + 10);
        // What stood there stays as it was; nothing is left where nothing stood.
        const QFileInfo after(path);
        QCOMPARE(after.exists(), before.exists());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.size(), before.size());
        // The directory database is refused at the same path in the same way.
        QCOMPARE(creationError([&] { storage::createDirectory(path); }),
                 int(EngineError::CannotCreate));
    }
};

QTEST_GUILESS_MAIN(SchemasTest)
#include "tst_schemas.moc"
