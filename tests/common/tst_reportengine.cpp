/*
 * Runs the report engine end to end over real SQLite files in a fresh temporary folder. Each test
 * stores calls or directory entries with plain SQLite, sets up a ReportEngine with a template,
 * sort fields, an optional selection formula and an output path, runs it, and checks the written
 * file. The init slot makes a new folder with an empty call log and directory before every test.
 * The private helpers add rows, write a throwaway template to Essai.rpt, configure the engine and
 * split the output into lines. The data-driven tests cover French sort order, inclusive text
 * ranges, the shipped templates, the failures listed in reportsFailures_data and a disk that
 * fills.
 */
#include "common/ReportEngine.h"
#include "common/ReportTemplate.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using common::ReportEngine;

namespace {

// One call as stored; a null QVariant leaves the field without a value.
struct Call {
    // Left null, the table gives the row its Idx; the first test reads these back as 1 and 2 in
    // insert order.
    QVariant idx;
    QVariant num;
    QVariant noms;
    QVariant dates;
    QVariant heures;
    QVariant durees;
    QVariant tarifs;
};

// Builds a call with the given name and number and a fixed date, time, duration and rate, so rows
// differ only where a test sets them.
Call call(const QString& noms, const QString& num = QStringLiteral("01 02 03 04 05")) {
    // The empty first member leaves Idx null.
    return Call{{},
                num,
                noms,
                QStringLiteral("03/01/00"),
                QStringLiteral("14:05:09"),
                QStringLiteral("00:01:02"),
                QStringLiteral("Plein")};
}

// Runs one statement with bound values on a connection of its own.
void exec(const QString& path, const char* sql, const QVariantList& values = {}) {
    sqlite3* db = nullptr;
    QCOMPARE(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        // SQLite numbers its parameters from 1, hence i + 1; a null QVariant binds SQL NULL so a
        // field can be left without a value.
        if (v.isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Int) {
            // Only values typed Int bind as integers, such as the Idx values and the row count in
            // fullDiskIsReported; every other value goes in as text.
            sqlite3_bind_int(stmt, i + 1, v.toInt());
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 goes out
            // of scope at the end of this branch.
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    // The result is kept and compared only after finalize and close, so the handles are released
    // whether or not the statement succeeded.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_DONE);
}

// Counts the rows of Comm through a separate read-only connection, or returns -1 when opening,
// preparing or stepping fails; tests use it to show that a report left the call log untouched.
int countCalls(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Comm", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int(stmt, 0);
    // sqlite3_finalize and sqlite3_close both accept null, so cleanup is the same on every path.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// Path of a template in the source tree's data/Etat folder; the build must define the macro as a
// string literal for the concatenation to compile.
QString shippedTemplate(const QString& name) {
    return QStringLiteral(CALVORA_SOURCE_DIR "/data/Etat/") + name;
}

} // namespace

// Each slot is one Qt test function; a _data slot fills the rows that the slot of the same name
// then runs once each.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test before every test function, so no test sees another's rows or output.
    void init();

    void writesLayoutAsUtf8WithCrLf();
    void sortsInFrenchOrder_data();
    void sortsInFrenchOrder();
    void sortsIndexAsNumber();
    void sortsDirectoryByNameThenNumber();
    void selectsInclusiveFrenchRange_data();
    void selectsInclusiveFrenchRange();
    void formulaLiteralIsOnlyText();
    void nullFieldsPrintAsBlanks();
    void shippedTemplatesParse_data();
    void shippedTemplatesParse();
    void shippedCallTemplatesWriteEightOtherLines_data();
    void shippedCallTemplatesWriteEightOtherLines();
    void shippedDirectoryTemplate();
    void reportsFailures_data();
    void reportsFailures();
    void failureThenSuccessClearsError();
    void fullDiskIsReported_data();
    void fullDiskIsReported();

private:
    void addCalls(const QList<Call>& calls);
    QString writeTemplate(const QByteArray& text);
    void configure(ReportEngine& engine, const QString& templatePath, const QStringList& sorts);
    QStringList outputLines();

    // Replacing this in init destroys the previous QTemporaryDir, which removes its folder and all
    // files in it.
    std::unique_ptr<QTemporaryDir> dir_;
    QString callLog_;
    QString directory_;
    // The report's output path, shared by configure, outputLines and the failure tests.
    QString output_;
};

void TestReportEngine::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    callLog_ = dir_->filePath(storage::CallLogFile);
    directory_ = dir_->filePath(storage::DirectoryFile);
    output_ = dir_->filePath(QStringLiteral("Sortie.txt"));
    storage::createCallLog(callLog_);
    storage::createDirectory(directory_);
}

// Inserts each call on its own connection and names all seven columns, so a null idx lets the
// table assign one.
void TestReportEngine::addCalls(const QList<Call>& calls) {
    for (const Call& c : calls) {
        exec(callLog_,
             "INSERT INTO Comm (Idx, Num, Noms, Dates, Heures, Durees, Tarifs) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             {c.idx, c.num, c.noms, c.dates, c.heures, c.durees, c.tarifs});
    }
}

QString TestReportEngine::writeTemplate(const QByteArray& text) {
    // Every call writes the same Essai.rpt, so a later call replaces the earlier text; an empty
    // path comes back if the file cannot be opened, and the file closes when it leaves scope,
    // before the engine reads it.
    const QString path = dir_->filePath(QStringLiteral("Essai.rpt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    return path;
}

void TestReportEngine::configure(ReportEngine& engine, const QString& templatePath,
                                 const QStringList& sorts) {
    // Sort fields go in at positions 0, 1 and so on in list order; data file 0 is the call log,
    // and tests that read the directory set data file 0 again afterwards.
    for (int i = 0; i < sorts.size(); ++i)
        engine.setSortField(i, sorts.at(i));
    engine.setDataFile(0, callLog_);
    engine.setReportFileName(templatePath);
    engine.setPrintFileName(output_);
    engine.setDestination(2);
    engine.setPrintFileType(2);
}

// The output's lines; fails the test when a line does not end with CR LF.
QStringList TestReportEngine::outputLines() {
    QFile file(output_);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no output>")};
    // The decoder reports invalid bytes through hasError, so a file that is not UTF-8 comes back
    // as one marker line that no expected list matches.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    if (decode.hasError())
        return {QStringLiteral("<not UTF-8>")};
    // An empty file gives no lines, as an empty selection should.
    if (text.isEmpty())
        return {};
    if (!text.endsWith(QStringLiteral("\r\n")))
        return {QStringLiteral("<no CR LF at the end>")};
    // The last CR LF is cut before splitting, so "a\r\nb\r\n" gives {"a", "b"} with no trailing
    // empty line.
    QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    // A CR or LF still inside a line means a line end that was not CR LF.
    for (const QString& line : std::as_const(lines))
        if (line.contains(u'\r') || line.contains(u'\n'))
            return {QStringLiteral("<stray line end>")};
    return lines;
}

// Traces the field formats: {Idx:>3} right-aligns 1 to "  1", and {Noms:6} pads "Zoé" with three
// spaces to six characters; the header and footer lines frame the rows as written.
void TestReportEngine::writesLayoutAsUtf8WithCrLf() {
    addCalls({call(QStringLiteral("Émile")), call(QStringLiteral("Zoé"))});
    ReportEngine engine;
    configure(engine,
              writeTemplate("table|Comm\nheader|Titre\ndetail|{Idx:>3} {Noms:6}|\nfooter|Fin\n"),
              {QStringLiteral("+{Comm.Idx}")});
    // run returns the error number, 0 on success, and the last error number and message must be
    // cleared as well.
    QCOMPARE(engine.run(), 0);
    QCOMPARE(engine.lastErrorNumber(), 0);
    QVERIFY(engine.lastErrorMessage().isEmpty());

    QFile file(output_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared as bytes, so both the UTF-8 encoding of É and é and the CR LF ends are checked.
    QCOMPARE(file.readAll(),
             QStringLiteral("Titre\r\n  1 Émile |\r\n  2 Zoé   |\r\nFin\r\n").toUtf8());
}

// Sorting ignores case and accents: Émile falls between Bob and etienne because É compares as e
// and m comes before t. Equal names fall to the second key, which puts alice 3 before alice 4.
void TestReportEngine::sortsInFrenchOrder_data() {
    QTest::addColumn<QStringList>("sorts");
    QTest::addColumn<QStringList>("expected");
    const QStringList byName{"alice 3",   "alice 4",    "Bob 2", "Émile 1",
                             "etienne 9", "Zacharie 5", "zoé 0"};
    QTest::newRow("name then number") << QStringList{"+{Comm.Noms}", "+{Comm.Num}"} << byName;
    // Table and field names in sort fields match in any case.
    QTest::newRow("names in any case") << QStringList{"+{comm.NOMS}", "+{Comm.num}"} << byName;
    // The numbers are one-digit texts, all different, so number order alone decides and the name
    // key never breaks a tie.
    QTest::newRow("number then name") << QStringList{"+{Comm.Num}", "+{Comm.Noms}"}
                                      << QStringList{"zoé 0",   "Émile 1",    "Bob 2",    "alice 3",
                                                     "alice 4", "Zacharie 5", "etienne 9"};
}

void TestReportEngine::sortsInFrenchOrder() {
    QFETCH(QStringList, sorts);
    // Stored out of order, with the two alice rows reversed, so only the sort can produce the
    // expected lists.
    addCalls({call("zoé", "0"), call("Émile", "1"), call("alice", "4"), call("Bob", "2"),
              call("etienne", "9"), call("Zacharie", "5"), call("alice", "3")});
    ReportEngine engine;
    configure(engine, writeTemplate("table|Comm\ndetail|{Noms} {Num}\n"), sorts);
    QCOMPARE(engine.run(), 0);
    QTEST(outputLines(), "expected");
}

void TestReportEngine::sortsIndexAsNumber() {
    // The Idx values are set as Int and stored as integers; compared as text, 10 would come before
    // 2.
    Call ten = call("dix");
    ten.idx = 10;
    Call two = call("deux");
    two.idx = 2;
    Call nine = call("neuf");
    nine.idx = 9;
    addCalls({ten, two, nine});

    // Set out of order, as the number listing does: index 1 before index 0.
    ReportEngine engine;
    // An empty sort list, so configure sets no sort field and the two set below are the only ones.
    configure(engine, writeTemplate("table|Comm\ndetail|{Idx}\n"), {});
    engine.setSortField(1, QStringLiteral("+{Comm.Noms}"));
    engine.setSortField(0, QStringLiteral("+{Comm.Idx}"));
    QCOMPARE(engine.run(), 0);
    // 2, 9, 10 shows Idx compared as numbers.
    QCOMPARE(outputLines(), (QStringList{"2", "9", "10"}));

    engine.setSortField(0, QStringLiteral("+{Comm.Dates}")); // all equal: the name decides
    QCOMPARE(engine.run(), 0);
    // Names sort as deux, dix, neuf, giving Idx 2, 10, 9, so position 0 still comes before
    // position 1 after it is replaced.
    QCOMPARE(outputLines(), (QStringList{"2", "10", "9"}));
}

// The two Émile rows differ only in the case of the first letter, so the number must decide
// between them.
void TestReportEngine::sortsDirectoryByNameThenNumber() {
    const char* insert = "INSERT INTO Agenda (Num, Noms) VALUES (?, ?)";
    exec(directory_, insert, {"02", "Zoé"});
    exec(directory_, insert, {"03", "émile"});
    exec(directory_, insert, {"01", "Émile"});
    exec(directory_, insert, {"04", "Albert"});

    ReportEngine engine;
    configure(engine, writeTemplate("table|Agenda\ndetail|{Noms}/{Num}\n"),
              {"+{Agenda.Noms}", "+{Agenda.Num}"});
    // Replaces the call log set by configure with the directory file.
    engine.setDataFile(0, directory_);
    QCOMPARE(engine.run(), 0);
    const QStringList lines = outputLines();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first(), QStringLiteral("Albert/04"));
    QCOMPARE(lines.last(), QStringLiteral("Zoé/02"));
    // The middle pair is checked as 01 before 03, ignoring the letter case the output prints.
    QCOMPARE((QStringList{lines.at(1), lines.at(2)}.join(u' ').toLower()),
             QStringLiteral("émile/01 émile/03"));
}

// Bounds are inclusive and compared in the same case- and accent-blind order as sorting: 'b' to
// 'f' keeps Bob, Émile and etienne and leaves out alice and O'Brien.
void TestReportEngine::selectsInclusiveFrenchRange_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("expected");
    // An empty formula selects every row.
    QTest::newRow("no formula") << "" << QStringList{"alice",   "Bob",   "Émile",    "etienne",
                                                     "O'Brien", "Obama", "Zacharie", "zoé"};
    QTest::newRow("both ends included")
        << "{Comm.Noms} in 'Bob' to 'etienne'" << QStringList{"Bob", "Émile", "etienne"};
    QTest::newRow("case and accents in French order")
        << "{Comm.Noms} in 'b' to 'f'" << QStringList{"Bob", "Émile", "etienne"};
    QTest::newRow("group report end")
        << "{Comm.Noms} in 'A*' to 'Zz*Z*'"
        << QStringList{"alice", "Bob", "Émile", "etienne", "O'Brien", "Obama", "Zacharie", "zoé"};
    // Two apostrophes inside a quoted bound stand for one, so the bound equals O'Brien exactly.
    QTest::newRow("doubled apostrophe")
        << "{Comm.Noms} in 'O''Brien' to 'O''Brien'" << QStringList{"O'Brien"};
    // Blanks around the braces, the dot and the keywords are accepted, and names and keywords
    // match in any case.
    QTest::newRow("field in any case, blanks and keywords any case")
        << "  { comm . NOMS }  IN 'zo' To 'zz'  " << QStringList{"zoé"};
    // A low bound above the high one selects nothing, and the output is then empty.
    QTest::newRow("empty range") << "{Comm.Noms} in 'y' to 'b'" << QStringList{};
    // The dates are compared as text: '03/01/00' lies between the two bounds.
    QTest::newRow("on the date") << "{Comm.Dates} in '01/01/00' to '31/12/00Z*'"
                                 << QStringList{"alice",   "Bob",   "Émile",    "etienne",
                                                "O'Brien", "Obama", "Zacharie", "zoé"};
}

void TestReportEngine::selectsInclusiveFrenchRange() {
    QFETCH(QString, formula);
    addCalls({call("zoé"), call("Émile"), call("alice"), call("Bob"), call("etienne"),
              call("Zacharie"), call("O'Brien"), call("Obama")});
    ReportEngine engine;
    configure(engine, writeTemplate("table|Comm\ndetail|{Noms}\n"), {"+{Comm.Noms}"});
    engine.setSelectionFormula(formula);
    QCOMPARE(engine.run(), 0);
    QTEST(outputLines(), "expected");
}

void TestReportEngine::formulaLiteralIsOnlyText() {
    addCalls({call("alice"), call("Bob"), call("zoé")});
    ReportEngine engine;
    configure(engine, writeTemplate("table|Comm\ndetail|{Noms}\n"), {"+{Comm.Noms}"});

    // Doubled quotes belong to the literal's text, so the low bound is the whole string starting
    // with a' and only alice lies between it and the high bound.
    engine.setSelectionFormula("{Comm.Noms} in 'a'' OR ''1''=''1' to 'b'' OR 1=1 --'");
    QCOMPARE(engine.run(), 0);
    QCOMPARE(outputLines(), QStringList{"alice"});

    // The low bound is 'z' and the high bound is all the text after 'to', so only zoé falls in the
    // range.
    engine.setSelectionFormula("{Comm.Noms} in 'z' to 'zz''); DROP TABLE Comm; --'");
    QCOMPARE(engine.run(), 0);
    QCOMPARE(outputLines(), QStringList{"zoé"});
    // Three rows still stored shows the table was neither dropped nor changed.
    QCOMPARE(countCalls(callLog_), 3);
}

void TestReportEngine::nullFieldsPrintAsBlanks() {
    // Every field but the name is null, including Idx, which the table fills and the template does
    // not print.
    addCalls({Call{{}, {}, QStringLiteral("seul"), {}, {}, {}, {}}});
    ReportEngine engine;
    configure(engine, writeTemplate("table|Comm\ndetail|[{Num:4}|{Noms}|{Tarifs:>3}]\n"), {});
    QCOMPARE(engine.run(), 0);
    // Null fields print as spaces at their width: four for {Num:4} and three for {Tarifs:>3}.
    QCOMPARE(outputLines(), QStringList{"[    |seul|   ]"});
}

void TestReportEngine::shippedTemplatesParse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    // One row per name in storage::ReportTemplates; only EtatAgenda.rpt is expected to read the
    // Agenda table, all others Comm.
    for (const QString& name : storage::ReportTemplates) {
        QTest::newRow(qPrintable(name))
            << name
            << (name == u"EtatAgenda.rpt" ? QStringLiteral("Agenda") : QStringLiteral("Comm"));
    }
}

void TestReportEngine::shippedTemplatesParse() {
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFile file(shippedTemplate(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString error;
    // The template is parsed alone, without an engine, so a failure here points at the file's
    // text; the error out-parameter carries the reason.
    const auto tpl = common::parseReportTemplate(QString::fromUtf8(file.readAll()), error);
    QVERIFY2(tpl, qPrintable(error));
    QCOMPARE(tpl->table, table);
    if (table == u"Comm") {
        // Call templates hold eight header and footer lines in all and use the seven call fields
        // in this order.
        QCOMPARE(tpl->header.size() + tpl->footer.size(), 8);
        QCOMPARE(tpl->fields(),
                 (QStringList{"Idx", "Num", "Noms", "Dates", "Heures", "Durees", "Tarifs"}));
    } else {
        QCOMPARE(tpl->fields(), (QStringList{"Noms", "Num"}));
    }
}

void TestReportEngine::shippedCallTemplatesWriteEightOtherLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("sorts");
    QTest::addColumn<int>("calls");
    // Each call template runs with the sort its listing uses, over 0, 1 and 5 calls; row names
    // read like "EtatNum.rpt, 5 calls".
    const QList<QPair<QString, QStringList>> templates{
        {"EtatIndex.rpt", {"+{Comm.Idx}"}},
        {"EtatNum.rpt", {"+{Comm.Num}", "+{Comm.Noms}"}},
        {"EtatNom.rpt", {"+{Comm.Noms}", "+{Comm.Num}"}},
        {"EtatDate.rpt", {"+{Comm.dates}", "+{Comm.Num}"}},
        {"EtatHeure.rpt", {"+{Comm.Heures}"}}};
    for (const auto& [name, sorts] : templates) {
        for (int calls : {0, 1, 5})
            QTest::addRow("%s, %d calls", qPrintable(name), calls) << name << sorts << calls;
    }
}

void TestReportEngine::shippedCallTemplatesWriteEightOtherLines() {
    QFETCH(QString, name);
    QFETCH(QStringList, sorts);
    QFETCH(int, calls);
    const QStringList names{"Zoé", "O'Brien", "Émile", "alice", "Jean-Baptiste de la Fontaine"};
    QList<Call> stored;
    for (int i = 0; i < calls; ++i) {
        // For i = 2 the number is "02 00 00 00 02", so each call's number is its own; the rate is
        // Plein for even i and Réduit for odd i.
        Call c = call(names.at(i), QStringLiteral("0%1 00 00 00 0%1").arg(i));
        c.tarifs = i % 2 ? QStringLiteral("Réduit") : QStringLiteral("Plein");
        stored.append(c);
    }
    addCalls(stored);

    ReportEngine engine;
    configure(engine, shippedTemplate(name), sorts);
    QCOMPARE(engine.run(), 0);
    const QStringList lines = outputLines();
    // Besides one line per call, each template writes its eight header and footer lines, even when
    // there are no calls.
    QCOMPARE(lines.size(), calls + 8);

    // Every call appears on exactly one line of its own, with its fields.
    int callLines = 0;
    // A line counts for a call only when it holds all six stored texts of that call; no line may
    // match two calls, and the total must equal the number of calls.
    for (const QString& line : lines) {
        int matches = 0;
        for (const Call& c : std::as_const(stored)) {
            if (line.contains(c.num.toString()) && line.contains(c.noms.toString()) &&
                line.contains(c.tarifs.toString()) && line.contains(c.dates.toString()) &&
                line.contains(c.heures.toString()) && line.contains(c.durees.toString()))
                ++matches;
        }
        QVERIFY(matches <= 1);
        callLines += matches;
    }
    QCOMPARE(callLines, calls);
}

// The directory template must print each entry on a line of its own that starts with the name,
// with alice before Zoé.
void TestReportEngine::shippedDirectoryTemplate() {
    const char* insert = "INSERT INTO Agenda (Num, Noms) VALUES (?, ?)";
    exec(directory_, insert, {"01 23 45 67 89", "Zoé"});
    exec(directory_, insert, {"98 76 54 32 10", "alice"});

    ReportEngine engine;
    configure(engine, shippedTemplate(QStringLiteral("EtatAgenda.rpt")),
              {"+{Agenda.Noms}", "+{Agenda.Num}"});
    engine.setDataFile(0, directory_);
    QCOMPARE(engine.run(), 0);
    const QStringList lines = outputLines();
    // Lines are found by number, since each number is unique and must appear once.
    const QStringList alice = lines.filter(QStringLiteral("98 76 54 32 10"));
    const QStringList zoe = lines.filter(QStringLiteral("01 23 45 67 89"));
    QCOMPARE(alice.size(), 1);
    QCOMPARE(zoe.size(), 1);
    QVERIFY(alice.first().startsWith(QStringLiteral("alice")));
    QVERIFY(zoe.first().startsWith(QStringLiteral("Zoé")));
    QVERIFY(lines.indexOf(alice.first()) < lines.indexOf(zoe.first()));
}

// Each row describes one broken setting, the error number run must return and a text the message
// must contain.
void TestReportEngine::reportsFailures_data() {
    QTest::addColumn<QByteArray>("templateText"); // empty: the shipped "EtatNom.rpt"
    QTest::addColumn<QString>("templateFile");    // set: used as the template path
    QTest::addColumn<QString>("dataFile");        // set: used as data file 0
    QTest::addColumn<QString>("printFile");       // set: used as the print file
    QTest::addColumn<QStringList>("sorts");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("named"); // the message names it

    const QStringList sorts{"+{Comm.Noms}"};
    // An empty QString or QByteArray leaves that setting at what reportsFailures uses by default.
    const QString ok;
    const QByteArray shipped;
    QTest::newRow("template missing") << shipped << "Absent.rpt" << ok << ok << sorts << ok << 2
                                      << int(common::ReportTemplateMissing) << "Absent.rpt";
    QTest::newRow("template malformed")
        << QByteArray("table|Comm\ndetail|{Noms:0}\n") << ok << ok << ok << sorts << ok << 2
        << int(common::ReportTemplateMalformed) << "ligne 2";
    QTest::newRow("template not UTF-8")
        << QByteArray("table|Comm\ndetail|{Noms}\nfooter|\xff\xfe\n") << ok << ok << ok << sorts
        << ok << 2 << int(common::ReportTemplateMalformed) << "UTF-8";
    QTest::newRow("database missing") << shipped << ok << "Absente.mdb" << ok << sorts << ok << 2
                                      << int(common::ReportDatabaseUnavailable) << "Absente.mdb";
    // reportsFailures writes plain text to Essai.rpt, and this row then opens it as data file 0.
    QTest::newRow("database is not one") << shipped << ok << "Essai.rpt" << ok << sorts << ok << 2
                                         << int(common::ReportDatabaseUnavailable) << "Essai.rpt";
    QTest::newRow("no such table")
        << QByteArray("table|Carnet\ndetail|{Noms}\n") << ok << ok << ok << sorts << ok << 2
        << int(common::ReportUnknownTable) << "Carnet";
    // The shipped EtatNom.rpt reads Comm, so a sort field on Agenda names a table the report does
    // not use.
    QTest::newRow("sort on another table")
        << shipped << ok << ok << ok << QStringList{"+{Agenda.Noms}"} << ok << 2
        << int(common::ReportUnknownTable) << "Agenda";
    QTest::newRow("template field unknown")
        << QByteArray("table|Comm\ndetail|{Prenoms}\n") << ok << ok << ok << sorts << ok << 2
        << int(common::ReportUnknownField) << "Prenoms";
    QTest::newRow("sort field unknown") << shipped << ok << ok << ok << QStringList{"+{Comm.Ville}"}
                                        << ok << 2 << int(common::ReportUnknownField) << "Ville";
    // The trailing DESC is not accepted, and the message quotes the whole sort field as given.
    QTest::newRow("sort field not understood")
        << shipped << ok << ok << ok << QStringList{"{Comm.Noms} DESC"} << ok << 2
        << int(common::ReportSortFieldNotUnderstood) << "{Comm.Noms} DESC";
    // An equality test is refused; the ranges elsewhere use the 'in ... to ...' form.
    QTest::newRow("formula not understood")
        << shipped << ok << ok << ok << sorts << "{Comm.Noms} = 'a'" << 2
        << int(common::ReportFormulaNotUnderstood) << "{Comm.Noms} = 'a'";
    QTest::newRow("formula on unknown field")
        << shipped << ok << ok << ok << sorts << "{Comm.Ville} in 'a' to 'b'" << 2
        << int(common::ReportUnknownField) << "Ville";
    // Anything in the braces beyond table.field is refused, and the message quotes the braces as
    // written.
    QTest::newRow("formula field with SQL")
        << shipped << ok << ok << ok << sorts << "{Comm.Noms or 1} in 'a' to 'b'" << 2
        << int(common::ReportFormulaNotUnderstood) << "{Comm.Noms or 1}";
    QTest::newRow("output folder missing")
        << shipped << ok << ok << "Absent/Sortie.txt" << sorts << ok << 2
        << int(common::ReportOutputNotWritten) << "Sortie.txt";
    // Same setup as the row above; this row checks the reason given in the message.
    QTest::newRow("output folder missing, told why")
        << shipped << ok << ok << "Absent/Sortie.txt" << sorts << ok << 2
        << int(common::ReportOutputNotWritten) << "le dossier qui doit le contenir est introuvable";
    // filePath of "." is the temporary folder itself, so the print path names a folder; the empty
    // text is contained in any message.
    QTest::newRow("output is a folder") << shipped << ok << ok << "." << sorts << ok << 2
                                        << int(common::ReportOutputNotWritten) << "";
    // Destination 1 is refused and named in the message, while configure's 2 is accepted.
    QTest::newRow("not to a file") << shipped << ok << ok << ok << sorts << ok << 1
                                   << int(common::ReportUnsupportedSetting) << "destination 1";
}

void TestReportEngine::reportsFailures() {
    QFETCH(QByteArray, templateText);
    QFETCH(QString, templateFile);
    QFETCH(QString, dataFile);
    QFETCH(QString, printFile);
    QFETCH(QStringList, sorts);
    QFETCH(QString, formula);
    QFETCH(int, destination);
    QFETCH(int, error);
    QFETCH(QString, named);
    addCalls({call("alice"), call("Bob")});

    // The template path is chosen in order: the shipped EtatNom.rpt, replaced by the written text
    // if any, replaced again by a file name inside the folder if any.
    QString templatePath = shippedTemplate(QStringLiteral("EtatNom.rpt"));
    if (!templateText.isEmpty())
        templatePath = writeTemplate(templateText);
    if (!templateFile.isEmpty())
        templatePath = dir_->filePath(templateFile);
    // Rows that change only the data file get an Essai.rpt holding plain text, which the "database
    // is not one" row then opens as data.
    if (templateText.isEmpty() && !dataFile.isEmpty())
        writeTemplate("pas une base");

    ReportEngine engine;
    configure(engine, templatePath, sorts);
    if (!dataFile.isEmpty())
        engine.setDataFile(0, dir_->filePath(dataFile));
    const QString print = printFile.isEmpty() ? output_ : dir_->filePath(printFile);
    engine.setPrintFileName(print);
    engine.setSelectionFormula(formula);
    engine.setDestination(destination);

    QCOMPARE(engine.run(), error);
    QCOMPARE(engine.lastErrorNumber(), error);
    QVERIFY(!engine.lastErrorMessage().isEmpty());
    QVERIFY2(engine.lastErrorMessage().contains(named), qPrintable(engine.lastErrorMessage()));
    // A failed run must leave no file at the print path, and the call log must keep both rows.
    QVERIFY(!QFileInfo(print).isFile());
    QCOMPARE(countCalls(callLog_), 2);
}

void TestReportEngine::failureThenSuccessClearsError() {
    addCalls({call("alice")});
    ReportEngine engine;
    configure(engine, shippedTemplate(QStringLiteral("EtatNom.rpt")), {"+{Comm.Noms}"});
    // setAction(0) is refused as an unsupported setting, while setAction(1) runs the report and
    // returns its error number.
    QCOMPARE(engine.setAction(0), int(common::ReportUnsupportedSetting));
    engine.setSelectionFormula(QStringLiteral("n'importe quoi"));
    QCOMPARE(engine.setAction(1), int(common::ReportFormulaNotUnderstood));
    // Neither failure may create the output file.
    QVERIFY(!QFile::exists(output_));
    // Clearing the formula lets the next run succeed, and that success clears the earlier error
    // number and message.
    engine.setSelectionFormula(QString());
    QCOMPARE(engine.setAction(1), 0);
    QCOMPARE(engine.lastErrorNumber(), 0);
    QVERIFY(engine.lastErrorMessage().isEmpty());
    // One call plus eight header and footer lines gives nine.
    QCOMPARE(outputLines().size(), 9);
}

void TestReportEngine::fullDiskIsReported_data() {
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("room"); // the bytes a file may grow to
    // The whole report waits in the writer's buffer until the end.
    QTest::newRow("short report, no room") << 2 << 0;
    QTest::newRow("short report, cut") << 2 << 200;
    // The disk fills while the report is being written.
    QTest::newRow("long report, cut") << 2000 << 40000;
}

void TestReportEngine::fullDiskIsReported() {
    QFETCH(int, calls);
    QFETCH(int, room);
    // The recursive query counts from 1 up to calls and inserts one call per step, named
    // "Correspondant 1", "Correspondant 2" and so on, leaving Idx to the table.
    exec(callLog_,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO Comm (Num, Noms, Dates, Heures, Durees, Tarifs) SELECT '01 02 03 04 05', "
         "'Correspondant ' || i, '03/01/00', '14:05:09', '00:01:02', 'Plein' FROM n",
         {calls});
    {
        // An earlier report that must survive the failed run; the scope closes the file before the
        // engine runs.
        QFile old(output_);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien\r\n");
    }
    // Held open, so that the engine's own handle needs no room to read the log.
    const auto held = storage::Database::open(callLog_);
    // Also checks that every row was inserted before the limit is set.
    QCOMPARE(held->openTable(QStringLiteral("Comm")).recordCount(), calls);

    ReportEngine engine;
    configure(engine, shippedTemplate(QStringLiteral("EtatNom.rpt")), {"+{Comm.Noms}"});
    int result = 0;
    {
        // The cap of room bytes lasts only for this block, so the reads and checks below run
        // without it; isSet must hold, or the test would not show a full disk.
        FileSizeLimit full(room);
        QVERIFY(full.isSet());
        result = engine.run();
    }
    // Whether nothing or only part of the report fit, the run reports the output as not written
    // and names the file and the reason.
    QCOMPARE(result, int(common::ReportOutputNotWritten));
    QVERIFY2(engine.lastErrorMessage().contains(QStringLiteral("Sortie.txt")),
             qPrintable(engine.lastErrorMessage()));
    QVERIFY2(engine.lastErrorMessage().contains(
                 QStringLiteral("le fichier a atteint la plus grande taille permise")),
             qPrintable(engine.lastErrorMessage()));
    // The old report stands as it was, and nothing is left beside it.
    QCOMPARE(outputLines(), QStringList{QStringLiteral("ancien")});
    // Only Sortie.txt matches, so no partly written file with a related name stays in the folder.
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("Sortie*")}, QDir::Files),
             QStringList{QStringLiteral("Sortie.txt")});
}

QTEST_GUILESS_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
