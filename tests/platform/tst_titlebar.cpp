// What the system's title bar shows for a window's title. Offscreen there is no title bar to
// read; CTest also runs this test on a virtual X server when xvfb-run is installed.
#include "platform/TitleBar.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

class TestTitleBar : public QObject {
    Q_OBJECT

private slots:
    void emptyTitleShowsEmpty_data() {
        QTest::addColumn<QStringList>("titles"); // given in turn; the first before showing
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty from the start") << QStringList{QString()} << QString();
        QTest::newRow("emptied while shown")
            << QStringList{QStringLiteral("Erreur !..."), QString()} << QString();
        QTest::newRow("named after being empty")
            << QStringList{QString(), QStringLiteral("Erreur de lecture !...")}
            << QStringLiteral("Erreur de lecture !...");
    }

    void emptyTitleShowsEmpty() {
        QFETCH(QStringList, titles);
        QFETCH(QString, shown);
        QWidget window;
        platform::keepEmptyTitleBar(&window);
        window.setWindowTitle(titles.takeFirst());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString& title : titles)
            window.setWindowTitle(title);
        const std::optional<QString> text = platform::titleBarText(&window);
        if (!text)
            QSKIP(qPrintable(QStringLiteral("no title bar to read on the platform ") +
                             QGuiApplication::platformName()));
        QCOMPARE(*text, shown);
        QCOMPARE(window.windowTitle(), shown);
    }
};

QTEST_MAIN(TestTitleBar)
#include "tst_titlebar.moc"
