/*
 * Tests the flashing warning window app::Erreur: the rounding of its flash interval, the fixed
 * first line and the geometry set on construction, and how OK, Escape and the close box end a
 * modal run. Tests that need the window up queue a zero-delay single shot before exec(), so the
 * lambda runs inside the window's own event loop and ends it. Afterwards closedByBox() tells which
 * way the run ended. TmrFlash_Timer() is called directly to step the title between the caption and
 * an empty string without waiting on the timer.
 */
#include "app/Erreur.h"
#include "platform/TitleBar.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestErreur : public QObject {
    Q_OBJECT
private slots:
    void flashInterval_data();
    void flashInterval();
    void loadSetsFixedLineAndFlashing();
    void okHidesAndKeepsTexts();
    void tickSwitchesTitle();
    void escapeDoesNotClose();
    void closeBoxUnloads();
    void titleBarEmptyBetweenFlashes();
};

void TestErreur::flashInterval_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("interval");
    // Each row expects 1000 divided by the rate, rounded to the nearest millisecond with exact
    // halves going to the even neighbour: 1000/3 = 333.3 gives 333, 1000/6 = 166.7 gives 167, and
    // 1000/16 = 62.5 gives 62 rather than 63.
    QTest::newRow("three a second") << 3.0 << 333;
    QTest::newRow("exact") << 4.0 << 250;
    QTest::newRow("rounded up") << 6.0 << 167;
    QTest::newRow("half to even 62.5") << 16.0 << 62;
    QTest::newRow("half to even 12.5") << 80.0 << 12;
    QTest::newRow("half to even 2.5") << 400.0 << 2;
}

void TestErreur::flashInterval() {
    QFETCH(double, rate);
    QFETCH(int, interval);
    QCOMPARE(app::flashInterval(rate), interval);
}

void TestErreur::loadSetsFixedLineAndFlashing() {
    app::Erreur erreur;
    QCOMPARE(erreur.caption(), QStringLiteral("Erreur !..."));
    QCOMPARE(erreur.windowTitle(), QStringLiteral("Erreur !..."));
    QCOMPARE(erreur.Label1->text(), QStringLiteral(" La communication est en cours..."));
    // The size given is the outer one, with the frame that the window system gives it.
    erreur.winId();
    QCOMPARE(erreur.frameGeometry().size(), ui::twipsSize(4695, 2100));
    // The timer already runs on construction, before any show or exec, at the 333 ms that the
    // first data row gives for three flashes a second.
    QCOMPARE(erreur.TmrFlash->interval(), 333);
    QVERIFY(erreur.TmrFlash->isActive());
    QVERIFY(erreur.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(erreur.windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Geometries are written in twips and converted through the same ui helpers the window uses,
    // so the comparison holds at any screen resolution.
    QCOMPARE(erreur.Label2->geometry(), ui::twipsRect(0, 525, 4515, 195));
    QCOMPARE(erreur.Label3->geometry(), ui::twipsRect(0, 825, 4605, 195));
    QCOMPARE(erreur.cmdOK->text(), QStringLiteral("&OK"));
    QCOMPARE(erreur.cmdOK->geometry(), ui::twipsRect(1650, 1275, 1140, 390));
}

void TestErreur::okHidesAndKeepsTexts() {
    app::Erreur erreur;
    erreur.setCaption(QStringLiteral("Erreur de lecture !..."));
    erreur.Label2->setText(QStringLiteral("deux"));
    erreur.Label3->setText(QStringLiteral("trois"));
    bool shown = false;
    // Queued with zero delay, the lambda fires only once exec() is spinning, so it sees the window
    // shown and modal; its click is what lets exec() return.
    QTimer::singleShot(0, &erreur, [&] {
        shown = erreur.isVisible() && erreur.isModal();
        erreur.cmdOK->click();
    });
    erreur.exec();
    QVERIFY(shown);
    // OK only hides the window: the caption, both lines and the running timer are all read back
    // unchanged afterwards.
    QVERIFY(!erreur.isVisible());
    QVERIFY(!erreur.closedByBox());
    QCOMPARE(erreur.caption(), QStringLiteral("Erreur de lecture !..."));
    QCOMPARE(erreur.Label2->text(), QStringLiteral("deux"));
    QCOMPARE(erreur.Label3->text(), QStringLiteral("trois"));
    QVERIFY(erreur.TmrFlash->isActive());
}

void TestErreur::tickSwitchesTitle() {
    app::Erreur erreur;
    erreur.setCaption(QStringLiteral("Erreur de fermeture !..."));
    // The first tick blanks the title and the second restores the caption, so the title alternates
    // on every tick.
    erreur.TmrFlash_Timer();
    QCOMPARE(erreur.windowTitle(), QString());
    erreur.TmrFlash_Timer();
    QCOMPARE(erreur.windowTitle(), QStringLiteral("Erreur de fermeture !..."));
    // A new caption shows at once, whatever the phase.
    erreur.TmrFlash_Timer();
    erreur.setCaption(QStringLiteral("Erreur de lecture !..."));
    QCOMPARE(erreur.windowTitle(), QStringLiteral("Erreur de lecture !..."));
    QCOMPARE(erreur.caption(), QStringLiteral("Erreur de lecture !..."));
}

void TestErreur::escapeDoesNotClose() {
    app::Erreur erreur;
    bool stillShown = false;
    QTimer::singleShot(0, &erreur, [&] {
        // After Escape the window must still be visible; the OK click then ends the loop, and
        // closedByBox() stays false because the close box played no part.
        QTest::keyClick(&erreur, Qt::Key_Escape);
        stillShown = erreur.isVisible();
        erreur.cmdOK->click();
    });
    erreur.exec();
    QVERIFY(stillShown);
    QVERIFY(!erreur.closedByBox());
}

void TestErreur::closeBoxUnloads() {
    app::Erreur erreur;
    // close() goes through the same path as the title bar's close box, which is what sets
    // closedByBox().
    QTimer::singleShot(0, &erreur, [&] { erreur.close(); });
    erreur.exec();
    QVERIFY(!erreur.isVisible());
    QVERIFY(erreur.closedByBox());
}

void TestErreur::titleBarEmptyBetweenFlashes() {
    app::Erreur erreur;
    erreur.setCaption(QStringLiteral("Erreur de fermeture !..."));
    // Shown and exposed first, so the platform has a real title bar to read.
    erreur.show();
    QVERIFY(QTest::qWaitForWindowExposed(&erreur));
    erreur.TmrFlash_Timer();
    const std::optional<QString> text = platform::titleBarText(&erreur);
    // titleBarText() yields no value where the platform cannot read a title bar, and the test is
    // skipped rather than failed.
    if (!text)
        QSKIP("no title bar to read on this platform");
    QCOMPARE(*text, QString());
    erreur.TmrFlash_Timer();
    QCOMPARE(platform::titleBarText(&erreur), QStringLiteral("Erreur de fermeture !..."));
}

QTEST_MAIN(TestErreur)
#include "tst_erreur.moc"
