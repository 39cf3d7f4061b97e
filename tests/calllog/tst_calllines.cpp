/*
 * Tests calllog::CallLines, a list model filled from a read of the Comm table, together with
 * ui::applyListRuler and calllog::listingHelpFile. The model is given a read and a function that
 * gives each line's text. It shows no rows until endAppend is called, which then announces all the
 * rows in one rowsInserted signal. The calls come from a LogFolder with chosen indexes and names.
 */
#include "calllog/CallLines.h"
#include "calllog/ListingHelp.h"
#include "storage/Database.h"
#include "support/LogFolder.h"
#include "ui/Look.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A read of the calls of a folder's call log, in Idx order.
std::shared_ptr<const storage::KeptRecords> readOf(const testing::LogFolder& folder) {
    // The query puts Idx in column 0 and Noms in column 1, the column nameLine reads.
    return storage::Database::open(folder.callLog())
        ->readKept(QStringLiteral("SELECT Idx, Noms FROM Comm ORDER BY Idx"));
}

QString nameLine(const storage::KeptRecords& read, int position) {
    return read.field(position, 1).toString();
}

} // namespace

class TestCallLines : public QObject {
    Q_OBJECT
private slots:
    void linesAndKeys();
    void linesTellTheViewOnce();
    void rulerSetsTheSidewaysExtent();
    void helpFileFoundFromAnyFolder();
};

void TestCallLines::linesAndKeys() {
    const testing::LogFolder folder(
        {testing::call(40000, QStringLiteral("01 02"), QStringLiteral("Zoé")),
         testing::call(40007, QStringLiteral("03"), QString()),
         testing::call(40009, QStringLiteral("04"), QStringLiteral("Émile"))});
    calllog::CallLines lines;
    // showRead takes the read and a function that gives a line's text from its position.
    lines.showRead(readOf(folder), &nameLine);
    lines.endAppend();
    QCOMPARE(lines.rowCount(), 3);
    // idxAt gives the Idx of a row's call: the indexes given to the folder, gaps included.
    QCOMPARE(lines.idxAt(0), 40000);
    QCOMPARE(lines.idxAt(2), 40009);
    QCOMPARE(lines.data(lines.index(0)).toString(), QStringLiteral("Zoé"));
    // A call stored with a null name has no Noms value, and its line is empty.
    QCOMPARE(lines.data(lines.index(1)).toString(), QString());
    QCOMPARE(lines.line(2), QStringLiteral("Émile"));
    lines.clear();
    QCOMPARE(lines.rowCount(), 0);
}

void TestCallLines::linesTellTheViewOnce() {
    QList<common::Comm> calls;
    for (int i = 0; i < 1000; ++i)
        calls << testing::call(0, QString::number(i), QString::number(i));
    const testing::LogFolder folder(calls);
    calllog::CallLines lines;
    QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
    lines.showRead(readOf(folder), &nameLine);
    // showRead alone tells the view nothing: there are 0 rows until endAppend, which then signals
    // rows 0 to 999 at once.
    QCOMPARE(lines.rowCount(), 0); // not told yet
    lines.endAppend();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 999);
    QCOMPARE(lines.rowCount(), 1000);
    QCOMPARE(lines.line(999), QStringLiteral("999"));
}

void TestCallLines::rulerSetsTheSidewaysExtent() {
    QWidget window;
    // The window is bold and the view is not. The ruler is measured in the window's font at the
    // view's point size, and afterwards the window must still have its bold font.
    window.setFont(ui::sansSerif(8.25, true));
    auto* view = new QListView(&window);
    view->setUniformItemSizes(true);
    view->setFont(ui::sansSerif(8.25));
    view->setGeometry(0, 0, 120, 200);
    const testing::LogFolder folder(
        QList<common::Comm>(50, testing::call(0, QStringLiteral("01"), QStringLiteral("court"))));
    calllog::CallLines lines;
    view->setModel(&lines);
    lines.showRead(readOf(folder), &nameLine);
    lines.endAppend();
    window.show();

    ui::applyListRuler(&window, view, ui::LongRuler);
    QFont measured = window.font();
    measured.setPointSizeF(view->font().pointSizeF());
    const int width = QFontMetrics(measured).horizontalAdvance(ui::LongRuler);
    QVERIFY(width > view->viewport()->width());
    // Pending layout events are processed first, so the scroll bar's range is up to date.
    QCoreApplication::processEvents();
    // The sideways range is the ruler's width less the viewport's width.
    QCOMPARE(view->horizontalScrollBar()->maximum(), width - view->viewport()->width());
    // The window keeps its own font.
    QVERIFY(window.font().bold());
}

void TestCallLines::helpFileFoundFromAnyFolder() {
    QTemporaryDir top;
    const QString program = top.filePath(QStringLiteral("a/b"));
    QVERIFY(QDir().mkpath(program + QStringLiteral("/Help")));
    QVERIFY(QDir().mkpath(top.filePath(QStringLiteral("elsewhere"))));
    const QString inProgram = program + QStringLiteral("/Help/Calvora.hlp");
    // An empty file is enough; only its path is checked.
    QFile(inProgram).open(QIODevice::WriteOnly);

    // From the program folder itself, from two folders below one holding Help, from elsewhere.
    QCOMPARE(calllog::listingHelpFile(program, program), inProgram);
    QVERIFY(QDir().mkpath(program + QStringLiteral("/x/y")));
    // The search starts two folders below the program folder, and the fallback folder does not
    // exist. Paths are compared canonically, so how the returned path is spelled does not matter.
    QCOMPARE(QFileInfo(calllog::listingHelpFile(program + QStringLiteral("/x/y"),
                                                top.filePath(QStringLiteral("none"))))
                 .canonicalFilePath(),
             QFileInfo(inProgram).canonicalFilePath());
    // From a folder without Help, the file is found through the second argument, the program
    // folder.
    QCOMPARE(calllog::listingHelpFile(top.filePath(QStringLiteral("elsewhere")), program),
             inProgram);
    // Nowhere: the current directory's, for the viewer to report.
    QCOMPARE(calllog::listingHelpFile(top.filePath(QStringLiteral("elsewhere")),
                                      top.filePath(QStringLiteral("none"))),
             top.filePath(QStringLiteral("elsewhere/Help/Calvora.hlp")));
}

QTEST_MAIN(TestCallLines)
#include "tst_calllines.moc"
