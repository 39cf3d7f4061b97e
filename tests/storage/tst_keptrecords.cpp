#include "storage/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// A read kept for a long list: the records in the SELECT's order, their fields as the read found
// them whatever is written since, and a record set over the same records in the same order.
class TestKeptRecords : public QObject {
    Q_OBJECT

private slots:
    void init();
    void orderAndFields();
    void keptWhateverIsWrittenSince();
    void setOverTheRead();
    void condition();
    void valuesOfEveryType_data();
    void valuesOfEveryType();

private:
    QTemporaryDir dir_;
    std::shared_ptr<storage::Database> database_;
};

void TestKeptRecords::init() {
    const QString path = dir_.filePath(QStringLiteral("Calvora.mdb"));
    QFile::remove(path);
    storage::createCallLog(path);
    database_ = storage::Database::open(path);
    storage::Recordset comm = database_->openTable(QStringLiteral("Comm"));
    const char* const calls[][2] = {{"03", "Zoé"},  {"01", "émile"}, {"02", "Emile"},
                                    {"01", "Abel"}, {"02", nullptr}, {"01", "Émile"}};
    for (const auto& [num, noms] : calls) {
        comm.addNew();
        comm.setField(QStringLiteral("Num"), QString::fromUtf8(num));
        comm.setField(QStringLiteral("Noms"),
                      noms ? QVariant(QString::fromUtf8(noms)) : QVariant());
        comm.update();
    }
}

void TestKeptRecords::orderAndFields() {
    const auto read =
        database_->readKept(QStringLiteral("SELECT Idx, Num, Noms FROM Comm ORDER BY Noms, Num"));
    QCOMPARE(read->count(), 6);
    // No value first, then the French order: an accent after its bare letter, case ignored;
    // ties by number, then by key.
    const QList<qint64> keys{5, 4, 3, 2, 6, 1};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(read->key(i), keys[i]);
    QCOMPARE(read->fieldUtf8(1, 2), QByteArrayView("Abel"));
    QCOMPARE(read->fieldUtf8(1, 1), QByteArrayView("01"));
    QVERIFY(read->fieldUtf8(0, 2).isNull());
    QVERIFY(read->field(0, 2).isNull());
    QCOMPARE(read->field(1, 0), QVariant(qlonglong(4)));
    QVERIFY(read->fieldUtf8(1, 0).isNull());
    QCOMPARE(read->field(5, 2).toString(), QStringLiteral("Zoé"));
}

void TestKeptRecords::keptWhateverIsWrittenSince() {
    const auto read =
        database_->readKept(QStringLiteral("SELECT Idx, Noms FROM Comm ORDER BY Idx"));
    auto writer = storage::Database::open(database_->path());
    storage::Recordset set =
        writer->openDynaset(QStringLiteral("SELECT * FROM Comm WHERE Idx = 1"));
    set.edit();
    set.setField(QStringLiteral("Noms"), QStringLiteral("Yves"));
    set.update();
    set.remove();
    QCOMPARE(read->count(), 6);
    QCOMPARE(read->key(0), 1);
    QCOMPARE(read->fieldUtf8(0, 1), QByteArrayView("Zoé"));
}

void TestKeptRecords::setOverTheRead() {
    const QString select = QStringLiteral("SELECT * FROM Comm ORDER BY Num, Idx, Noms");
    const auto read = database_->readKept(select);
    storage::Recordset set = database_->openDynaset(select, *read);
    QCOMPARE(set.recordCount(), read->count());
    for (int i = 0; i < read->count(); ++i, set.moveNext())
        QCOMPARE(set.currentKey(), read->key(i));
    QVERIFY(set.eof());
    // The set reads the file as it stands now, and writes through it.
    set.moveFirst();
    set.edit();
    set.setField(QStringLiteral("Noms"), QStringLiteral("Yves"));
    set.update();
    QCOMPARE(set.field(QStringLiteral("Noms")).toString(), QStringLiteral("Yves"));
    QCOMPARE(read->fieldUtf8(0, 2), QByteArrayView("émile"));
}

void TestKeptRecords::condition() {
    const auto read =
        database_->readKept(QStringLiteral("SELECT Idx, Num, Noms FROM Comm WHERE Noms LIKE ?"),
                            {QStringLiteral("*mi*")});
    QCOMPARE(read->count(), 3);
    QCOMPARE(read->key(0), 2);
    QCOMPARE(read->key(2), 6);
}

void TestKeptRecords::valuesOfEveryType_data() {
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("rangField"); // Rang's place in the SELECT
    // A sort field is kept by its value's id, any other field as its bytes.
    QTest::newRow("sort field") << "SELECT Cle, V, Rang FROM Mixte ORDER BY V, Rang" << 2;
    QTest::newRow("kept as bytes") << "SELECT Cle, V, Rang FROM Mixte ORDER BY Rang" << 2;
    QTest::newRow("both at once") << "SELECT Cle, V, V, Rang FROM Mixte ORDER BY V" << 3;
}

// Every type a field can hold comes back as it was stored, however the read keeps it.
void TestKeptRecords::valuesOfEveryType() {
    QFETCH(QString, select);
    QFETCH(int, rangField);
    const QString path = dir_.filePath(QStringLiteral("Mixte.db"));
    QFile::remove(path);
    sqlite3* raw = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
    const int rc = sqlite3_exec(
        raw,
        "CREATE TABLE Mixte (Cle INTEGER PRIMARY KEY, V, Rang INTEGER);"
        "INSERT INTO Mixte VALUES (1, NULL, 1), (2, -7, 2), (3, 2.5, 3), (4, 'Zoé', 4),"
        "(5, printf('%.300c', 'é'), 5), (6, x'00FF41', 6), (7, '', 7)",
        nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    QCOMPARE(rc, SQLITE_OK);

    const auto read = storage::Database::open(path)->readKept(select);
    // By V: NULL, numbers, texts, blobs. By Rang: the order of the keys.
    const QList<qint64> byValue{1, 2, 3, 7, 5, 4, 6};
    const QMap<qint64, QVariant> stored{{1, QVariant()},
                                        {2, QVariant(qlonglong(-7))},
                                        {3, QVariant(2.5)},
                                        {4, QVariant(QStringLiteral("Zoé"))},
                                        {5, QVariant(QString(300, QChar(u'é')))},
                                        {6, QVariant(QByteArray("\x00\xff"
                                                                "A",
                                                                3))},
                                        {7, QVariant(QString())}};
    QCOMPARE(read->count(), 7);
    for (int i = 0; i < read->count(); ++i) {
        const qint64 key = read->key(i);
        QCOMPARE(key, select.contains(QStringLiteral("BY V")) ? byValue[i] : i + 1);
        QCOMPARE(read->field(i, 1), stored[key]);
        QCOMPARE(read->field(i, rangField), QVariant(qlonglong(key)));
        const QByteArrayView utf8 = read->fieldUtf8(i, 1);
        QCOMPARE(utf8.isNull(), stored[key].typeId() != QMetaType::QString);
        if (!utf8.isNull())
            QCOMPARE(QString::fromUtf8(utf8), stored[key].toString());
        if (rangField == 3)
            QCOMPARE(read->field(i, 2), stored[key]);
    }
}

QTEST_GUILESS_MAIN(TestKeptRecords)
#include "tst_keptrecords.moc"
