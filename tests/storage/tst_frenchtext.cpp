// The French text order and the LIKE patterns, alone and through the engine.
#include "storage/Database.h"
#include "storage/FrenchText.h"

#include <QTemporaryDir>
#include <QtTest>

#include <numeric>
#include <random>

using storage::Database;
using storage::Recordset;
namespace french = storage::french;

namespace {

// Reduces a comparison result to -1, 0 or 1, so results are compared only by sign; for example 5
// gives (1) - (0) = 1 and -3 gives 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

// Takes the UTF-8 byte path of french::compare, while the tests call the QString overload
// directly; x and y must outlive the call because the views point into their buffers.
int compareUtf8(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return french::compare(std::string_view(x.constData(), std::size_t(x.size())),
                           std::string_view(y.constData(), std::size_t(y.size())));
}

// The ranks of texts.
std::vector<std::uint32_t> ranksOf(const QStringList& texts, std::uint32_t* count = nullptr) {
    // The UTF-8 copies are all made before any view is taken, so the views point into buffers that
    // no later push_back can move.
    std::vector<QByteArray> utf8;
    for (const QString& t : texts)
        utf8.push_back(t.toUtf8());
    std::vector<std::string_view> views;
    for (const QByteArray& t : utf8)
        views.emplace_back(t.constData(), std::size_t(t.size()));
    // count is passed through unchanged; ranksFollowTheOrder expects it to be the number of
    // distinct ranks, so eight texts with one tie give 7.
    return french::rankTexts(views, count);
}

// count texts of up to longest letters drawn from letters, the same for the same seed.
QStringList randomTexts(unsigned seed, const QString& letters, int count, int longest) {
    // A fixed seed gives the same sequence on every run, so a failing set can be reproduced.
    std::mt19937 random(seed);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString t;
        // The length is drawn from 0 to longest inclusive by taking the value modulo longest + 1;
        // with longest 6 that is 0 to 6, so empty texts occur too.
        for (int n = int(random() % unsigned(longest + 1)); n > 0; --n)
            t += letters.at(qsizetype(random() % unsigned(letters.size())));
        texts << t;
    }
    return texts;
}

} // namespace

// Each test function, and each row of a data-driven one, runs against a fresh database that init
// opens and cleanup releases.
class TextTest : public QObject {
    Q_OBJECT

private:
    // The temporary directory lives as long as the test object and holds every round's database
    // file.
    QTemporaryDir dir_;
    std::shared_ptr<Database> db_;

    // Adds one Agenda record per name through addNew, setField and update, numbering Num 1, 2, 3
    // in the order given, so the stored order is known to the tests.
    void store(const QStringList& names) {
        Recordset people = db_->openTable(QStringLiteral("Agenda"));
        int number = 0;
        for (const QString& name : names) {
            people.addNew();
            people.setField(QStringLiteral("Noms"), name);
            people.setField(QStringLiteral("Num"), QString::number(++number));
            people.update();
        }
    }

    // Collects the Noms field of each record from the current position until eof, in the set's own
    // order.
    QStringList read(Recordset set) {
        QStringList names;
        while (!set.eof()) {
            names << set.field(QStringLiteral("Noms")).toString();
            set.moveNext();
        }
        return names;
    }

private slots:
    void init() {
        // The static counter gives each round its own file (Agenda1.mdb, Agenda2.mdb, …), so no
        // test sees records stored by an earlier one.
        static int round = 0;
        const QString path = dir_.filePath(QStringLiteral("Agenda%1.mdb").arg(++round));
        // storage::createDirectory is called on the path before Database::open opens it.
        storage::createDirectory(path);
        db_ = Database::open(path);
    }

    // Drops the database after each round, before the next init replaces it.
    void cleanup() { db_.reset(); }

    // Each row gives the expected sign of compare(a, b); pairs also checks the reverse, so every
    // row fixes both directions.
    void pairs_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "abel"
                               << "Émile" << -1;
        QTest::newRow("accent beside its letter") << "Émile"
                                                  << "Zoé" << -1;
        // Same letters with and without an accent: the bare spelling comes first.
        QTest::newRow("unaccented first") << "emile"
                                          << "Émile" << -1;
        // The accent only decides when the letters are equal: here 'i' against 'm' decides first,
        // so "Émile" comes before "emma".
        QTest::newRow("then the next letter") << "Émile"
                                              << "emma" << -1;
        QTest::newRow("case ignored") << "DUPONT"
                                      << "dupont" << 0;
        QTest::newRow("case ignored, accented") << "ÉMILE"
                                                << "émile" << 0;
        QTest::newRow("accents count") << "cote"
                                       << "côte" << -1;
        QTest::newRow("é before f") << "café"
                                    << "cafg" << -1;
        // The apostrophe sorts before any letter, so "d'" comes before "Du".
        QTest::newRow("apostrophe before letters") << "d'Arcy"
                                                   << "Dupont" << -1;
        QTest::newRow("blank before letters") << "Le Guen"
                                              << "Lebrun" << -1;
        QTest::newRow("digits before letters") << "0145"
                                               << "A1" << -1;
        // A text that is a prefix of another, ignoring case, comes first.
        QTest::newRow("prefix first") << "Mart"
                                      << "martin" << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << -1;
        QTest::newRow("both empty") << ""
                                    << "" << 0;
    }

    // Checks the byte path in both directions and the QString path in one, so the two paths must
    // agree on every row.
    void pairs() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(sign(compareUtf8(a, b)), expected);
        // Swapping the arguments must flip the sign; with expected 0 it must stay 0.
        QCOMPARE(sign(compareUtf8(b, a)), -expected);
        QCOMPARE(sign(french::compare(a, b)), expected);
    }

    // The ASCII fast path must give the collator's own answers, or sorting would mix two orders.
    void asciiFastPathAgreesWithCollator() {
        // Seed 7 makes the 20000 pairs the same on every run.
        std::mt19937 random(7);
        // Only ASCII bytes are used, including tab and two control characters, so fromLatin1 below
        // gives the same characters the byte path sees.
        const QByteArray alphabet = " '-.,;:!?()*/%_&#@0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "abcdefghijklmnopqrstuvwxyz\t\x01\x7f";
        auto text = [&] {
            QByteArray t;
            // Texts of 0 to 5 characters from a small alphabet, so empty and equal pairs come up
            // often.
            const int size = int(random() % 6);
            for (int i = 0; i < size; ++i)
                t += alphabet[int(random() % unsigned(alphabet.size()))];
            return t;
        };
        for (int i = 0; i < 20000; ++i) {
            const QByteArray a = text();
            const QByteArray b = text();
            const int fast =
                french::compare(std::string_view(a.constData(), std::size_t(a.size())),
                                std::string_view(b.constData(), std::size_t(b.size())));
            const int full = french::compare(QString::fromLatin1(a), QString::fromLatin1(b));
            // The failure message percent-encodes both texts so that control bytes print readably.
            QVERIFY2(sign(fast) == sign(full),
                     (a.toPercentEncoding() + " / " + b.toPercentEncoding()).constData());
        }
    }

    // Accented letters are ordered on their base letters without the collator: the answers and
    // the ranks must still be the collator's, for letters spelled with two (æ, œ, ß), letters
    // of their own (þ) and letters outside the covered range.
    void accentedFastPathAgreesWithCollator() {
        std::mt19937 random(11);
        // Accented and plain letters, in both cases, with blank, apostrophe, hyphen and a digit.
        const QString covered = QStringLiteral(
            "aAeEiocCnNsStz '-1ÉéÈèÊêËëÀàÂâÄäÇçÎîÏïÔôÖöÙùÛûÜüŸÿÑñŒœÆæßØøÐðŁłĐđıÅåŠšŽžǍǎ");
        auto textOf = [&](const QString& alphabet) {
            QString t;
            const int size = int(random() % 5);
            for (int i = 0; i < size; ++i)
                t += alphabet.at(qsizetype(random() % unsigned(alphabet.size())));
            return t;
        };
        QStringList texts;
        for (int i = 0; i < 300; ++i)
            texts << textOf(covered);
        // Three rounds: the empty outsider adds nothing, so the first round ranks only covered
        // texts; the other two add the outsider alone and followed by a covered text.
        for (const QString& outsider : {QString(), QStringLiteral("þorn"), QStringLiteral("€")}) {
            QStringList ranked = texts;
            if (!outsider.isEmpty())
                ranked << outsider << outsider + textOf(covered);
            // The ranks are computed once over the whole list per round, and then every pair must
            // agree in sign between the byte compare, the QString compare and the difference of
            // ranks.
            const std::vector<std::uint32_t> ranks = ranksOf(ranked);
            for (qsizetype i = 0; i < ranked.size(); ++i) {
                for (qsizetype j = i + 1; j < ranked.size(); ++j) {
                    const int full = sign(french::compare(ranked[i], ranked[j]));
                    QVERIFY2(sign(compareUtf8(ranked[i], ranked[j])) == full &&
                                 sign(int(ranks[std::size_t(i)]) - int(ranks[std::size_t(j)])) ==
                                     full,
                             qPrintable(ranked[i] + " / " + ranked[j]));
                }
            }
        }
    }

    // A large set is ranked in the order, and one text the fast path does not cover, the last,
    // sends all to the collator.
    void largeSetsRankedInTheOrder() {
        // 70000 texts of up to 6 characters with seed 5: enough repeats to give many ties and many
        // distinct ranks.
        QStringList texts = randomTexts(5, QStringLiteral("aeEéÉèlmnoôrstu -'"), 70000, 6);
        // The same list is ranked twice, differing only in its last text: "zz" stays in the list's
        // kind of characters, "þorn" does not.
        for (const QString& last : {QStringLiteral("zz"), QStringLiteral("þorn")}) {
            texts.last() = last;
            const std::vector<std::uint32_t> ranks = ranksOf(texts);
            // Indexes are sorted by rank; each neighbouring pair must then compare 0 when the
            // ranks are equal and -1 otherwise, which checks the whole order link by link.
            std::vector<int> order(texts.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(),
                      [&](int x, int y) { return ranks[std::size_t(x)] < ranks[std::size_t(y)]; });
            for (std::size_t i = 1; i < order.size(); ++i) {
                const QString& a = texts[order[i - 1]];
                const QString& b = texts[order[i]];
                const int expected =
                    ranks[std::size_t(order[i - 1])] == ranks[std::size_t(order[i])] ? 0 : -1;
                QVERIFY2(sign(french::compare(a, b)) == expected, qPrintable(a + " / " + b));
            }
        }
    }

    void ranksFollowTheOrder() {
        // Eight texts with one pair equal under case-folding and an empty text that must get the
        // lowest rank.
        const QStringList texts{"Zoé", "abel", "ÉMILE", "émile", "emma", "Emile", "", "d'Arcy"};
        std::uint32_t count = 0;
        const std::vector<std::uint32_t> ranks = ranksOf(texts, &count);
        QCOMPARE(count, 7u); // "ÉMILE" and "émile" share a rank
        // Every ordered pair, including a text with itself, must give the same sign for the rank
        // difference as the QString compare.
        for (std::size_t i = 0; i < ranks.size(); ++i)
            for (std::size_t j = 0; j < ranks.size(); ++j)
                QCOMPARE(sign(int(ranks[i]) - int(ranks[j])),
                         sign(french::compare(texts[int(i)], texts[int(j)])));
    }

    // Each row stores names in one order and gives the order ORDER BY Noms must return.
    void sortedByTheEngine_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("accents and case")
            << QStringList{"Zoé", "emma", "Émile", "abel", "Émilie", "Bernard"}
            << QStringList{"abel", "Bernard", "Émile", "Émilie", "emma", "Zoé"};
        QTest::newRow("é beside e")
            << QStringList{"Ebert", "Ezra", "Éric", "Erwan", "Eric", "Fabre"}
            << QStringList{"Ebert", "Eric", "Éric", "Erwan", "Ezra", "Fabre"};
        // The three spellings are equal under compare, so the expected order is the stored one;
        // this holds only if the engine keeps ties in the order they were stored.
        QTest::newRow("same name, other case, in stored order")
            << QStringList{"martin", "MARTIN", "Martin"}
            << QStringList{"martin", "MARTIN", "Martin"};
    }

    void sortedByTheEngine() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, sorted);
        store(stored);
        QCOMPARE(read(db_->openDynaset(QStringLiteral("SELECT * FROM Agenda ORDER BY Noms ASC"))),
                 sorted);
        // Equality in the same order: a search for one of them finds each spelling.
        for (const QString& name : sorted) {
            // Searching for the upper-cased name means a match shows that = uses the same
            // case-blind equality, for example "émile" found by "ÉMILE".
            Recordset found = db_->openSnapshot(
                QStringLiteral("SELECT Noms FROM Agenda WHERE Noms = ?"), {name.toUpper()});
            // At least one record, since in the last row all three spellings of martin are equal
            // and each of them matches.
            QVERIFY(found.recordCount() >= 1);
            // Only the first record found is checked against the searched name.
            QCOMPARE(french::compare(found.field(0).toString(), name), 0);
        }
    }

    // Rows of pattern, text and whether the whole text matches: * is any run of characters and ?
    // exactly one, while %, _ and brackets are plain characters.
    void patterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("star alone, empty") << "*"
                                           << "" << true;
        QTest::newRow("star alone") << "*"
                                    << "Dupont" << true;
        QTest::newRow("beginning") << "dup*"
                                   << "Dupont" << true;
        QTest::newRow("middle") << "*PON*"
                                << "Dupont" << true;
        QTest::newRow("end") << "*nt"
                             << "Dupont" << true;
        QTest::newRow("whole, other case") << "DUPONT"
                                           << "dupont" << true;
        // There is no implicit trailing star: the pattern must cover the whole text.
        QTest::newRow("part without star") << "Dup"
                                           << "Dupont" << false;
        QTest::newRow("one character") << "D?pont"
                                       << "Dupont" << true;
        QTest::newRow("one character, not none") << "D?pont"
                                                 << "Dpont" << false;
        // ? takes one character even when it is two bytes in UTF-8, as é is.
        QTest::newRow("one accented character") << "caf?"
                                                << "café" << true;
        QTest::newRow("percent typed") << "100%"
                                       << "100%" << true;
        QTest::newRow("percent is no wildcard") << "100%"
                                                << "1000" << false;
        QTest::newRow("underscore typed") << "a_b"
                                          << "a_b" << true;
        QTest::newRow("underscore is no wildcard") << "a_b"
                                                   << "axb" << false;
        QTest::newRow("apostrophe") << "d'arcy"
                                    << "D'Arcy" << true;
        QTest::newRow("accent, other case") << "é*"
                                            << "Émile" << true;
        // Case is folded but the accent is kept, so e does not match É.
        QTest::newRow("accent counts") << "e*"
                                       << "Émile" << false;
        QTest::newRow("empty pattern, empty text") << ""
                                                   << "" << true;
        // An empty pattern matches only the empty text.
        QTest::newRow("empty pattern") << ""
                                       << "a" << false;
        QTest::newRow("stars around nothing") << "**"
                                              << "x" << true;
        // The second star must skip past "yab" and "zab" until "abc" ends the text, so a star has
        // to give back characters it took.
        QTest::newRow("backtracking") << "*ab*abc"
                                      << "xabyabzabc" << true;
        QTest::newRow("brackets are text") << "[a]*"
                                           << "abc" << false;
    }

    // Both the pattern and the text are handed to Pattern as UTF-8 byte views.
    void patterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QByteArray p = pattern.toUtf8();
        const QByteArray t = text.toUtf8();
        QCOMPARE(french::Pattern(std::string_view(p.constData(), std::size_t(p.size())))
                     .matches(std::string_view(t.constData(), std::size_t(t.size()))),
                 matches);
    }

    // A pattern of ASCII characters reads most texts without the full folding; each answer is
    // checked against the definition: both sides composed (NFC) and case-folded, then matched.
    void asciiPatternsAsFullyFolded_data() {
        // The texts are kept as raw bytes, so rows can carry UTF-8 that is not valid.
        QTest::addColumn<QByteArray>("utf8");
        // Texts mixing accents and case, some with combining marks or code points written as
        // escapes, plus an apostrophe, an empty text and two-letter spellings.
        const QStringList texts{"Martin Zoé",
                                "ÉMILE LÉGARÉ",
                                "Hélène Abélard",
                                "Gaëlle Bœuf",
                                "MÜLLER anaïs",
                                "E\u0301mile",
                                "Ma\u0308rchal",
                                "Straße",
                                "STRASSE",
                                "\u017Fara",
                                "\u212Aar",
                                "\u01C5ardin",
                                "\u0130rma",
                                "\u0149ar",
                                "\uFB00ar",
                                "d'Arcy",
                                "",
                                "Æsa Øar"};
        // Each row is named after its own text.
        for (const QString& text : texts)
            QTest::newRow(qPrintable(text)) << text.toUtf8();
        // Read as the full folding reads them: each bad sequence one replacement character.
        QTest::newRow("three-byte lead cut short") << QByteArray("m\xe1\xbf"
                                                                 "ar");
        QTest::newRow("lead byte at the end") << QByteArray("mar\xc3");
        QTest::newRow("lone continuation") << QByteArray("\xa9mar");
    }

    void asciiPatternsAsFullyFolded() {
        QFETCH(QByteArray, utf8);
        // The reference: decode the UTF-8 with QString, compose to NFC and case-fold; every
        // pattern below must give the same answer on these bytes as the regular expression gives
        // on this text.
        const QString foldedText =
            QString::fromUtf8(utf8).normalized(QString::NormalizationForm_C).toCaseFolded();
        // All the patterns are plain ASCII, so every check goes through Pattern's ASCII handling.
        for (const char* pattern : {"*ar*", "ar*", "*e", "?mile", "*?ar*", "stra*", "*ss*", "s*",
                                    "k*", "i*", "*n*", "e*", "ma?rchal", "??", "*"}) {
            QString expression;
            // Translates the pattern into a regular expression: * becomes .*, ? becomes ., and any
            // other character is escaped so it matches only itself.
            for (QChar ch : QString::fromLatin1(pattern))
                expression += ch == u'*'   ? QStringLiteral(".*")
                              : ch == u'?' ? QStringLiteral(".")
                                           : QRegularExpression::escape(ch);
            // anchoredPattern forces a whole-text match, as Pattern does, and DotMatchesEverything
            // lets . match any character, line breaks included.
            const QRegularExpression whole(QRegularExpression::anchoredPattern(expression),
                                           QRegularExpression::DotMatchesEverythingOption);
            QCOMPARE(french::Pattern(pattern).matches(
                         std::string_view(utf8.constData(), std::size_t(utf8.size()))),
                     whole.match(foldedText).hasMatch());
        }
    }

    // Each row gives a LIKE pattern and the names expected back, listed in the order they are
    // stored.
    void likeThroughTheEngine_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("apostrophe typed") << "d'*" << QStringList{"d'Arcy"};
        QTest::newRow("percent typed") << "100%*" << QStringList{"100% Bio"};
        QTest::newRow("underscore typed") << "*_*" << QStringList{"Le_Goff"};
        // Quote, bracket and SQL text inside the pattern, passed as a parameter: it matches no
        // name, and the table is still there afterwards.
        QTest::newRow("quote and bracket typed") << "*'); DROP TABLE Agenda; --*" << QStringList{};
        QTest::newRow("accent, other case") << "ÉM*" << QStringList{"émile"};
        QTest::newRow("every record")
            << "*" << QStringList{"d'Arcy", "100% Bio", "Le_Goff", "émile", "LeXGoff", "Emile"};
    }

    void likeThroughTheEngine() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, found);
        // The same six names are stored for every row, into the fresh database init opened.
        store({"d'Arcy", "100% Bio", "Le_Goff", "émile", "LeXGoff", "Emile"});
        // The pattern is bound as the ? parameter, not written into the SQL text.
        QCOMPARE(read(db_->openDynaset(QStringLiteral("SELECT * FROM Agenda WHERE Noms LIKE ?"),
                                       {pattern})),
                 found);
        // Six records remain, so the LIKE query changed nothing in the table.
        QCOMPARE(db_->openTable(QStringLiteral("Agenda")).recordCount(), 6);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TextTest)
#include "tst_frenchtext.moc"
