/*
 * Tests parseReportTemplate and layOutDetail. parseReportTemplate reads a line-based template into
 * a ReportTemplate that holds a table name, header and footer lines, and a detail line split into
 * text pieces and field pieces. layOutDetail fills that detail with one value per field. The parse
 * tests check which keywords and orders are accepted, and check that a refusal returns no template
 * and an error that starts with the line at fault. The layout tests parse a minimal template, then
 * compare the line built from QStrings or, through the overload that writes into a QByteArray,
 * from byte views.
 */
#include "common/ReportTemplate.h"

#include <QTest>

using common::layOutDetail;
using common::parseReportTemplate;
using common::ReportTemplate;

class TestReportTemplate : public QObject {
    Q_OBJECT
private slots:
    void readsSections();
    void keepsTextAfterBar();
    void refusesMalformed_data();
    void refusesMalformed();
    void laysOutColumns_data();
    void laysOutColumns();
    void laysOutStoredBytes();
};

void TestReportTemplate::readsSections() {
    // Comment and blank lines are skipped, CR LF and LF endings are both read, keywords match in
    // any case, and blanks around the table name are trimmed. The footer's {pas un champ} stays
    // plain text, since only the detail line is split into fields.
    const QString text = QStringLiteral("# a comment\r\n"
                                        "\r\n"
                                        "TABLE | Comm\r\n"
                                        "header|Titre\r\n"
                                        "Header|\r\n"
                                        "detail|{Idx:>4} {Noms:5}|{num}\r\n"
                                        "footer|Fin\n"
                                        "footer|{pas un champ}\n");
    QString error;
    const auto tpl = parseReportTemplate(text, error);
    QVERIFY2(tpl, qPrintable(error));
    QCOMPARE(tpl->table, QStringLiteral("Comm"));
    QCOMPARE(tpl->header, (QStringList{QStringLiteral("Titre"), QString()}));
    QCOMPARE(tpl->footer, (QStringList{QStringLiteral("Fin"), QStringLiteral("{pas un champ}")}));
    // fields() lists the detail's field names in the order they appear, keeping each name's case
    // as written.
    QCOMPARE(tpl->fields(),
             (QStringList{QStringLiteral("Idx"), QStringLiteral("Noms"), QStringLiteral("num")}));
    // The detail splits into five pieces: Idx, right-aligned because of >, with width 4; the text
    // " "; Noms, left-aligned with width 5; the text "|"; and num with width 0, which means no
    // width was given. Only the first bar on a line separates the keyword from the content.
    QCOMPARE(tpl->detail.size(), 5);
    QCOMPARE(tpl->detail.at(0).width, 4);
    QVERIFY(tpl->detail.at(0).alignRight);
    QCOMPARE(tpl->detail.at(1).text, QStringLiteral(" "));
    QCOMPARE(tpl->detail.at(2).width, 5);
    QVERIFY(!tpl->detail.at(2).alignRight);
    QCOMPARE(tpl->detail.at(3).text, QStringLiteral("|"));
    QCOMPARE(tpl->detail.at(4).width, 0);
}

void TestReportTemplate::keepsTextAfterBar() {
    QString error;
    const auto tpl = parseReportTemplate(
        QStringLiteral("table|Agenda\nheader|  deux blancs | et une barre  \ndetail|{Num}\n"),
        error);
    QVERIFY2(tpl, qPrintable(error));
    // Everything after the first bar is kept exactly, including the outer blanks and any further
    // bar.
    QCOMPARE(tpl->header, QStringList{QStringLiteral("  deux blancs | et une barre  ")});
}

void TestReportTemplate::refusesMalformed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    // The line column is the prefix the error must begin with. It is empty for faults of the whole
    // file, such as a missing table or detail, and otherwise names the template line at fault.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no table") << "detail|{Num}\n"
                              << "";
    QTest::newRow("no detail") << "table|Comm\nheader|x\n"
                               << "";
    QTest::newRow("no bar") << "table|Comm\nheader x\ndetail|{Num}\n"
                            << "ligne 2";
    QTest::newRow("unknown keyword") << "table|Comm\nentete|x\ndetail|{Num}\n"
                                     << "ligne 2";
    QTest::newRow("two tables") << "table|Comm\ntable|Agenda\ndetail|{Num}\n"
                                << "ligne 2";
    QTest::newRow("bad table name") << "table|Comm; DROP\ndetail|{Num}\n"
                                    << "ligne 1";
    // The order is fixed: one table, headers before the single detail, footers after it.
    QTest::newRow("two details") << "table|Comm\ndetail|{Num}\ndetail|{Noms}\n"
                                 << "ligne 3";
    QTest::newRow("header after detail") << "table|Comm\ndetail|{Num}\nheader|x\n"
                                         << "ligne 3";
    QTest::newRow("footer before detail") << "table|Comm\nfooter|x\ndetail|{Num}\n"
                                          << "ligne 2";
    QTest::newRow("unclosed field") << "table|Comm\ndetail|{Num:14\n"
                                    << "ligne 2";
    QTest::newRow("lone closing brace") << "table|Comm\ndetail|Num}\n"
                                        << "ligne 2";
    QTest::newRow("empty field") << "table|Comm\ndetail|{}\n"
                                 << "ligne 2";
    QTest::newRow("field with a quote") << "table|Comm\ndetail|{Nu\"m}\n"
                                        << "ligne 2";
    QTest::newRow("field with a dot") << "table|Comm\ndetail|{Comm.Num}\n"
                                      << "ligne 2";
    // A width must be plain decimal digits after the colon, and the value 0 is refused. An empty
    // width, 501, a sign or a blank are also refused, and > is the only alignment mark the
    // accepted rows show.
    QTest::newRow("no width") << "table|Comm\ndetail|{Num:}\n"
                              << "ligne 2";
    QTest::newRow("zero width") << "table|Comm\ndetail|{Num:0}\n"
                                << "ligne 2";
    QTest::newRow("width too large") << "table|Comm\ndetail|{Num:501}\n"
                                     << "ligne 2";
    QTest::newRow("signed width") << "table|Comm\ndetail|{Num:+5}\n"
                                  << "ligne 2";
    QTest::newRow("width with a blank") << "table|Comm\ndetail|{Num: 5}\n"
                                        << "ligne 2";
    QTest::newRow("unknown alignment") << "table|Comm\ndetail|{Num:^5}\n"
                                       << "ligne 2";
}

void TestReportTemplate::refusesMalformed() {
    QFETCH(QString, text);
    QFETCH(QString, line);
    QString error;
    QVERIFY(!parseReportTemplate(text, error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.startsWith(line), qPrintable(error));
}

void TestReportTemplate::laysOutColumns_data() {
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("line");
    // Values are padded with blanks to the width, on the right by default or on the left with >. A
    // value that is longer than the width is printed whole, so its column gets wider.
    QTest::newRow("left and right") << "[{A:5}|{B:>4}]" << QStringList{"ab", "7"} << "[ab   |   7]";
    QTest::newRow("null prints as blanks") << "[{A:3}|{B:>2}]" << QStringList{"", ""} << "[   |  ]";
    QTest::newRow("longer value widens")
        << "[{A:3}|{B:>2}]" << QStringList{"abcdef", "12345"} << "[abcdef|12345]";
    QTest::newRow("no width") << "<{A}>" << QStringList{"libre"} << "<libre>";
    // Each accented letter counts as one unit of width, so the five letters of Émilé get one blank
    // of padding to reach 6.
    QTest::newRow("accents count once") << "[{A:6}]" << QStringList{"Émilé"} << "[Émilé ]";
    // CR, LF and tab each turn into a blank, so a\r\nb\tc becomes a  b c. That is six units, which
    // fills width 6 exactly.
    QTest::newRow("line breaks become blanks")
        << "[{A:6}]" << QStringList{"a\r\nb\tc"} << "[a  b c]";
    QTest::newRow("same field twice") << "{A:2}{A:>3}" << QStringList{"x", "x"} << "x   x";
    QTest::newRow("other breaks become blanks")
        << "[{A:>5}]" << QStringList{QStringLiteral("a\u0085b\u2028c")} << "[a b c]";
    // U+1F600 takes two UTF-16 units, so width 4 adds two blanks; with é in front it takes three
    // units and gets one leading blank.
    QTest::newRow("beyond U+FFFF counts twice, as in a QString")
        << "[{A:4}|{B:>4}]"
        << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("é\U0001F600")}
        << QStringLiteral("[\U0001F600  | é\U0001F600]");
}

void TestReportTemplate::laysOutColumns() {
    QFETCH(QString, detail);
    QFETCH(QStringList, values);
    QString error;
    // Values match the fields in order, so a field that appears twice needs two values.
    const auto tpl = parseReportTemplate("table|T\ndetail|" + detail, error);
    QVERIFY2(tpl, qPrintable(error));
    QTEST(layOutDetail(tpl->detail, values), "line");
}

// The report writes its lines in UTF-8 from the stored bytes; bytes that are not UTF-8 read as
// QString reads them.
void TestReportTemplate::laysOutStoredBytes() {
    QString error;
    const auto tpl = parseReportTemplate("table|T\ndetail|[{A:4}|{B:>3}] fin\n", error);
    QVERIFY2(tpl, qPrintable(error));
    // The array starts with other text, and the comparison shows that layOutDetail replaces this
    // content.
    QByteArray line = "old text";
    // The explicit length keeps the 0xFF byte. It is not valid UTF-8 and comes out as U+FFFD,
    // which counts as one unit, so a, U+FFFD and two blanks fill width 4.
    const QByteArray invalid("a\xff", 2);
    common::layOutDetail(tpl->detail, {QByteArrayView(invalid), QByteArrayView("\xc3\xa9")}, line);
    QCOMPARE(line, QStringLiteral("[a\uFFFD  |  é] fin").toUtf8());
}

QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
