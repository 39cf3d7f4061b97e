// Record sets over the two schemas: moves, counts, finds, edits and the engine's refusals.
#include "storage/Database.h"
#include "storage/FrenchText.h"

#include "EngineRefusal.h"

#include <algorithm>
#include <numeric>

#include <QTemporaryDir>
#include <QtTest>

using storage::Database;
using storage::EngineError;
using storage::Recordset;

namespace {

// The name-ordered query over the directory that most tests open, written as one string because
// the query parser refuses literal values. The tests expect case and accents to be ignored in this
// order, so it runs abel, d'Arcy, Dupont, Émile, Martin, Zoé.
const QString DirectoryOrder = QStringLiteral("SELECT * FROM Agenda ORDER BY Noms ASC");

// A fixture row. Both strings are UTF-8 literals, which init() turns into QStrings with
// QString::fromUtf8 so that "Zoé" and "Émile" keep their accents.
struct Person {
    const char* name;
    const char* number;
};

// Stored in this order (so with these keys); in name order: abel, d'Arcy, Dupont, Émile,
// Martin, Zoé.
const Person People[] = {{"Martin", "01"}, {"abel", "02"},   {"Zoé", "03"},
                         {"Émile", "04"},  {"d'Arcy", "05"}, {"Dupont", "ab12"}};

// Adds one record through the engine's two-step protocol: addNew, then one setField per entry in
// the map, then update. QVariantMap iterates in key order, so fields are set alphabetically rather
// than in the order written. Any EngineError from setField or update propagates to the caller.
void add(Recordset& set, const QVariantMap& fields) {
    set.addNew();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        set.setField(it.key(), it.value());
    set.update();
}

// The set's state in one word: the current name, or where it stands when on no record.
QString state(const Recordset& set) {
    // Both flags are checked first because an empty set reports bof and eof together and must not
    // be reported as just one of them. Reading a field with no current record is refused, so this
    // stays off field() at either boundary. After a remove, both flags are false with no current
    // record, so calling this there would throw.
    if (set.bof() && set.eof())
        return QStringLiteral("both");
    if (set.eof())
        return QStringLiteral("eof");
    if (set.bof())
        return QStringLiteral("bof");
    return set.field(QStringLiteral("Noms")).toString();
}

// Returns early on an empty set because moveFirst on an empty set is refused with NoCurrentRecord.
// Otherwise it walks from the first record to eof, so the set is left at eof and its current
// record is lost.
QStringList names(Recordset& set) {
    QStringList list;
    if (set.recordCount() == 0)
        return list;
    for (set.moveFirst(); !set.eof(); set.moveNext())
        list << set.field(QStringLiteral("Noms")).toString();
    return list;
}

} // namespace

// Each test runs against two freshly created files: a directory with table Agenda and a call log
// with table Comm. Both are filled with the same six people by init(), so every test starts from
// known keys and counts.
class RecordsetTest : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves the whole run. Each test gets its own file names inside it,
    // and the directory and everything in it are removed only when the test object is destroyed.
    QTemporaryDir dir_;
    QString directory_;
    QString callLog_;
    // Both handles are shared pointers that cleanup() resets. setOutlivesItsHandle shows a
    // recordset stays usable after its Database handle is gone.
    std::shared_ptr<Database> db_;
    std::shared_ptr<Database> log_;

private slots:
    void init() {
        // The static counter gives every test, and every data row, new file names. For example,
        // the third run uses Agenda3.mdb and Calvora3.mdb, so no test sees records written by an
        // earlier one.
        static int round = 0;
        ++round;
        directory_ = dir_.filePath(QStringLiteral("Agenda%1.mdb").arg(round));
        callLog_ = dir_.filePath(QStringLiteral("Calvora%1.mdb").arg(round));
        storage::createDirectory(directory_);
        storage::createCallLog(callLog_);
        db_ = Database::open(directory_);
        log_ = Database::open(callLog_);
        // People are added in array order, so their keys follow that order: Martin 1, abel 2, Zoé
        // 3, Émile 4, d'Arcy 5, Dupont 6. whereIdxFindsOneRecord, descendingOrder and
        // idxIsNeverReused rely on these keys.
        Recordset people = db_->openTable(QStringLiteral("Agenda"));
        for (const Person& p : People)
            add(people, {{QStringLiteral("Noms"), QString::fromUtf8(p.name)},
                         {QStringLiteral("Num"), QString::fromUtf8(p.number)}});
        // The call log gets the same six names and numbers. Every row has the same date, time,
        // duration and tariff, so a sort on those fields always falls through to the next sort
        // field or the key.
        Recordset calls = log_->openTable(QStringLiteral("Comm"));
        for (const Person& p : People)
            add(calls, {{QStringLiteral("Noms"), QString::fromUtf8(p.name)},
                        {QStringLiteral("Num"), QString::fromUtf8(p.number)},
                        {QStringLiteral("Dates"), QStringLiteral("03/01/00")},
                        {QStringLiteral("Heures"), QStringLiteral("14:05:09")},
                        {QStringLiteral("Durees"), QStringLiteral("00:01:00")},
                        {QStringLiteral("Tarifs"), QStringLiteral("Plein")}});
    }

    // Releases both handles so the files are not held open while the next init() creates and opens
    // the next pair.
    void cleanup() {
        db_.reset();
        log_.reset();
    }

    // A set large enough to be ranked while it is read comes in the same order as a small one:
    // names alike but for case and accents, ties broken by the next field, then by the key.
    void largeSetInOrder_data() {
        QTest::addColumn<QString>("select");
        // With false, records with equal names fall back to key order alone. With true, the number
        // decides first and only then the key.
        QTest::addColumn<bool>("byNumber"); // the number breaks ties of names
        QTest::newRow("one field") << "SELECT Idx, Noms, Num FROM Comm ORDER BY Noms" << false;
        QTest::newRow("two fields") << "SELECT Idx, Noms, Num FROM Comm ORDER BY Noms, Num" << true;
    }

    void largeSetInOrder() {
        QFETCH(QString, select);
        QFETCH(bool, byNumber);
        // The pool holds spellings that differ only by case or accent, such as "Émile", "emile"
        // and "Emile", so that names collide and the tie-breaking rules are exercised.
        const QStringList pool{"Émile", "emile", "Emile", "abel", "Zoé", "zoe", "d'Arcy", "Dupont"};
        // 40000 added records plus the six from init() gives 40006. This is far more than a small
        // set, which is the case the comment above is about.
        constexpr int Count = 40000;
        // After the records init() stored, keys 1 to 6.
        QStringList names;
        QStringList numbers;
        for (const Person& p : People) {
            names << QString::fromUtf8(p.name);
            numbers << QString::fromUtf8(p.number);
        }
        {
            // All 40000 additions run in one write transaction and are committed together. If the
            // scope exited without commit(), they would not be counted as written.
            storage::WriteTransaction writing(*log_);
            Recordset calls = log_->openTable(QStringLiteral("Comm"));
            for (int i = 0; i < Count; ++i) {
                // Since 7 and the pool size 8 share no factor, i * 7 % 8 visits every pool entry
                // in a cycle. For example, i = 1 gives pool[7] + "1" = "Dupont1", and i = 9 gives
                // "Dupont9". Numbers are (i * 7919) % 1000 written as text, so i = 2 gives "838".
                names << pool[(i * 7) % pool.size()] + QString::number(i % 50);
                numbers << QString::number((i * 7919) % 1000);
                add(calls, {{QStringLiteral("Noms"), names.back()},
                            {QStringLiteral("Num"), numbers.back()}});
            }
            writing.commit();
        }
        // The expected order is a list of positions sorted with the same French comparison.
        // stable_sort keeps equal elements in position order, which is key order, so ties come out
        // exactly as the engine's final key tie-break should leave them.
        std::vector<int> expected(std::size_t(names.size()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int byName = storage::french::compare(names[a], names[b]);
            if (byName != 0 || !byNumber)
                return byName < 0;
            return storage::french::compare(numbers[a], numbers[b]) < 0;
        });
        Recordset set = log_->openDynaset(select);
        // 40006 records: six from init() and 40000 from this test.
        QCOMPARE(set.recordCount(), names.size());
        int place = 0;
        // Column 0 is Idx, and position p holds key p + 1, so the key read at each step must match
        // the expected position plus one.
        for (set.moveFirst(); !set.eof(); set.moveNext(), ++place)
            QCOMPARE(set.field(0).toInt(), expected[std::size_t(place)] + 1);
    }

    void opensOnFirstRecordInOrder() {
        Recordset set = db_->openDynaset(DirectoryOrder);
        // A freshly opened, non-empty set stands on its first record rather than before it, so
        // neither bof nor eof is set.
        QCOMPARE(set.recordCount(), 6);
        QVERIFY(!set.bof());
        QVERIFY(!set.eof());
        QCOMPARE(names(set), (QStringList{"abel", "d'Arcy", "Dupont", "Émile", "Martin", "Zoé"}));
    }

    void moves_data() {
        // Steps are F (first), L (last), N (next) and P (previous), separated by spaces. Each
        // result is recorded either as the state() word or as "!" followed by the refused call's
        // error number.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << "F" << QStringList{"abel"};
        QTest::newRow("last") << "L" << QStringList{"Zoé"};
        QTest::newRow("walk from the opening") << "N N" << QStringList{"d'Arcy", "Dupont"};
        // The first move past the last record lands on eof. A second move in the same direction is
        // refused and leaves nothing to read.
        QTest::newRow("past the end, then again") << "L N N" << QStringList{"Zoé", "eof", "!3021"};
        QTest::newRow("before the start, then again")
            << "F P P" << QStringList{"abel", "bof", "!3021"};
        // From eof, movePrevious returns to the last record rather than staying off the set.
        QTest::newRow("back from the end") << "L N P" << QStringList{"Zoé", "eof", "Zoé"};
        // From the opening record abel, P reaches bof, and N comes back to abel.
        QTest::newRow("on from the start") << "P N" << QStringList{"bof", "abel"};
    }

    // Runs the script against a fresh set and compares every intermediate state, not only the
    // final one.
    void moves() {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        Recordset set = db_->openDynaset(DirectoryOrder);
        // Every step letter other than F, L and N falls through to movePrevious.
        const QStringList steps = script.split(QLatin1Char(' '));
        QStringList seen;
        for (const QString& step : steps) {
            const int error = errorOf([&] {
                if (step == QLatin1String("F"))
                    set.moveFirst();
                else if (step == QLatin1String("L"))
                    set.moveLast();
                else if (step == QLatin1String("N"))
                    set.moveNext();
                else
                    set.movePrevious();
            });
            // A non-zero result from errorOf is taken as the number of a refused move, and zero as
            // a move that went through.
            seen << (error ? QStringLiteral("!%1").arg(error) : state(set));
        }
        QCOMPARE(seen, expected);
    }

    void movesOnEmptySetFail_data() {
        // The move to try on the empty set: 0 first, 1 last, 2 next, and anything else previous.
        QTest::addColumn<int>("move");
        QTest::newRow("first") << 0;
        QTest::newRow("last") << 1;
        QTest::newRow("next") << 2;
        QTest::newRow("previous") << 3;
    }

    void movesOnEmptySetFail() {
        QFETCH(int, move);
        // The bound value "nobody" has no wildcard and matches no name, so the set is empty and
        // stands at both bof and eof.
        Recordset set =
            db_->openDynaset(QStringLiteral("SELECT * FROM Agenda WHERE Noms LIKE ?"), {"nobody"});
        QCOMPARE(set.recordCount(), 0);
        QVERIFY(set.bof() && set.eof());
        const int error = errorOf([&] {
            switch (move) {
            case 0:
                set.moveFirst();
                break;
            case 1:
                set.moveLast();
                break;
            case 2:
                set.moveNext();
                break;
            default:
                set.movePrevious();
            }
        });
        // Every kind of move is refused on an empty set, not just moves past an end. Reading a
        // field is refused with the same code.
        QCOMPARE(error, int(EngineError::NoCurrentRecord));
        QCOMPARE(errorOf([&] { set.field(0); }), int(EngineError::NoCurrentRecord));
    }

    void fieldsByPositionAndName() {
        // The six-column list sorted by Num starts with Martin, number "01", key 1. The doubled
        // space and the trailing "; " show that the parser accepts them.
        Recordset set = log_->openDynaset(
            QStringLiteral("SELECT Idx, Num, Noms,  Dates, Heures, Durees FROM Comm ORDER BY Num "
                           "ASC, Noms ASC, Idx ASC; "));
        QCOMPARE(set.fieldCount(), 6);
        QCOMPARE(set.field(0).toInt(), 1);
        QCOMPARE(set.field(1).toString(), QStringLiteral("01"));
        // Field names resolve without regard to case: "noms" finds Noms.
        QCOMPARE(set.field(QStringLiteral("noms")).toString(), QStringLiteral("Martin"));
        QCOMPARE(set.field(5).toString(), QStringLiteral("00:01:00"));
        // Position 6 is one past the six selected columns. Tarifs exists in Comm but is not
        // selected, so both lookups are refused as unknown.
        QCOMPARE(errorOf([&] { set.field(6); }), int(EngineError::UnknownField));
        QCOMPARE(errorOf([&] { set.field(QStringLiteral("Tarifs")); }),
                 int(EngineError::UnknownField));
    }

    void missingValueReadsAsNull() {
        // Noms is left out entirely and Tarifs is set explicitly to null, and the call log accepts
        // both. Both then read back as null QVariants.
        Recordset calls = log_->openTable(QStringLiteral("Comm"));
        add(calls, {{QStringLiteral("Num"), QStringLiteral("0145")},
                    {QStringLiteral("Tarifs"), QVariant()}});
        Recordset set =
            log_->openDynaset(QStringLiteral("SELECT * FROM Comm WHERE Num = ?"), {"0145"});
        QCOMPARE(set.recordCount(), 1);
        QVERIFY(set.field(QStringLiteral("Noms")).isNull());
        QVERIFY(set.field(6).isNull());
        QCOMPARE(set.field(1).toString(), QStringLiteral("0145"));
    }

    // Key 4 is Émile from init()'s insertion order. Idx=99 matches nothing, and that empty set
    // stands at both bof and eof.
    void whereIdxFindsOneRecord() {
        Recordset one = log_->openDynaset(QStringLiteral("Select * From Comm where Idx=4"));
        QCOMPARE(one.recordCount(), 1);
        QCOMPARE(one.field(QStringLiteral("Noms")).toString(), QStringLiteral("Émile"));
        QCOMPARE(one.currentKey(), 4);
        Recordset none = log_->openDynaset(QStringLiteral("SELECT * FROM Comm WHERE Idx=99"));
        QCOMPARE(none.recordCount(), 0);
        QVERIFY(none.bof() && none.eof());
    }

    // Sorting by key descending reverses init()'s insertion order. Lower-case keywords and table
    // name are accepted.
    void descendingOrder() {
        Recordset set =
            log_->openSnapshot(QStringLiteral("select noms from comm order by IDX desc"));
        // Keys 6 down to 1 give Dupont, d'Arcy, Émile, Zoé, abel, Martin.
        QCOMPARE(names(set), (QStringList{"Dupont", "d'Arcy", "Émile", "Zoé", "abel", "Martin"}));
        Recordset byName =
            db_->openSnapshot(QStringLiteral("SELECT Noms FROM Agenda ORDER BY Noms DESC"));
        QCOMPARE(names(byName),
                 (QStringList{"Zoé", "Martin", "Émile", "Dupont", "d'Arcy", "abel"}));
    }

    void findFirst_data() {
        // Each row lists the value searched, whether findFirst should report a match, and the
        // state expected afterwards. When nothing matches, the current record stays at Dupont.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("current");
        QTest::newRow("same text") << "Martin" << true << "Martin";
        // The rows show that a match compares the whole value, ignoring case but not accents, with
        // no partial match and no wildcard: "ÉMILE" finds Émile, while "Emile", "Mart" and "Mar*"
        // find nothing.
        QTest::newRow("another case") << "ÉMILE" << true << "Émile";
        QTest::newRow("an apostrophe") << "d'arcy" << true << "d'Arcy";
        QTest::newRow("accents count") << "Emile" << false << "Dupont";
        QTest::newRow("a part is not enough") << "Mart" << false << "Dupont";
        QTest::newRow("no pattern") << "Mar*" << false << "Dupont";
    }

    void findFirst() {
        QFETCH(QString, wanted);
        QFETCH(bool, found);
        QFETCH(QString, current);
        Recordset set = db_->openDynaset(DirectoryOrder);
        // Two moves from the opening record abel reach Dupont, third in name order.
        set.moveNext();
        set.moveNext(); // on Dupont
        QCOMPARE(set.findFirst(QStringLiteral("Noms"), wanted), found);
        QCOMPARE(state(set), current);
    }

    void findFirstTakesFirstInSetOrder() {
        Recordset people = db_->openTable(QStringLiteral("Agenda"));
        // "ABEL" ties with "abel" in DirectoryOrder. abel has key 2 and ABEL a higher key, so abel
        // comes first among the two.
        add(people, {{QStringLiteral("Noms"), QStringLiteral("ABEL")},
                     {QStringLiteral("Num"), QStringLiteral("06")}});
        Recordset set = db_->openDynaset(DirectoryOrder);
        // Starting from the last record, findFirst still finds abel (Num 02), so the search starts
        // from the beginning of the set, not from the current record. The next record is then
        // ABEL.
        set.moveLast();
        QVERIFY(set.findFirst(QStringLiteral("Noms"), QStringLiteral("Abel")));
        QCOMPARE(set.field(QStringLiteral("Num")).toString(), QStringLiteral("02"));
        set.moveNext();
        QCOMPARE(set.field(QStringLiteral("Num")).toString(), QStringLiteral("06"));
    }

    void addedRecordComesLastAndCurrentStays() {
        Recordset set = db_->openDynaset(DirectoryOrder);
        set.moveNext(); // d'Arcy
        // Aaron would sort first, but a record added through an open set is appended at its end.
        // Meanwhile d'Arcy stays current, and only a newly opened set places Aaron by name.
        add(set, {{QStringLiteral("Noms"), QStringLiteral("Aaron")},
                  {QStringLiteral("Num"), QStringLiteral("07")}});
        QCOMPARE(set.recordCount(), 7);
        QCOMPARE(state(set), QStringLiteral("d'Arcy"));
        set.moveLast();
        QCOMPARE(state(set), QStringLiteral("Aaron"));
        Recordset reopened = db_->openDynaset(DirectoryOrder);
        QCOMPARE(state(reopened), QStringLiteral("Aaron"));
    }

    // No record was current before: the added one is, and the set stands as any set of one.
    void addToEmptySetMakesTheRecordCurrent_data() {
        QTest::addColumn<QString>("select");
        // The bound pattern "Q*" uses * as its wildcard. No stored name starts with Q, so the
        // dynaset opens empty.
        QTest::newRow("empty search") << "SELECT * FROM Agenda WHERE Noms LIKE ?";
        QTest::newRow("empty table") << "";
    }

    void addToEmptySetMakesTheRecordCurrent() {
        QFETCH(QString, select);
        // For the empty-table row, every person is deleted first. The table is then opened
        // directly rather than through a query.
        if (select.isEmpty()) {
            Recordset everyone = db_->openDynaset(DirectoryOrder);
            while (everyone.recordCount() > 0) {
                everyone.moveFirst();
                // A removal leaves no current record, so each pass moves to the first record again
                // before removing it.
                everyone.remove();
            }
        }
        Recordset set = select.isEmpty() ? db_->openTable(QStringLiteral("Agenda"))
                                         : db_->openDynaset(select, {"Q*"});
        QVERIFY(set.bof() && set.eof());
        add(set, {{QStringLiteral("Noms"), QStringLiteral("Aaron")},
                  {QStringLiteral("Num"), QStringLiteral("07")}});
        QCOMPARE(set.recordCount(), 1);
        QVERIFY(!set.bof());
        QVERIFY(!set.eof());
        QCOMPARE(state(set), QStringLiteral("Aaron"));
        QCOMPARE(set.field(QStringLiteral("Num")).toString(), QStringLiteral("07"));
        // With a single record, next reaches eof without bof, and previous twice goes back to
        // Aaron and then to bof without eof.
        set.moveNext();
        QVERIFY(set.eof() && !set.bof());
        set.movePrevious();
        QCOMPARE(state(set), QStringLiteral("Aaron"));
        set.movePrevious();
        QVERIFY(set.bof() && !set.eof());
    }

    void editStoresAndShows() {
        Recordset set = db_->openDynaset(DirectoryOrder);
        // The set opens on abel, so the edit renames abel. The record stays current and the count
        // is unchanged, while another set opened afterwards sees Abélard first.
        set.edit();
        set.setField(QStringLiteral("Noms"), QStringLiteral("Abélard"));
        set.update();
        QCOMPARE(state(set), QStringLiteral("Abélard"));
        QCOMPARE(set.recordCount(), 6);
        Recordset other = db_->openDynaset(DirectoryOrder);
        QCOMPARE(state(other), QStringLiteral("Abélard"));
    }

    void removeLeavesNoCurrentRecord() {
        Recordset set = db_->openDynaset(DirectoryOrder);
        set.moveNext(); // d'Arcy
        // After a removal the set stands where d'Arcy was: neither bof nor eof, but with no
        // current record, so reading a field or removing again is refused. The next move goes to
        // the neighbour after it, Dupont.
        set.remove();
        QCOMPARE(set.recordCount(), 5);
        QVERIFY(!set.bof());
        QVERIFY(!set.eof());
        QCOMPARE(errorOf([&] { set.field(0); }), int(EngineError::NoCurrentRecord));
        QCOMPARE(errorOf([&] { set.remove(); }), int(EngineError::NoCurrentRecord));
        set.moveNext();
        QCOMPARE(state(set), QStringLiteral("Dupont"));
        set.remove();
        // With d'Arcy and Dupont both gone, moving back from the gap left by Dupont reaches abel.
        set.movePrevious();
        QCOMPARE(state(set), QStringLiteral("abel"));
        QCOMPARE(names(set), (QStringList{"abel", "Émile", "Martin", "Zoé"}));
    }

    void removingTheOnlyRecord() {
        // Num "03" is Zoé. Removing the only record leaves a count of 0, yet neither bof nor eof
        // is set, unlike a set that opened empty.
        Recordset set =
            db_->openDynaset(QStringLiteral("SELECT * FROM Agenda WHERE Num = ?"), {"03"});
        QCOMPARE(set.recordCount(), 1);
        set.remove();
        QCOMPARE(set.recordCount(), 0);
        QVERIFY(!set.bof() && !set.eof());
        QCOMPARE(errorOf([&] { set.movePrevious(); }), int(EngineError::NoCurrentRecord));
        // The table count of 5 shows the removal reached the file, not only this set.
        QCOMPARE(db_->openTable(QStringLiteral("Agenda")).recordCount(), 5);
    }

    void refusedWrites_data() {
        // Each row gives which file to use, whether to add or edit, the fields to set, the refusal
        // code expected, and the texts the refusal message must contain.
        QTest::addColumn<bool>("callLog");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("named"); // what the message names

        const QString num = QStringLiteral("Num");
        const QString noms = QStringLiteral("Noms");
        QTest::newRow("number already there")
            << false << true << QVariantMap{{num, "01"}, {noms, "x"}}
            << int(EngineError::DuplicateKey) << QStringList{"Num"};
        // Num is stored as "ab12", so "AB12" collides with it: uniqueness ignores case.
        QTest::newRow("number there in other case")
            << false << true << QVariantMap{{num, "AB12"}, {noms, "x"}}
            << int(EngineError::DuplicateKey) << QStringList{"Num"};
        // Leaving a field out and setting it to null are both refused as required, whereas an
        // empty string gets a separate code.
        QTest::newRow("number left out") << false << true << QVariantMap{{noms, "x"}}
                                         << int(EngineError::RequiredField) << QStringList{"Num"};
        QTest::newRow("name null") << false << true << QVariantMap{{num, "09"}, {noms, QVariant()}}
                                   << int(EngineError::RequiredField) << QStringList{"Noms"};
        QTest::newRow("name empty") << false << true << QVariantMap{{num, "09"}, {noms, ""}}
                                    << int(EngineError::EmptyText) << QStringList{"Noms"};
        QTest::newRow("number empty") << false << true << QVariantMap{{num, ""}, {noms, "x"}}
                                      << int(EngineError::EmptyText) << QStringList{"Num"};
        // 31 characters is one over the 30 that Noms allows, and the message must name both the
        // field and the limit.
        QTest::newRow("name of 31")
            << false << true << QVariantMap{{num, "09"}, {noms, QString(31, 'n')}}
            << int(EngineError::TextTooLong) << QStringList{"Noms", "30"};
        // 15 digits is one over Num's limit of 14.
        QTest::newRow("number of 15")
            << false << true << QVariantMap{{num, QString(15, '1')}, {noms, "x"}}
            << int(EngineError::TextTooLong) << QStringList{"Num", "14"};
        // Edit rows change the first record in name order, abel with Num 02. Changing it to "01"
        // collides with Martin's number.
        QTest::newRow("changed to a number there")
            << false << false << QVariantMap{{num, "01"}} << int(EngineError::DuplicateKey)
            << QStringList{"Num"};
        QTest::newRow("changed to a long name")
            << false << false << QVariantMap{{noms, QString(31, 'n')}}
            << int(EngineError::TextTooLong) << QStringList{"Noms", "30"};
        // "Réduit!" has 7 characters, one over the 6 that Tarifs allows.
        QTest::newRow("call: tariff of 7")
            << true << true << QVariantMap{{QStringLiteral("Tarifs"), "Réduit!"}}
            << int(EngineError::TextTooLong) << QStringList{"Tarifs", "6"};
        QTest::newRow("call: empty date")
            << true << true << QVariantMap{{QStringLiteral("Dates"), ""}}
            << int(EngineError::EmptyText) << QStringList{"Dates"};
        // In the call log the edit applies to the first record by key, Martin, and Noms there is
        // limited to 30 characters like in the directory.
        QTest::newRow("call: name of 31 changed")
            << true << false << QVariantMap{{noms, QString(31, 'n')}}
            << int(EngineError::TextTooLong) << QStringList{"Noms", "30"};
    }

    void refusedWrites() {
        QFETCH(bool, callLog);
        QFETCH(bool, adding);
        QFETCH(QVariantMap, fields);
        QFETCH(int, code);
        QFETCH(QStringList, named);

        // Both queries open on a first record, so the values captured before the attempt are real
        // values rather than refusals.
        Database& db = callLog ? *log_ : *db_;
        const QString select =
            callLog ? QStringLiteral("SELECT * FROM Comm ORDER BY Idx") : DirectoryOrder;
        Recordset set = db.openDynaset(select);
        const QVariant before = set.field(QStringLiteral("Noms"));
        const QVariant beforeNum = set.field(QStringLiteral("Num"));
        QString message;
        int error = 0;
        try {
            // The whole add or edit runs inside the try block, so a refusal from setField is
            // caught as well as one from update.
            adding ? set.addNew() : set.edit();
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                set.setField(it.key(), it.value());
            set.update();
        } catch (const EngineError& e) {
            error = e.number();
            message = e.message();
        }
        QCOMPARE(error, code);
        for (const QString& part : named)
            QVERIFY2(message.contains(part), qPrintable(message));
        // Nothing written, the record as it was, the edit abandoned.
        QCOMPARE(set.recordCount(), 6);
        // Every row is refused, so both tables still hold their six init() records.
        QCOMPARE(db.openTable(callLog ? "Comm" : "Agenda").recordCount(), 6);
        QCOMPARE(set.field(QStringLiteral("Noms")), before);
        Recordset reread = db.openDynaset(select);
        QCOMPARE(reread.field(QStringLiteral("Noms")), before);
        QCOMPARE(reread.field(QStringLiteral("Num")), beforeNum);
        // After a refused update no add or edit is left pending: setField and update are both
        // refused until a new addNew or edit.
        QCOMPARE(errorOf([&] { set.setField(QStringLiteral("Noms"), "y"); }),
                 int(EngineError::NoEdit));
        QCOMPARE(errorOf([&] { set.update(); }), int(EngineError::NoEdit));
    }

    // A number is unique as the engine compares it: "é1" equals "É1" under its "=" (case is
    // ignored, accents are not), so the directory holds only one of them.
    void numberUniqueUnderTheEnginesEquality_data() {
        // An empty editedNumber means the row adds a new record. Otherwise it names the number of
        // the record to edit.
        QTest::addColumn<QString>("editedNumber"); // empty: an addition
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("error");
        QTest::newRow("added, other case") << ""
                                           << "é1" << int(EngineError::DuplicateKey);
        QTest::newRow("added, same") << ""
                                     << "É1" << int(EngineError::DuplicateKey);
        // "E1" has no accent, so it differs from "É1" under the engine's comparison and is
        // accepted.
        QTest::newRow("added, no accent") << ""
                                          << "E1" << 0;
        QTest::newRow("changed to it") << "02"
                                       << "é1" << int(EngineError::DuplicateKey);
        // Editing the É1 record to "é1" only matches the record itself, so it is not a duplicate.
        QTest::newRow("its own record") << "É1"
                                        << "é1" << 0;
    }

    void numberUniqueUnderTheEnginesEquality() {
        QFETCH(QString, editedNumber);
        QFETCH(QString, number);
        QFETCH(int, error);
        Recordset people = db_->openTable(QStringLiteral("Agenda"));
        add(people, {{QStringLiteral("Noms"), QStringLiteral("Élodie")},
                     {QStringLiteral("Num"), QStringLiteral("É1")}});
        // Before testing, this checks that the engine's "=" finds "É1" when given "é1", which is
        // the equality uniqueness is held to.
        QCOMPARE(db_->openDynaset(QStringLiteral("SELECT * FROM Agenda WHERE Num = ?"), {"é1"})
                     .recordCount(),
                 1);

        Recordset set = db_->openDynaset(DirectoryOrder);
        if (editedNumber.isEmpty()) {
            set.addNew();
            set.setField(QStringLiteral("Noms"), QStringLiteral("Autre"));
        } else {
            // findFirst matches whole values ignoring case, so it positions on the record that
            // holds editedNumber.
            QVERIFY(set.findFirst(QStringLiteral("Num"), editedNumber));
            set.edit();
        }
        set.setField(QStringLiteral("Num"), number);
        const EngineRefusal refused = refusalOf([&] { set.update(); });
        QCOMPARE(refused.number, error);
        if (error)
            QVERIFY2(refused.message.contains(QStringLiteral("Num")), qPrintable(refused.message));
        // Only a successful addition adds a record. Otherwise there are 7: the six from init()
        // plus Élodie.
        const int added = editedNumber.isEmpty() && !error ? 1 : 0;
        QCOMPARE(db_->openTable(QStringLiteral("Agenda")).recordCount(), 7 + added);
        Recordset same =
            db_->openSnapshot(QStringLiteral("SELECT Num FROM Agenda WHERE Num = ?"), {"é1"});
        QCOMPARE(same.recordCount(), 1);
        // Only the own-record row rewrites the stored spelling, to "é1". Every other row leaves
        // Élodie's "É1" in place.
        QCOMPARE(same.field(0).toString(), editedNumber == u"É1" ? number : QStringLiteral("É1"));
    }

    // Inside a transaction of the caller's, additions are still checked against the unique
    // number, and are kept together at its commit.
    void uniqueNumberCheckedInsideATransaction() {
        // This is 6, the init() records.
        const int before = db_->openTable(QStringLiteral("Agenda")).recordCount();
        {
            storage::WriteTransaction writing(*db_);
            Recordset people = db_->openTable(QStringLiteral("Agenda"));
            add(people, {{QStringLiteral("Noms"), QStringLiteral("Un")},
                         {QStringLiteral("Num"), QStringLiteral("N1")}});
            add(people, {{QStringLiteral("Noms"), QStringLiteral("Deux")},
                         {QStringLiteral("Num"), QStringLiteral("N2")}});
            // The third addition's "n1" collides with "N1", which was added earlier in the same
            // uncommitted transaction, so the check sees uncommitted additions.
            people.addNew();
            people.setField(QStringLiteral("Noms"), QStringLiteral("Trois"));
            people.setField(QStringLiteral("Num"), QStringLiteral("n1"));
            QCOMPARE(refusalOf([&] { people.update(); }).number, int(EngineError::DuplicateKey));
            // Discards any pending addition before the commit, so only Un and Deux are written,
            // giving before + 2.
            people.cancelUpdate();
            writing.commit();
        }
        QCOMPARE(db_->openTable(QStringLiteral("Agenda")).recordCount(), before + 2);
    }

    void cancelledEditWritesNothing() {
        Recordset set = db_->openDynaset(DirectoryOrder);
        set.edit();
        set.setField(QStringLiteral("Noms"), QStringLiteral("changed"));
        // A value set during an edit can be read back before update, but cancelUpdate restores the
        // stored "abel".
        QCOMPARE(set.field(QStringLiteral("Noms")).toString(), QStringLiteral("changed"));
        set.cancelUpdate();
        QCOMPARE(state(set), QStringLiteral("abel"));
        set.addNew();
        set.setField(QStringLiteral("Noms"), QStringLiteral("new"));
        // Moving away from a pending addition drops it without writing: the count stays 6 and
        // update is refused.
        set.moveLast(); // a move drops the pending addition
        QCOMPARE(set.recordCount(), 6);
        QCOMPARE(errorOf([&] { set.update(); }), int(EngineError::NoEdit));
    }

    void snapshotIsReadOnly() {
        // A snapshot refuses addNew, edit and remove, and its count is unaffected by the attempts.
        Recordset set = db_->openSnapshot(DirectoryOrder);
        QCOMPARE(errorOf([&] { set.addNew(); }), int(EngineError::ReadOnly));
        QCOMPARE(errorOf([&] { set.edit(); }), int(EngineError::ReadOnly));
        QCOMPARE(errorOf([&] { set.remove(); }), int(EngineError::ReadOnly));
        QCOMPARE(set.recordCount(), 6);
    }

    void tableCountIsTheTables() {
        Recordset table = log_->openTable(QStringLiteral("Comm"));
        QCOMPARE(table.recordCount(), 6);
        // A second handle on the same call-log file adds a record without a name. The first table
        // set's count then reflects it while its current record stays on key 1.
        auto other = Database::open(callLog_);
        Recordset adding = other->openTable(QStringLiteral("Comm"));
        add(adding, {{QStringLiteral("Num"), QStringLiteral("0600")}});
        QCOMPARE(table.recordCount(), 7);
        QCOMPARE(table.field(QStringLiteral("Idx")).toInt(), 1);
    }

    void idxIsNeverReused() {
        // The last record by key is 6. After removing it, the next addition gets key 7, so a freed
        // key is not handed out again.
        Recordset set = log_->openDynaset(QStringLiteral("SELECT * FROM Comm ORDER BY Idx"));
        set.moveLast();
        QCOMPARE(set.currentKey(), 6);
        set.remove();
        Recordset table = log_->openTable(QStringLiteral("Comm"));
        add(table, {{QStringLiteral("Num"), QStringLiteral("0700")}});
        Recordset last =
            log_->openDynaset(QStringLiteral("SELECT Idx FROM Comm ORDER BY Idx DESC"));
        QCOMPARE(last.field(0).toInt(), 7);
    }

    // Idx is numbered by the engine alone: a write to it is refused, the addition or change
    // goes on without it, and the numbering does not jump.
    void idxIsNumberedByTheEngineAlone_data() {
        QTest::addColumn<bool>("adding");
        QTest::newRow("on an add") << true;
        QTest::newRow("on an edit") << false;
    }

    void idxIsNumberedByTheEngineAlone() {
        QFETCH(bool, adding);
        // The set opens on key 1, so in the edit row the edited record is Martin.
        Recordset set = log_->openDynaset(QStringLiteral("SELECT * FROM Comm ORDER BY Idx"));
        adding ? set.addNew() : set.edit();
        set.setField(QStringLiteral("Num"), QStringLiteral("0800"));
        // Writing Idx is refused even with the lower-case name "idx". The value already set for
        // Num survives the refusal, so the following update still writes 0800.
        const EngineRefusal refused = refusalOf([&] { set.setField("idx", 1000); });
        QCOMPARE(refused.number, int(EngineError::NotUpdatable));
        QVERIFY2(refused.message.contains(QStringLiteral("Idx")), qPrintable(refused.message));
        set.update();
        // add() reuses the same set for a second addition, which takes the next key.
        add(set, {{QStringLiteral("Num"), QStringLiteral("0900")}});

        Recordset stored =
            log_->openSnapshot(QStringLiteral("SELECT Idx, Num FROM Comm ORDER BY Idx"));
        QStringList rows;
        // The snapshot opens on its first record, so the loop reads from there without moveFirst.
        for (; !stored.eof(); stored.moveNext())
            rows << stored.field(0).toString() + QLatin1Char(' ') + stored.field(1).toString();
        const QStringList last =
            adding ? QStringList{"6 ab12", "7 0800", "8 0900"} : QStringList{"6 ab12", "7 0900"};
        QCOMPARE(rows.mid(5), last);
        QCOMPARE(rows.first(), adding ? QStringLiteral("1 01") : QStringLiteral("1 0800"));
    }

    // After a write the set reads the file again, window by window, in both directions.
    void readsEveryRecordAfterAWrite() {
        Recordset calls = log_->openTable(QStringLiteral("Comm"));
        QStringList expected;
        // Names are added from "Nom 300" down to "Nom 001", zero-padded to three digits so that
        // text order equals number order. Keys therefore run opposite to name order, and
        // prepending keeps expected ascending.
        for (int i = 300; i > 0; --i) {
            const QString name = QStringLiteral("Nom %1").arg(i, 3, 10, QLatin1Char('0'));
            add(calls, {{QStringLiteral("Noms"), name}, {QStringLiteral("Num"), "01"}});
            expected.prepend(name);
        }
        // The bound pattern "Nom *" keeps the 300 new records and leaves out the six init() names.
        Recordset set = log_->openDynaset(
            QStringLiteral("SELECT Noms, Num FROM Comm WHERE Noms LIKE ? ORDER BY Noms"),
            {"Nom *"});
        QCOMPARE(set.recordCount(), 300);
        // The write is made on the last record, "Nom 300", so the walks that follow must reread
        // the whole set after a write.
        set.moveLast();
        set.edit();
        set.setField(QStringLiteral("Num"), QStringLiteral("02"));
        set.update();

        QStringList forward;
        for (set.moveFirst(); !set.eof(); set.moveNext())
            forward << set.field(0).toString();
        QCOMPARE(forward, expected);
        QStringList backward;
        // The backward walk prepends, so it must produce the same ascending list as the forward
        // walk.
        for (set.moveLast(); !set.bof(); set.movePrevious())
            backward.prepend(set.field(0).toString());
        QCOMPARE(backward, expected);
        set.moveLast();
        QCOMPARE(set.field(1).toString(), QStringLiteral("02"));
    }

    void closedSetRefusesUse() {
        Recordset set = db_->openDynaset(DirectoryOrder);
        QVERIFY(set.isOpen());
        // Once closed, the set refuses moves with Closed. A default-constructed recordset counts
        // as closed without ever being opened.
        set.close();
        QVERIFY(!set.isOpen());
        QCOMPARE(errorOf([&] { set.moveFirst(); }), int(EngineError::Closed));
        Recordset never;
        QCOMPARE(errorOf([&] { never.recordCount(); }), int(EngineError::Closed));
    }

    void setOutlivesItsHandle() {
        // The Database handle is a temporary destroyed at the end of this statement, yet the set
        // can still move and read.
        Recordset set = Database::open(directory_)->openDynaset(DirectoryOrder);
        set.moveLast();
        QCOMPARE(state(set), QStringLiteral("Zoé"));
    }

    void acceptedQueries_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("count");
        // Four sort fields with ASC and a trailing "; " are accepted, while refusedQueries shows
        // five are refused.
        QTest::newRow("listing") << "SELECT Idx, Num, Noms, Dates, Heures, Durees FROM Comm ORDER "
                                    "BY Dates ASC, Num ASC, Noms ASC, Heures ASC; "
                                 << QVariantList{} << 6;
        QTest::newRow("selection")
            << "SELECT * FROM Comm ORDER BY Num ASC,Idx ASC,Noms ASC" << QVariantList{} << 6;
        // Spacing, lower case and a final ";" are tolerated. "*a*" counts 3 (Martin, abel and
        // d'Arcy) only if LIKE ignores case, because d'Arcy has only a capital A.
        QTest::newRow("lower case, blanks")
            << "  select   idx ,num   from  comm  where  noms  like  ?  order by noms  ;"
            << QVariantList{"*a*"} << 3;
        // "MARTIN" equals the stored Martin, since "=" ignores case.
        QTest::newRow("equal to a bound text")
            << "SELECT * FROM Comm WHERE Noms = ?" << QVariantList{"MARTIN"} << 1;
        // A negative literal number is accepted and simply matches no key.
        QTest::newRow("negative number")
            << "SELECT * FROM Comm WHERE Idx = -1" << QVariantList{} << 0;
    }

    void acceptedQueries() {
        QFETCH(QString, select);
        QFETCH(QVariantList, values);
        QFETCH(int, count);
        QCOMPARE(log_->openDynaset(select, values).recordCount(), count);
    }

    void refusedQueries_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QVariantList>("values");
        // Each row breaks one parser rule: a text literal, a second statement, a non-SELECT, an
        // unknown field, five sort fields, a named collation, a written-in pattern, a bound-value
        // count that does not match, a subquery, or a comment.
        QTest::newRow("spliced text")
            << "SELECT * FROM Comm WHERE Noms = 'x' OR 1=1" << QVariantList{};
        QTest::newRow("two statements") << "SELECT * FROM Comm; DROP TABLE Comm" << QVariantList{};
        QTest::newRow("not a select") << "DELETE FROM Comm" << QVariantList{};
        QTest::newRow("unknown field") << "SELECT Prix FROM Comm" << QVariantList{};
        QTest::newRow("unknown sort field") << "SELECT * FROM Comm ORDER BY Prix" << QVariantList{};
        QTest::newRow("five sort fields")
            << "SELECT * FROM Comm ORDER BY Idx, Num, Noms, Dates, Heures" << QVariantList{};
        QTest::newRow("collation named")
            << "SELECT * FROM Comm ORDER BY Noms COLLATE NOCASE" << QVariantList{};
        QTest::newRow("pattern written in")
            << "SELECT * FROM Comm WHERE Noms LIKE 'a*'" << QVariantList{};
        QTest::newRow("value missing") << "SELECT * FROM Comm WHERE Idx = ?" << QVariantList{};
        QTest::newRow("value too many") << "SELECT * FROM Comm" << QVariantList{1};
        QTest::newRow("subquery") << "SELECT * FROM Comm WHERE Idx = (SELECT 1)" << QVariantList{};
        QTest::newRow("comment") << "SELECT * FROM Comm -- x" << QVariantList{};
    }

    void refusedQueries() {
        QFETCH(QString, select);
        QFETCH(QVariantList, values);
        // code stays 0 if the query is accepted, so an accepted query fails the comparison with
        // BadQuery.
        int code = 0;
        QString message;
        try {
            log_->openDynaset(select, values);
        } catch (const EngineError& e) {
            code = e.number();
            message = e.message();
        }
        QCOMPARE(code, int(EngineError::BadQuery));
        QVERIFY(!message.isEmpty());
        // The table still holds 6 records, so even the DELETE and DROP texts changed nothing.
        QCOMPARE(log_->openTable(QStringLiteral("Comm")).recordCount(), 6);
    }

    void missingTableIsNamed() {
        int code = 0;
        QString message;
        try {
            // Comm lives only in the call log. Asking the directory for it is refused as
            // NotADatabase, and the message names both the table and the file in native
            // separators.
            db_->openDynaset(QStringLiteral("SELECT * FROM Comm"));
        } catch (const EngineError& e) {
            code = e.number();
            message = e.message();
        }
        QCOMPARE(code, int(EngineError::NotADatabase));
        QVERIFY(message.contains(QStringLiteral("Comm")));
        QVERIFY(message.contains(QDir::toNativeSeparators(directory_)));
    }

    void openRefusals_data() {
        QTest::addColumn<QString>("name");
        // A content of "-" means no file is created, an empty array means a folder, "0" means an
        // empty file, and anything else is written as the file's bytes.
        QTest::addColumn<QByteArray>("content"); // empty: a folder
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << "absent.mdb" << QByteArray("-")
                                 << int(EngineError::FileNotFound);
        QTest::newRow("folder") << "dossier.mdb" << QByteArray() << int(EngineError::NotADatabase);
        QTest::newRow("text file") << "texte.mdb" << QByteArray("Le fichier de texte\r\n")
                                   << int(EngineError::NotADatabase);
        QTest::newRow("empty file")
            << "vide.mdb" << QByteArray("0") << int(EngineError::NotADatabase);
    }

    void openRefusals() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        const QString path = dir_.filePath(name);
        // A folder with a .mdb name is created with mkdir. The "-" row creates nothing, so the
        // path is missing.
        if (content.isEmpty()) {
            QVERIFY(QDir(dir_.path()).mkdir(name));
        } else if (content != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (content != "0")
                file.write(content);
        }
        int error = 0;
        QString message;
        try {
            Database::open(path);
        } catch (const EngineError& e) {
            error = e.number();
            message = e.message();
        }
        QCOMPARE(error, code);
        // Every refusal names the path it was given, written with native separators.
        QVERIFY(message.contains(QDir::toNativeSeparators(path)));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(RecordsetTest)
#include "tst_recordset.moc"
