// The order of a record set as a plain algorithm: ranks of distinct values, then integer sort.
#include "storage/RecordOrder.h"

#include <QtTest>

using storage::engine::RecordOrder;
using storage::engine::SortValue;

namespace {

using Records = QList<QVariantList>; // per record, its value in each sort field

// Runs the order over the records and gives their places in order.
QList<int> ordered(const Records& records, const QList<bool>& descending, bool reverseTies) {
    // One descending flag per sort field, plus reverseTies, which reverses the order of records
    // whose values are all equal.
    RecordOrder order(std::vector<bool>(descending.begin(), descending.end()), reverseTies);
    std::vector<QByteArray> kept; // the bytes each value points to, alive until add() copied them
    for (const QVariantList& record : records) {
        std::vector<SortValue> values;
        for (const QVariant& v : record) {
            SortValue value;
            // Int becomes Integer, Double Real, QString Text as UTF-8, and QByteArray Blob; any
            // other type, the null QVariant included, leaves the SortValue as default-constructed,
            // which the NULL rows expect to sort first.
            switch (v.typeId()) {
            case QMetaType::Int:
                value.type = SortValue::Type::Integer;
                value.integer = v.toInt();
                break;
            case QMetaType::Double:
                value.type = SortValue::Type::Real;
                value.real = v.toDouble();
                break;
            case QMetaType::QString:
            case QMetaType::QByteArray:
                kept.push_back(v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                                : v.toByteArray());
                value.type = v.typeId() == QMetaType::QString ? SortValue::Type::Text
                                                              : SortValue::Type::Blob;
                value.bytes = std::string_view(kept.back().constData(), kept.back().size());
                break;
            default:
                break;
            }
            values.push_back(value);
        }
        // add reads one SortValue per field, in field order, starting at values.data().
        order.add(values.data());
        kept.clear();
    }
    QList<int> places;
    // positions gives, in sorted order, the index of each record in the order it was added.
    for (std::uint32_t p : order.positions())
        places << int(p);
    return places;
}

} // namespace

// Checks RecordOrder against fixed cases, against itself when fed one record at a time and all at
// once, and against a plain lexicographic order on large sets.
class RecordOrderTest : public QObject {
    Q_OBJECT

private slots:
    void orders_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<QList<bool>>("descending");
        QTest::addColumn<bool>("reverseTies");
        QTest::addColumn<QList<int>>("expected");

        // A null QVariant matches no case in ordered, so it stands for a NULL value.
        const QVariant null;
        // abel (3), d'Arcy (4), Émile (2), emma (1), Zoé (0): the apostrophe sorts before letters,
        // and case is ignored.
        QTest::newRow("French order, regardless of case")
            << Records{{"Zoé"}, {"emma"}, {"Émile"}, {"abel"}, {"d'Arcy"}} << QList<bool>{false}
            << false << QList<int>{3, 4, 2, 1, 0};
        // MARTIN (0), martin (2) and Martin (3) are equal, so after abel (1) they keep their order
        // of addition; the next row reverses them as 3, 2, 0.
        QTest::newRow("equal texts keep their order")
            << Records{{"MARTIN"}, {"abel"}, {"martin"}, {"Martin"}} << QList<bool>{false} << false
            << QList<int>{1, 0, 2, 3};
        QTest::newRow("ties reversed") << Records{{"MARTIN"}, {"abel"}, {"martin"}, {"Martin"}}
                                       << QList<bool>{false} << true << QList<int>{1, 3, 2, 0};
        // Emile (0) and emile (2) tie, Émile (1) follows them, and Emilf (3) comes last because
        // the letter decides before the accent.
        QTest::newRow("accents count after letters")
            << Records{{"Emile"}, {"Émile"}, {"emile"}, {"Emilf"}} << QList<bool>{false} << false
            << QList<int>{0, 2, 1, 3};
        // NULL (3), then the numbers -1 (5), 2.5 (2) and 3 (4), then the text a (1), then the blob
        // b (0).
        QTest::newRow("NULL, numbers, texts, blobs")
            << Records{{QByteArray("b")}, {"a"}, {2.5}, {null}, {3}, {-1}} << QList<bool>{false}
            << false << QList<int>{3, 5, 2, 4, 1, 0};
        // 1 (2), 1.5 (1), then 2 (0) and 2.0 (3), which tie as numbers and keep their order of
        // addition.
        QTest::newRow("integer and real compare as numbers")
            << Records{{2}, {1.5}, {1}, {2.0}} << QList<bool>{false} << false
            << QList<int>{2, 1, 0, 3};
        // Descending gives C (1), b (0), a (2), with NULL (3) last.
        QTest::newRow("descending") << Records{{"b"}, {"C"}, {"a"}, {null}} << QList<bool>{true}
                                    << false << QList<int>{1, 0, 2, 3};
        // Abel 01 (3), abel 09 (1), dupont 01 (2), Dupont 02 (0): the names tie in pairs and the
        // second field settles each pair.
        QTest::newRow("second field breaks ties")
            << Records{{"Dupont", "02"}, {"abel", "09"}, {"dupont", "01"}, {"Abel", "01"}}
            << QList<bool>{false, false} << false << QList<int>{3, 1, 2, 0};
        // With the second field descending each pair flips: abel 09 (1) before Abel 01 (3), and
        // Dupont 02 (0) before dupont 01 (2).
        QTest::newRow("second field descending")
            << Records{{"Dupont", "02"}, {"abel", "09"}, {"dupont", "01"}, {"Abel", "01"}}
            << QList<bool>{false, true} << false << QList<int>{1, 3, 0, 2};
        // With no sort field every record ties, so only the order of addition, or its reverse, is
        // left.
        QTest::newRow("no field: the order of addition")
            << Records{{}, {}, {}} << QList<bool>{} << false << QList<int>{0, 1, 2};
        QTest::newRow("no field, reversed")
            << Records{{}, {}, {}} << QList<bool>{} << true << QList<int>{2, 1, 0};
        QTest::newRow("no record") << Records{} << QList<bool>{false} << false << QList<int>{};
    }

    void orders() {
        QFETCH(Records, records);
        QFETCH(QList<bool>, descending);
        QFETCH(bool, reverseTies);
        QFETCH(QList<int>, expected);
        QCOMPARE(ordered(records, descending, reverseTies), expected);
    }

    // However many bits the ranks take (3000 records: up to 12 bits a field), the records come
    // in the order of their values, ties in their order of addition; also when the set is large
    // enough to be sorted on several cores.
    // The values given all at once are not copied, and fields are ranked side by side: the
    // order is still the one given record by record, with texts met again and again, NULLs and
    // numbers in the same field.
    void allAtOnceOrdersAsOneByOne() {
        // Seven names, two of them equal under case-folding and others with accents, so the same
        // text is met again and again.
        const QStringList names{"Émile", "emile", "Zoé", "d'Arcy", "ABEL", "abel", "Œdipe"};
        std::vector<QByteArray> bytes;
        std::vector<std::array<SortValue, 2>> records;
        // A fixed linear congruential sequence, so the records are the same on every run.
        quint32 seed = 7;
        for (int r = 0; r < 5000; ++r) {
            seed = seed * 1664525u + 1013904223u;
            // Every byte array is made before any view into them is taken, so the views do not
            // point into storage the vector later moved.
            bytes.push_back(names[int(seed >> 16) % names.size()].toUtf8());
        }
        for (int r = 0; r < 5000; ++r) {
            std::array<SortValue, 2> record;
            seed = seed * 1664525u + 1013904223u;
            // About one record in eleven leaves the first field default-constructed, that is NULL.
            if (seed % 11 != 0) {
                record[0].type = SortValue::Type::Text;
                record[0].bytes = std::string_view(bytes[r].constData(), bytes[r].size());
            }
            // One bit picks Integer or Real for the second field; both members are set, and the
            // type decides which one is read. Integers run 0 to 49 and reals 0 to 255/7, so
            // numbers repeat and mix.
            record[1].type = (seed >> 8) % 2 ? SortValue::Type::Integer : SortValue::Type::Real;
            record[1].integer = qint64(seed >> 24) % 50;
            record[1].real = double(seed >> 24) / 7;
            records.push_back(record);
        }
        for (const bool reverseTies : {false, true}) {
            // First field ascending, second descending, for both orders.
            RecordOrder oneByOne({false, true}, reverseTies);
            for (const auto& record : records)
                oneByOne.add(record.data());
            RecordOrder allAtOnce({false, true}, reverseTies);
            // addAll takes the record count and a function giving the value of field k of record
            // r.
            allAtOnce.addAll(records.size(),
                             [&](std::size_t r, std::size_t k) { return records[r][k]; });
            QCOMPARE(allAtOnce.positions(), oneByOne.positions());
        }
    }

    // Rows vary the number of fields and records, so the ranks of all fields need different
    // amounts of room.
    void manyDistinctValuesInManyFields_data() {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("count");
        QTest::newRow("ranks in one 64-bit number") << 4 << 3000;
        QTest::newRow("ranks in two") << 6 << 3000;
        QTest::newRow("ranks in more than two") << 12 << 3000;
        QTest::newRow("large, in one number") << 2 << 150000;
        QTest::newRow("large, in more than two") << 12 << 150000;
    }

    void manyDistinctValuesInManyFields() {
        QFETCH(int, fields);
        QFETCH(int, count);
        // The first field takes 4 values, so that records tie on it; the others up to 2^17.
        Records records;
        std::vector<std::vector<int>> numbers;
        quint32 seed = 12345;
        for (int r = 0; r < count; ++r) {
            QVariantList record;
            std::vector<int> values;
            for (int f = 0; f < fields; ++f) {
                seed = seed * 1664525u + 1013904223u;
                // seed >> 30 keeps 2 bits, giving 0 to 3; seed >> 15 keeps 17 bits, giving 0 to
                // 131071.
                const int value = f == 0 ? int(seed >> 30) : int(seed >> 15);
                record << value;
                values.push_back(value);
            }
            records << record;
            numbers.push_back(values);
        }
        // All fields ascending, and ties in their order of addition.
        const QList<int> places = ordered(records, QList<bool>(fields, false), false);
        QCOMPARE(places.size(), count);
        for (int i = 1; i < count; ++i) {
            const auto& a = numbers[std::size_t(places[i - 1])];
            const auto& b = numbers[std::size_t(places[i])];
            // Vectors compare lexicographically, so consecutive records must rise field by field,
            // and equal records must come in the order they were added.
            QVERIFY(a < b || (a == b && places[i - 1] < places[i]));
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(RecordOrderTest)
#include "tst_recordorder.moc"
