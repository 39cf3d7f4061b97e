/*
 * Checks the call-log group-report windows (names, numbers, dates) from formula building to the
 * written file. Each test builds a Window, which gives it its own log folder, a fake main frame
 * over that folder, and the report window opened in that frame. The tests then drive the window's
 * boxes and buttons and compare its list, counts and status label with the file read back by
 * fileLines. A scripted prompter records every message shown and hands out queued answers. Free
 * helpers (selectionFormula, callsInReport, lineSpans) are tested directly without a window.
 */
#include "support/BusyWatch.h"
#include "support/CountShown.h"
#include "support/FakeFrame.h"
#include "support/FileSizeLimit.h"
#include "support/LogFolder.h"

#include "calllog/GroupReport.h"
#include "calllog/GroupReports.h"
#include "common/ReportEngine.h"
#include "common/ReportFormula.h"
#include "storage/Paths.h"
#include "ui/Twips.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using calllog::GroupReport;
using testing::call;

namespace {

// Six calls; the names in French order: Bernard, Dupont, Émile, martin, Noël, Zoé.
const QList<common::Comm> Six{
    call(1, QStringLiteral("01 11"), QStringLiteral("Dupont"), QStringLiteral("03/01/00")),
    call(2, QStringLiteral("02 22"), QStringLiteral("Bernard"), QStringLiteral("15/06/01")),
    call(3, QStringLiteral("03 33"), QStringLiteral("Zoé"), QStringLiteral("20/12/00")),
    call(4, QStringLiteral("04 44"), QStringLiteral("martin"), QStringLiteral("31/12/00")),
    call(5, QStringLiteral("05 55"), QStringLiteral("Émile"), QStringLiteral("01/01/01")),
    call(6, QStringLiteral("06 66"), QStringLiteral("Noël"), QStringLiteral("31/12/01"))};

// Maps a window's object name to its report kind; any name other than the two tested falls through
// to the names kind, as open does below.
const calllog::GroupReportKind& kindNamed(const QString& window) {
    if (window == QLatin1String("ReportNum"))
        return calllog::GroupNum;
    if (window == QLatin1String("ReportDate"))
        return calllog::GroupDates;
    return calllog::GroupNoms;
}

// A group-report window opened over its own call log.
struct Window {
    // Members are built in declaration order, so folder exists before frame takes its path, and
    // frame exists before open asks it for the report. Reordering the fields would pass an unbuilt
    // folder or frame.
    explicit Window(const QString& name, const QList<common::Comm>& calls = Six)
        : folder(calls)
        , frame(folder.path())
        , report(open(name)) {}

    // Returns a reference to a window held by the frame, so report is only valid while frame
    // lives. Unknown names open the names report, like kindNamed.
    GroupReport& open(const QString& name) {
        if (name == QLatin1String("ReportNum"))
            return frame.open<calllog::ReportNum>();
        if (name == QLatin1String("ReportDate"))
            return frame.open<calllog::ReportDate>();
        return frame.open<calllog::ReportNom>();
    }
    testing::ScriptedPrompter& prompter() { return *frame.test.prompter; }
    // The output path comes from the folder and the kind's file name, so it names the file even
    // before any print.
    QString output() const { return storage::printPath(folder.path(), report.kind().outputFile); }
    // Fills both range boxes before clicking, so the run reads exactly these texts; no answer is
    // queued, so any question the click raises is answered by the prompter's default.
    void print(const QString& start, const QString& end) {
        report.startBox()->setText(start);
        report.endBox()->setText(end);
        report.cmdImprimeReport->click();
    }
    // Reads column 0 of the report list's model row by row, giving what the window shows, for
    // comparison with the file lines.
    QStringList lines() const {
        QStringList texts;
        const QAbstractItemModel* model = report.List1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    QString status() const { return report.Label1->text(); }

    testing::LogFolder folder;
    testing::FakeFrame frame;
    GroupReport& report;
};

// A file that cannot be opened gives an empty list, the same as a window with no lines. Splitting
// on CR LF leaves an empty last piece after a final line end, which is dropped: "a\r\nb\r\n" gives
// {"a", "b"}.
QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Notes the status line's text and weight each time it is drawn.
class PaintWatcher : public QObject {
public:
    QStringList seen;

protected:
    // Only ever installed on the status label, which is why the cast to QLabel holds. Returning
    // false lets the label still paint, so the watcher only observes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* label = static_cast<QLabel*>(watched);
            seen << label->text() + (label->font().bold() ? QStringLiteral(" (bold)") : QString());
        }
        return false;
    }
};

} // namespace

// Each slot with a _data partner runs once per row of that table.
class GroupReports : public QObject {
    Q_OBJECT

private slots:
    void formula_data();
    void formula();
    void callsInReport_data();
    void callsInReport();
    void lineSpans_data();
    void lineSpans();
    void load_data();
    void load();
    void print_data();
    void print();
    void printAgainAsksFirst();
    void reportWithoutCalls();
    void failedRunIsTold();
    void fullDiskIsTold();
    void failedPrintKeepsTheOlderFile_data();
    void failedPrintKeepsTheOlderFile();
    void countHeadingWhole_data();
    void countHeadingWhole();
    void largeCountsShownWhole();
    void busyCursorWhilePrinting();
    void outputThatCannotBeReplaced();
    void infos();
    void enterAndEscape_data();
    void enterAndEscape();
    void closeAndReopen();
    void unreadableLogIsTold();
    void tips();
};

// The end always gets Z* appended, so a range such as B to D reaches every name starting with D.
// Quotes inside a box are doubled, so "O'B" becomes 'O''B' and the parser reads back the text as
// typed.
void GroupReports::formula_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("from"); // the values the engine reads back
    QTest::addColumn<QString>("to");

    QTest::newRow("names at load") << "ReportNom"
                                   << "A*"
                                   << "Zz*"
                                   << "{Comm.Noms} in 'A*' to 'Zz*Z*'"
                                   << "A*"
                                   << "Zz*Z*";
    QTest::newRow("numbers at load") << "ReportNum"
                                     << "00 00 00 00 00"
                                     << "99 99 99 99 99"
                                     << "{Comm.Num} in '00 00 00 00 00' to '99 99 99 99 99Z*'"
                                     << "00 00 00 00 00"
                                     << "99 99 99 99 99Z*";
    QTest::newRow("dates at load") << "ReportDate"
                                   << "01/01/00"
                                   << "31/12/00"
                                   << "{Comm.Dates} in '01/01/00' to '31/12/00Z*'"
                                   << "01/01/00"
                                   << "31/12/00Z*";
    // The numbers kind trims the start on both sides but only the leading blanks of the end: "  05
    // 06  " becomes '05 06  Z*'.
    QTest::newRow("numbers lose some blanks") << "ReportNum"
                                              << "  01 02  "
                                              << "  05 06  "
                                              << "{Comm.Num} in '01 02' to '05 06  Z*'"
                                              << "01 02"
                                              << "05 06  Z*";
    // Three blanks trim to nothing, leaving an empty start and an end of Z* alone.
    QTest::newRow("blank numbers") << "ReportNum"
                                   << "   "
                                   << "   "
                                   << "{Comm.Num} in '' to 'Z*'"
                                   << ""
                                   << "Z*";
    QTest::newRow("names keep their blanks") << "ReportNom"
                                             << " Du"
                                             << " Ma "
                                             << "{Comm.Noms} in ' Du' to ' Ma Z*'"
                                             << " Du"
                                             << " Ma Z*";
    QTest::newRow("dates keep their blanks") << "ReportDate"
                                             << " 01/02/00"
                                             << ""
                                             << "{Comm.Dates} in ' 01/02/00' to 'Z*'"
                                             << " 01/02/00"
                                             << "Z*";
    QTest::newRow("case, inner blanks, z and * kept") << "ReportNum"
                                                      << "01 0 2"
                                                      << "z z*"
                                                      << "{Comm.Num} in '01 0 2' to 'z z*Z*'"
                                                      << "01 0 2"
                                                      << "z z*Z*";
    QTest::newRow("apostrophes") << "ReportNom"
                                 << "O'B"
                                 << "d'Ar"
                                 << "{Comm.Noms} in 'O''B' to 'd''ArZ*'"
                                 << "O'B"
                                 << "d'ArZ*";
    // Typed quotes and the word "to" stay inside the quoted values, since every quote is doubled;
    // the parser still returns exactly the two boxes' texts.
    QTest::newRow("a formula typed in") << "ReportDate"
                                        << "' to 'Z"
                                        << "x' or '1"
                                        << "{Comm.Dates} in ''' to ''Z' to 'x'' or ''1Z*'"
                                        << "' to 'Z"
                                        << "x' or '1Z*";
}

// Checks both directions: the exact formula text, then that parsing it gives a range whose bounds
// are the texts the engine will compare.
void GroupReports::formula() {
    QFETCH(QString, window);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, formula);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString built = calllog::selectionFormula(kindNamed(window), start, end);
    QCOMPARE(built, formula);
    const common::ParsedFormula parsed = common::parseSelectionFormula(built);
    QVERIFY(parsed.ok);
    QVERIFY(parsed.range);
    QCOMPARE(parsed.range->start, from);
    QCOMPARE(parsed.range->end, to);
}

// A report has eight fixed lines, so a line count of eight or fewer means no call, and nine lines
// mean one.
void GroupReports::callsInReport_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("calls");
    QTest::newRow("no file") << 0 << 0;
    QTest::newRow("short file") << 7 << 0;
    QTest::newRow("no call") << 8 << 0;
    QTest::newRow("one call") << 9 << 1;
}

void GroupReports::callsInReport() {
    QFETCH(int, lines);
    QFETCH(int, calls);
    QCOMPARE(calllog::callsInReport(lines), calls);
}

// Lines end at CR LF or at a lone CR; a lone LF stays inside the line. A last line without an end
// is still returned, and "\r\n\r\r\n" holds three empty lines: CR LF, CR, CR LF.
void GroupReports::lineSpans_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("CR LF") << QByteArray("a\r\nbc\r\n") << QList<QByteArray>{"a", "bc"};
    QTest::newRow("CR alone") << QByteArray("a\rbc\r") << QList<QByteArray>{"a", "bc"};
    QTest::newRow("last without end") << QByteArray("a\r\nbc") << QList<QByteArray>{"a", "bc"};
    QTest::newRow("LF alone stays") << QByteArray("a\n b\r\n") << QList<QByteArray>{"a\n b"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\r\n") << QList<QByteArray>{"", "", ""};
}

// Each span is a half-open [start, end) range into bytes, which is why mid gets end minus start as
// its length.
void GroupReports::lineSpans() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QList<QByteArray> found;
    for (const calllog::LineSpan& span : calllog::lineSpans(bytes))
        found << bytes.mid(span.start, span.end - span.start);
    QCOMPARE(found, lines);
}

void GroupReports::load_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("range");   // Label5
    QTest::addColumn<QString>("warning"); // Label9
    QTest::addColumn<QString>("rightOfText1");
    QTest::addColumn<Qt::Alignment>("countAlignment");

    QTest::newRow("names") << "ReportNom"
                           << "Ecriture de Groupe de Noms"
                           << "Choix des Noms"
                           << "Ne pas entrer les mêmes Noms"
                           << "Label11" << Qt::Alignment(Qt::AlignCenter);
    QTest::newRow("numbers") << "ReportNum"
                             << "Ecriture de Goupe de Numéros"
                             << "Choix des Numéros"
                             << "Ne pas entrer les mêmes Numéros"
                             << "Label11" << Qt::Alignment(Qt::AlignCenter);
    QTest::newRow("dates") << "ReportDate"
                           << "Ecriture de Groupe de Dates"
                           << "Choix de périodes"
                           << "Ne pas entrer la même date."
                           << "Label10" << Qt::Alignment(Qt::AlignLeft);
}

// Checks the window as it stands right after opening, before any print: captions, default range
// texts, empty counts and list, and no message shown.
void GroupReports::load() {
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, range);
    QFETCH(QString, warning);
    QFETCH(QString, rightOfText1);
    QFETCH(Qt::Alignment, countAlignment);
    Window w(window);
    GroupReport& r = w.report;
    const calllog::GroupReportKind& kind = r.kind();
    QCOMPARE(r.windowTitle(), caption);
    QCOMPARE(r.objectName(), window);
    // The kind names the object names of its two range boxes, and the accessors must return those
    // same widgets.
    QCOMPARE(r.findChild<QLineEdit*>(QLatin1String(kind.startBox)), r.startBox());
    QCOMPARE(r.findChild<QLineEdit*>(QLatin1String(kind.endBox)), r.endBox());
    QCOMPARE(r.startBox()->text(), kind.startText);
    QCOMPARE(r.endBox()->text(), kind.endText);
    // The focus in the start box, its text selected.
    QCOMPARE(r.focusWidget(), r.startBox());
    QCOMPARE(r.startBox()->selectedText(), kind.startText);
    QCOMPARE(w.status(), kind.status);
    // The window's font is bold while the status label's is not; print later relies on this for
    // the ruler font and the bold status.
    QVERIFY(!r.Label1->font().bold());
    QVERIFY(r.font().bold());
    QCOMPARE(r.findChild<QLabel*>(QStringLiteral("Label5"))->text(), range);
    QCOMPARE(r.findChild<QLabel*>(QStringLiteral("Label9"))->text(), warning);
    QCOMPARE(r.OutputList->text(), QStringLiteral("Fichier "));
    QCOMPARE(r.OutputFileType->text(), QStringLiteral("Format texte"));
    QCOMPARE(r.OutputFileName->text(), kind.outputFile);
    QCOMPARE(r.findChild<QLabel*>(rightOfText1)->text(), QStringLiteral("enregistrements"));
    // The label's position is checked in twips converted by ui::twipsRect, only its top-left
    // corner, so its size is free.
    QCOMPARE(r.findChild<QLabel*>(rightOfText1)->pos(), ui::twipsRect(4875, 5625, 0, 0).topLeft());
    QCOMPARE(r.Text1->alignment(), countAlignment);
    QCOMPARE(r.Text2->alignment(), countAlignment);
    QVERIFY(r.Text1->text().isEmpty());
    QVERIFY(r.Text2->text().isEmpty());
    QVERIFY(r.Label4->text().isEmpty());
    QCOMPARE(w.lines(), QStringList());
    QCOMPARE(r.cmdImprimeReport->text(), QStringLiteral("Imprimer l'état "));
    // Only the names window has an info button and only the dates window has the date-format
    // label.
    QCOMPARE(r.cmdInfos != nullptr, window == QLatin1String("ReportNom"));
    QCOMPARE(r.Label12 != nullptr, window == QLatin1String("ReportDate"));
    if (r.Label12)
        QCOMPARE(r.Label12->text(), QStringLiteral("jj/mm/aa"));
    // The keyboard goes from the range to the two buttons.
    QWidget* afterEnd = r.cmdInfos ? static_cast<QWidget*>(r.cmdInfos) : r.cmdImprimeReport;
    QCOMPARE(r.startBox()->nextInFocusChain(), r.endBox());
    QCOMPARE(r.endBox()->nextInFocusChain(), afterEnd);
    QCOMPARE(r.cmdImprimeReport->nextInFocusChain(), r.cmdFermer);
    QVERIFY(w.prompter().messages.isEmpty());
}

void GroupReports::print_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("calls"); // the numbers of the calls found, in report order

    // With end "DZ*", Bernard and Dupont fall in range and Émile does not; the list follows the
    // names' order, Bernard first.
    QTest::newRow("names") << "ReportNom"
                           << "B"
                           << "D" << QStringList{"02 22", "01 11"};
    // The six names come out in the French order given at the top of the file, so martin in lower
    // case sits between Émile and Noël.
    QTest::newRow("names at load")
        << "ReportNom"
        << "A*"
        << "Zz*" << QStringList{"02 22", "01 11", "05 55", "04 44", "06 66", "03 33"};
    // The start trims to "02" and the end to "04 44  Z*", so calls 2, 3 and 4 are found and 5 and
    // 6 are not.
    QTest::newRow("numbers") << "ReportNum"
                             << "  02"
                             << "04 44  " << QStringList{"02 22", "03 33", "04 44"};
    // Day first: 15/06/01 lies between 01/01/00 and 31/12/00, 31/12/01 does not.
    QTest::newRow("dates at load")
        << "ReportDate"
        << "01/01/00"
        << "31/12/00" << QStringList{"05 55", "01 11", "02 22", "03 33", "04 44"};
}

// Waiting until the window is exposed lets paint events reach the status label, so the watcher
// sees it drawn in bold during the run.
void GroupReports::print() {
    QFETCH(QString, window);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, calls);
    Window w(window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame.host));
    PaintWatcher watcher;
    w.report.Label1->installEventFilter(&watcher);
    w.print(start, end);

    QVERIFY(w.prompter().messages.isEmpty());
    const QStringList lines = w.lines();
    // The list must show exactly the file's lines, so the window reads the file back rather than
    // keeping its own copy.
    QCOMPARE(lines, fileLines(w.output()));
    // Five lines come before the calls and three after, so with two calls found the list holds ten
    // lines and the calls sit at rows 5 and 6.
    QCOMPARE(lines.size(), calls.size() + 8);
    for (int i = 0; i < calls.size(); ++i)
        QVERIFY2(lines.at(5 + i).contains(calls.at(i)), qPrintable(lines.at(5 + i)));
    // Text1 counts every call in the log, six here whatever the range; Text2 counts only the calls
    // found.
    QCOMPARE(w.report.Text1->text(), QStringLiteral("6"));
    QCOMPARE(w.report.Text2->text(), QString::number(calls.size()));
    QCOMPARE(w.report.Label4->text(), w.report.kind().countHeading);
    QCOMPARE(w.status(), QStringLiteral("Fichier créé."));
    QVERIFY(!w.report.Label1->font().bold());
    // Drawn in bold before the run.
    QVERIFY2(watcher.seen.contains(QStringLiteral("En cours d'écriture... (bold)")),
             qPrintable(watcher.seen.join(u'|')));
    // The ruler, measured in the window's bold font at the list's size.
    QFont ruler = w.report.font();
    ruler.setPointSizeF(w.report.List1->font().pointSizeF());
    QCOMPARE(w.report.List1->sizeHintForColumn(0),
             QFontMetrics(ruler).horizontalAdvance(
                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890987654321")));
}

// Caron falls between B and DZ*, so adding call 7 after the first print changes the result only if
// the file is written again.
void GroupReports::printAgainAsksFirst() {
    Window w(QStringLiteral("ReportNom"));
    w.print(QStringLiteral("B"), QStringLiteral("D"));
    QCOMPARE(w.report.Text2->text(), QStringLiteral("2"));
    w.folder.add(call(7, QStringLiteral("07 77"), QStringLiteral("Caron")));

    // Non: nothing changes.
    w.prompter().answers << platform::AnswerNo;
    w.report.cmdImprimeReport->click();
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage question = w.prompter().messages.first();
    QCOMPARE(question.text,
             QStringLiteral("Le fichier GrpNoms.txt existe déjà. Voulez-vous le remplacer ?"));
    QCOMPARE(question.title, QStringLiteral("Fichier existant.!..."));
    QCOMPARE(question.buttons, platform::Buttons::YesNo);
    QCOMPARE(w.report.Text1->text(), QStringLiteral("6"));
    QCOMPARE(w.lines().size(), 10);

    // Oui: the new file alone, the log's count now.
    w.report.cmdImprimeReport->click();
    QCOMPARE(w.prompter().messages.size(), 2);
    QCOMPARE(w.report.Text1->text(), QStringLiteral("7"));
    QCOMPARE(w.report.Text2->text(), QStringLiteral("3"));
    QCOMPARE(w.lines(), fileLines(w.output()));
    QCOMPARE(w.lines().size(), 11);
}

// No number starts with X, so only the eight fixed lines are written and Text2 shows 0 while Text1
// still counts the whole log.
void GroupReports::reportWithoutCalls() {
    Window w(QStringLiteral("ReportNum"));
    w.print(QStringLiteral("X"), QStringLiteral("X"));
    QCOMPARE(w.lines().size(), 8);
    QCOMPARE(w.report.Text2->text(), QStringLiteral("0"));
    QCOMPARE(w.report.Text1->text(), QStringLiteral("6"));
}

// The first print leaves a file, so the second click asks to replace it before the run fails for
// want of its template.
void GroupReports::failedRunIsTold() {
    Window w(QStringLiteral("ReportDate"));
    w.print(QStringLiteral("01/01/00"), QStringLiteral("31/12/00"));
    QCOMPARE(w.report.Text2->text(), QStringLiteral("5"));
    const QString templateFile =
        storage::templatePath(w.folder.path(), QStringLiteral("EtatDate.rpt"));
    QVERIFY(QFile::remove(templateFile));
    const QStringList older = fileLines(w.output());
    w.report.cmdImprimeReport->click(); // Oui to the question, then the run fails
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage told = w.prompter().messages.last();
    // The error message names the output file and the template with native separators and repeats
    // the engine's own error text.
    QVERIFY(told.text.contains(QDir::toNativeSeparators(w.output())));
    QVERIFY(told.text.contains(w.report.Report1->lastErrorMessage()));
    QVERIFY(told.text.contains(QDir::toNativeSeparators(templateFile)));
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    QVERIFY(told.text.endsWith(QStringLiteral("L'ancien fichier est conservé.")));
    // The earlier file must be left byte for byte, and the window then clears its list, counts and
    // heading.
    QCOMPARE(fileLines(w.output()), older);
    QCOMPARE(w.status(), QStringLiteral("Échec de l'écriture."));
    QVERIFY(!w.report.Label1->font().bold());
    QCOMPARE(w.lines(), QStringList());
    QVERIFY(w.report.Text1->text().isEmpty());
    QVERIFY(w.report.Text2->text().isEmpty());
    QVERIFY(w.report.Label4->text().isEmpty());
}

// With no earlier file there is no question, so the only message is the write error. The size
// limit lives only inside the block, so every check after it runs with the limit gone.
void GroupReports::fullDiskIsTold() {
    Window w(QStringLiteral("ReportNom"));
    {
        FileSizeLimit full(0);
        QVERIFY(full.isSet());
        w.report.cmdImprimeReport->click();
    }
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage told = w.prompter().messages.last();
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    QVERIFY2(told.text.contains(QStringLiteral("la plus grande taille permise")),
             qPrintable(told.text));
    QCOMPARE(w.status(), QStringLiteral("Échec de l'écriture."));
    // The failed write must leave no partial output file behind.
    QVERIFY(!QFile::exists(w.output()));
    QCOMPARE(w.lines(), QStringList());
}

// A room of 0 fails the first byte; 100 bytes lets the write start and fail part way through the
// report.
void GroupReports::failedPrintKeepsTheOlderFile_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("room"); // bytes a file may take
    QTest::newRow("names, disk full") << "ReportNom" << 0;
    QTest::newRow("numbers, disk filling during the write") << "ReportNum" << 100;
    QTest::newRow("dates, disk filling during the write") << "ReportDate" << 100;
}

// The older file is written by the test so that the print first asks to replace it and then fails,
// giving two messages.
void GroupReports::failedPrintKeepsTheOlderFile() {
    QFETCH(QString, window);
    QFETCH(int, room);
    Window w(window);
    {
        QFile old(w.output());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien rapport\r\n");
    }
    {
        FileSizeLimit full{rlim_t(room)};
        QVERIFY(full.isSet());
        w.report.cmdImprimeReport->click(); // Oui to the question, then the write fails
    }
    QFile after(w.output());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("ancien rapport\r\n"));
    QCOMPARE(w.prompter().messages.size(), 2);
    const testing::ShownMessage told = w.prompter().messages.last();
    QCOMPARE(told.title, QStringLiteral("Erreur d'écriture..."));
    QVERIFY2(told.text.contains(QStringLiteral("n'a pas pu être écrit")), qPrintable(told.text));
    QVERIFY2(told.text.endsWith(QStringLiteral("L'ancien fichier est conservé.")),
             qPrintable(told.text));
    // The output folder must hold only the output file, so whatever the failed write created
    // beside it has been removed.
    QCOMPARE(QFileInfo(w.output()).dir().entryList(QDir::Files),
             QStringList{QFileInfo(w.output()).fileName()});
    QCOMPARE(w.status(), QStringLiteral("Échec de l'écriture."));
}

void GroupReports::countHeadingWhole_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("ReportNom") << "ReportNom";
    QTest::newRow("ReportNum") << "ReportNum";
    QTest::newRow("ReportDate") << "ReportDate";
}

// Clicking print with the default range fills the count heading; it must fit whole and end no
// further right than the list.
void GroupReports::countHeadingWhole() {
    QFETCH(QString, window);
    Window w(window);
    w.report.cmdImprimeReport->click();
    const QLabel* heading = w.report.Label4;
    QCOMPARE(heading->text(), w.report.kind().countHeading);
    QVERIFY(heading->width() >= heading->sizeHint().width());
    QVERIFY2(heading->geometry().right() <= w.report.List1->geometry().right(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(heading->geometry().right())
                            .arg(w.report.List1->geometry().right())));
}

// Names centre the count boxes and dates align them left, so both alignments are checked with six
// and seven digits.
void GroupReports::largeCountsShownWhole() {
    for (const QString window : {"ReportNom", "ReportDate"}) {
        Window w(window);
        for (QLineEdit* box : {w.report.Text1, w.report.Text2}) {
            for (const QString& count : {QStringLiteral("100000"), QStringLiteral("1000000")}) {
                box->setText(count);
                QVERIFY2(testing::wholeTextShown(box),
                         qPrintable(window + box->objectName() + count));
            }
        }
    }
}

// The folder has a child, so it cannot be removed as if it were a file; the click still asks the
// replace question, then reports the path.
void GroupReports::outputThatCannotBeReplaced() {
    Window w(QStringLiteral("ReportNom"));
    // A folder stands where the file goes: it cannot be deleted as a file.
    QVERIFY(QDir().mkpath(w.output() + QStringLiteral("/inside")));
    w.report.cmdImprimeReport->click();
    QCOMPARE(w.prompter().messages.size(), 2);
    QVERIFY(w.prompter().messages.last().text.contains(QDir::toNativeSeparators(w.output())));
    // After the failure the status returns to the kind's opening text, the list stays empty and
    // the window stays open.
    QCOMPARE(w.status(), w.report.kind().status);
    QCOMPARE(w.lines(), QStringList());
    QVERIFY(w.frame.isOpen<calllog::ReportNom>());
}

// The message lines are joined by CR LF, and two of them start with 31 blanks, which the split
// comparison keeps exact.
void GroupReports::infos() {
    Window w(QStringLiteral("ReportNom"));
    w.report.cmdInfos->click();
    QCOMPARE(w.prompter().messages.size(), 1);
    const testing::ShownMessage message = w.prompter().messages.first();
    const QString blanks(31, QLatin1Char(' '));
    QCOMPARE(message.text.split(QStringLiteral("\r\n")),
             QStringList({QStringLiteral("Il est nécessaire de mettre :"),
                          blanks + QStringLiteral("de"), QStringLiteral("Groupe de Noms"),
                          blanks + QStringLiteral("à  Z 'z' ' et ' * ' après les lettres "
                                                  "recherchées"),
                          QStringLiteral("pour pouvoir afficher la correspondance,"),
                          QStringLiteral("sinon, cela affichera jusque la lettre précédente.")}));
    QCOMPARE(message.title, QStringLiteral("Additif à la recherche !..."));
    QCOMPARE(message.icon, platform::Icon::Information);
    QCOMPARE(message.buttons, platform::Buttons::Ok);
    // Showing the info leaves the status label unchanged.
    QCOMPARE(w.status(), w.report.kind().status);
}

void GroupReports::enterAndEscape_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("enterPrints");
    QTest::newRow("names") << "ReportNom" << true;
    QTest::newRow("numbers") << "ReportNum" << true;
    QTest::newRow("dates") << "ReportDate" << false;
}

// Escape in the start box must not close the window; Return in the end box prints only where
// enterPrints is true, so for dates nothing is written and the status keeps its opening text.
void GroupReports::enterAndEscape() {
    QFETCH(QString, window);
    QFETCH(bool, enterPrints);
    Window w(window);
    QTest::keyClick(w.report.startBox(), Qt::Key_Escape);
    QVERIFY(w.report.isVisible());
    QTest::keyClick(w.report.endBox(), Qt::Key_Return);
    QCOMPARE(QFile::exists(w.output()), enterPrints);
    QCOMPARE(w.status(), enterPrints ? QStringLiteral("Fichier créé.") : w.report.kind().status);
}

// The toolbar's Selections value is set before the print and must survive closing the window.
void GroupReports::closeAndReopen() {
    Window w(QStringLiteral("ReportNum"));
    w.frame.toolbar().setValue(ui::ToolButton::Selections, 1);
    w.print(QStringLiteral("01"), QStringLiteral("03"));
    w.report.cmdFermer->click();
    QVERIFY(!w.frame.isOpen<calllog::ReportNum>());
    QCOMPARE(w.frame.toolbar().value(ui::ToolButton::Selections), 1);
    // Reopening loads the window a second time, and it starts from the kind's defaults, not from
    // the range or results of the first opening.
    calllog::ReportNum& again = w.frame.open<calllog::ReportNum>();
    QCOMPARE(w.frame.loads<calllog::ReportNum>(), 2);
    QCOMPARE(again.startBox()->text(), QStringLiteral("00 00 00 00 00"));
    QCOMPARE(again.endBox()->text(), QStringLiteral("99 99 99 99 99"));
    QCOMPARE(again.List1->model()->rowCount(), 0);
    QVERIFY(again.Text1->text().isEmpty());
    QVERIFY(again.Text2->text().isEmpty());
    QCOMPARE(again.Label1->text(), QStringLiteral("Impression des Numéros..."));
}

// The log file is removed before the frame opens the report, so the failure happens during the
// window's load.
void GroupReports::unreadableLogIsTold() {
    testing::LogFolder folder;
    QVERIFY(QFile::remove(folder.callLog()));
    testing::FakeFrame frame(folder.path());
    calllog::ReportNom& report = frame.open<calllog::ReportNom>();
    QCOMPARE(frame.test.prompter->messages.size(), 1);
    QVERIFY(frame.test.prompter->messages.first().text.contains(
        QDir::toNativeSeparators(folder.callLog())));
    // The window still opens with its default range after the message naming the missing log.
    QVERIFY(report.isVisible());
    QCOMPARE(report.startBox()->text(), QStringLiteral("A*"));
}

// Sends a plain mouse move at (2, 2) inside each widget, which is what sets the frame's tip text
// here.
void GroupReports::tips() {
    Window w(QStringLiteral("ReportDate"));
    const auto moveOver = [](QWidget* target) {
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
    };
    moveOver(w.report.startBox());
    QCOMPARE(w.frame.tip(), QStringLiteral("Début de la date recherchée."));
    // The status label shows the start box's tip, not one of its own.
    moveOver(w.report.Label1);
    QCOMPARE(w.frame.tip(), QStringLiteral("Début de la date recherchée."));
    moveOver(w.report.Text2);
    QCOMPARE(w.frame.tip(),
             QStringLiteral("Affiche le nombre d'enregistrements recherchés trouvés."));
    // Moving over the window itself, outside any widget with a tip, clears the tip to an empty
    // string.
    moveOver(&w.report);
    QCOMPARE(w.frame.tip(), QString());
}

// Printing and reading the file back show the busy cursor while they run, and never behind a
// message, which waits for the user.
void GroupReports::busyCursorWhilePrinting() {
    Window w(QStringLiteral("ReportNom"));
    QList<Qt::CursorShape> whileFilling;
    // The helper records the cursor shape each time the list's model is filled, so one entry means
    // one fill done under the wait cursor.
    testing::noteCursorOnFill(w.report.List1->model(), whileFilling);
    QList<Qt::CursorShape> underMessages;
    testing::noteCursorUnderMessages(w.prompter(), underMessages);

    w.report.cmdImprimeReport->click();
    QVERIFY(!w.lines().isEmpty());
    QCOMPARE(whileFilling, QList<Qt::CursorShape>{Qt::WaitCursor});
    // With the template gone, the second click shows the replace question and then the error; both
    // must be shown under the arrow cursor, and the arrow must be back after the run.
    QVERIFY(QFile::remove(storage::templatePath(w.folder.path(), QStringLiteral("EtatNom.rpt"))));
    w.report.cmdImprimeReport->click(); // Oui to the question, then the run fails
    QCOMPARE(w.prompter().messages.size(), 2);
    QCOMPARE(underMessages, QList<Qt::CursorShape>(2, Qt::ArrowCursor));
    QCOMPARE(testing::shownCursor(), Qt::ArrowCursor);
}

QTEST_MAIN(GroupReports)
#include "tst_groupreports.moc"
