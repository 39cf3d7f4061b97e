/*
 * Data-driven Qt tests pin down two report parsers. parseSelectionFormula accepts only an empty
 * formula or a single {Table.Field} in 'start' to 'end' range. parseSortField accepts only an
 * ascending +{Table.Field}. Each _data method fills a table of rows, and QtTest runs the matching
 * test once per row, reading the columns by name through QFETCH and QTEST. An accepted formula
 * must give back its table, field and bounds with doubled apostrophes undone. A refused one must
 * report ok false, no range, and an error that quotes the formula.
 */
#include "common/ReportFormula.h"

#include <QTest>

using common::parseSelectionFormula;
using common::parseSortField;

class TestReportFormula : public QObject {
    Q_OBJECT
private slots:
    void readsRange_data();
    void readsRange();
    void emptyFormulaSelectsAll_data();
    void emptyFormulaSelectsAll();
    void refusesOtherFormulas_data();
    void refusesOtherFormulas();
    void sortFields_data();
    void sortFields();
};

void TestReportFormula::readsRange_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // Bounds come back exactly as written, so characters such as * are kept as they are and are
    // not treated as wildcards.
    QTest::newRow("as built") << "{Comm.Noms} in 'A*' to 'Zz*Z*'"
                              << "Comm"
                              << "Noms"
                              << "A*"
                              << "Zz*Z*";
    // Inside a literal, two apostrophes stand for one: 'L''''x' holds four apostrophes after the
    // L, which pair into two and give L''x.
    QTest::newRow("doubled apostrophes") << "{Comm.Noms} in 'O''Brien' to 'L''''x'"
                                         << "Comm"
                                         << "Noms"
                                         << "O'Brien"
                                         << "L''x";
    // '''' is an opening quote, one doubled apostrophe and a closing quote, so the start is a
    // single apostrophe; '' is an empty end bound, which is still accepted.
    QTest::newRow("apostrophe alone") << "{Comm.Noms} in '''' to ''"
                                      << "Comm"
                                      << "Noms"
                                      << "'"
                                      << "";
    // Keywords match in any letter case and need no blanks where a brace or quote already
    // separates them, unlike the inx row among the refused formulas.
    QTest::newRow("keywords any case, no blanks") << "{Comm.Num}IN'01'To'02'"
                                                  << "Comm"
                                                  << "Num"
                                                  << "01"
                                                  << "02";
    // Blanks between tokens and around the dot are dropped, but blanks inside the quotes belong to
    // the bound.
    QTest::newRow("blanks everywhere")
        << "  {  Comm . dates }   in   ' 01/01/00 '  to  '31/12/00Z*'  "
        << "Comm"
        << "dates"
        << " 01/01/00 "
        << "31/12/00Z*";
    // A literal runs until an apostrophe that is not doubled, so 'x'' to ''y' is one literal
    // holding x' to 'y, and the words to and in inside quotes never act as keywords.
    QTest::newRow("keywords inside a literal") << "{Comm.Noms} in 'x'' to ''y' to ' in '"
                                               << "Comm"
                                               << "Noms"
                                               << "x' to 'y"
                                               << " in ";
    // Text shaped like SQL comes back as the plain literal value, with only its doubled
    // apostrophes undone.
    QTest::newRow("injection stays text")
        << "{Comm.Noms} in 'a'' OR 1=1 --' to 'z''); DROP TABLE Comm; --'"
        << "Comm"
        << "Noms"
        << "a' OR 1=1 --"
        << "z'); DROP TABLE Comm; --";
}

void TestReportFormula::readsRange() {
    QFETCH(QString, formula);
    const auto parsed = parseSelectionFormula(formula);
    QVERIFY2(parsed.ok, qPrintable(parsed.error));
    QVERIFY(parsed.range.has_value());
    QTEST(parsed.range->ref.table, "table");
    QTEST(parsed.range->ref.field, "field");
    QTEST(parsed.range->start, "start");
    QTEST(parsed.range->end, "end");
}

void TestReportFormula::emptyFormulaSelectsAll_data() {
    QTest::addColumn<QString>("formula");
    // A null QString and a string of only blanks and a tab both count as no formula: ok with no
    // range at all.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << " \t ";
}

void TestReportFormula::emptyFormulaSelectsAll() {
    QFETCH(QString, formula);
    const auto parsed = parseSelectionFormula(formula);
    QVERIFY(parsed.ok);
    QVERIFY(!parsed.range.has_value());
}

void TestReportFormula::refusesOtherFormulas_data() {
    QTest::addColumn<QString>("formula");
    // Each row breaks one rule of the only accepted shape: another operator, a field without a
    // table, missing braces, double quotes, an open literal, a keyword joined to a letter, a
    // missing to, or any text after the end bound.
    QTest::newRow("equality") << "{Comm.Noms} = 'A'";
    QTest::newRow("no table") << "{Noms} in 'A' to 'B'";
    QTest::newRow("no braces") << "Comm.Noms in 'A' to 'B'";
    QTest::newRow("unclosed brace") << "{Comm.Noms in 'A' to 'B'";
    QTest::newRow("double quotes") << "{Comm.Noms} in \"A\" to \"B\"";
    QTest::newRow("unterminated literal") << "{Comm.Noms} in 'A' to 'B";
    // The final '' reads as an escaped apostrophe, so the end literal never closes.
    QTest::newRow("escaped end only") << "{Comm.Noms} in 'A' to 'B''";
    QTest::newRow("keyword glued to a name") << "{Comm.Noms} inx 'A' to 'B'";
    QTest::newRow("missing to") << "{Comm.Noms} in 'A' 'B'";
    QTest::newRow("trailing text") << "{Comm.Noms} in 'A' to 'B' or 1=1";
    QTest::newRow("second test") << "{Comm.Noms} in 'A' to 'B' and {Comm.Num} in '1' to '2'";
    QTest::newRow("sql") << "1=1; DROP TABLE Comm";
    QTest::newRow("field name with a quote") << "{Comm.No\"ms} in 'A' to 'B'";
}

void TestReportFormula::refusesOtherFormulas() {
    QFETCH(QString, formula);
    const auto parsed = parseSelectionFormula(formula);
    QVERIFY(!parsed.ok);
    QVERIFY(!parsed.range.has_value());
    // The error must quote the whole formula as given and open with the fixed French prefix.
    QVERIFY(parsed.error.contains(formula));
    QVERIFY(parsed.error.startsWith(QStringLiteral("La formule de sélection")));
}

void TestReportFormula::sortFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    // Only an ascending sort on a table-qualified field is accepted; no sign, a minus sign, a bare
    // field or trailing text all give no value.
    QTest::newRow("plain") << "+{Comm.Num}" << true << "Comm"
                           << "Num";
    QTest::newRow("small letter") << "+{Comm.dates}" << true << "Comm"
                                  << "dates";
    QTest::newRow("blanks") << " + { Agenda.Noms } " << true << "Agenda"
                            << "Noms";
    QTest::newRow("no sign") << "{Comm.Num}" << false << ""
                             << "";
    QTest::newRow("descending") << "-{Comm.Num}" << false << ""
                                << "";
    QTest::newRow("no table") << "+{Num}" << false << ""
                              << "";
    QTest::newRow("trailing text") << "+{Comm.Num} DESC" << false << ""
                                   << "";
}

void TestReportFormula::sortFields() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto ref = parseSortField(text);
    // Refused rows have empty table and field columns that are never read, because the field
    // comparisons run only when ok is true.
    QCOMPARE(ref.has_value(), ok);
    if (ok) {
        QTEST(ref->table, "table");
        QTEST(ref->field, "field");
    }
}

QTEST_GUILESS_MAIN(TestReportFormula)
#include "tst_reportformula.moc"
