#include "calllog/CallLines.h"
#include "calllog/ListingHelp.h"
#include "ui/Look.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestCallLines : public QObject {
    Q_OBJECT
private slots:
    void linesAndKeys();
    void appendTellsTheViewOnce();
    void linesAcrossBlocks();
    void rulerSetsTheSidewaysExtent();
    void helpFileFoundFromAnyFolder();
};

void TestCallLines::linesAndKeys() {
    calllog::CallLines lines;
    lines.append(40000, QStringLiteral("Zoé   (01 02)"));
    lines.append(7, QString());
    lines.append(3, QStringLiteral("Émile"));
    lines.endAppend();
    QCOMPARE(lines.rowCount(), 3);
    QCOMPARE(lines.idxAt(0), 40000);
    QCOMPARE(lines.idxAt(2), 3);
    QCOMPARE(lines.data(lines.index(0)).toString(), QStringLiteral("Zoé   (01 02)"));
    QCOMPARE(lines.data(lines.index(1)).toString(), QString());
    QCOMPARE(lines.line(2), QStringLiteral("Émile"));
    lines.clear();
    QCOMPARE(lines.rowCount(), 0);
}

void TestCallLines::appendTellsTheViewOnce() {
    calllog::CallLines lines;
    QSignalSpy inserted(&lines, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i)
        lines.append(i, QString::number(i));
    QCOMPARE(lines.rowCount(), 0); // not told yet
    lines.endAppend();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 999);
    QCOMPARE(lines.rowCount(), 1000);
}

// Enough lines of every length, empty ones among them, to fill several blocks of text: each
// line reads back whole, in UTF-8 or as text.
void TestCallLines::linesAcrossBlocks() {
    calllog::CallLines lines;
    QStringList expected;
    for (int i = 0; i < 120000; ++i) {
        const QString line =
            i % 7 == 0 ? QString() : QStringLiteral("%1 Hélène ").arg(i).repeated(1 + i % 5);
        expected << line;
        if (i % 2)
            lines.append(i, line);
        else
            lines.appendUtf8(i, line.toUtf8());
    }
    lines.endAppend();
    QCOMPARE(lines.rowCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (lines.line(i) != expected.at(i) || lines.idxAt(i) != i)
            QFAIL(qPrintable(QStringLiteral("line %1 reads \"%2\"").arg(i).arg(lines.line(i))));
    }
}

void TestCallLines::rulerSetsTheSidewaysExtent() {
    QWidget window;
    window.setFont(ui::sansSerif(8.25, true));
    auto* view = new QListView(&window);
    view->setUniformItemSizes(true);
    view->setFont(ui::sansSerif(8.25));
    view->setGeometry(0, 0, 120, 200);
    calllog::CallLines lines;
    view->setModel(&lines);
    for (int i = 0; i < 50; ++i)
        lines.append(i, QStringLiteral("court"));
    lines.endAppend();
    window.show();

    ui::applyListRuler(&window, view, ui::LongRuler);
    QFont measured = window.font();
    measured.setPointSizeF(view->font().pointSizeF());
    const int width = QFontMetrics(measured).horizontalAdvance(ui::LongRuler);
    QVERIFY(width > view->viewport()->width());
    QCoreApplication::processEvents();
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
    QFile(inProgram).open(QIODevice::WriteOnly);

    // From the program folder itself, from two folders below one holding Help, from elsewhere.
    QCOMPARE(calllog::listingHelpFile(program, program), inProgram);
    QVERIFY(QDir().mkpath(program + QStringLiteral("/x/y")));
    QCOMPARE(QFileInfo(calllog::listingHelpFile(program + QStringLiteral("/x/y"),
                                                top.filePath(QStringLiteral("none"))))
                 .canonicalFilePath(),
             QFileInfo(inProgram).canonicalFilePath());
    QCOMPARE(calllog::listingHelpFile(top.filePath(QStringLiteral("elsewhere")), program),
             inProgram);
    // Nowhere: the current directory's, for the viewer to report.
    QCOMPARE(calllog::listingHelpFile(top.filePath(QStringLiteral("elsewhere")),
                                      top.filePath(QStringLiteral("none"))),
             top.filePath(QStringLiteral("elsewhere/Help/Calvora.hlp")));
}

QTEST_MAIN(TestCallLines)
#include "tst_calllines.moc"
