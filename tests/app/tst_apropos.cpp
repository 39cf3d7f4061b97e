/*
 * Tests the about box by driving the menu's command inside a temporary program folder with test
 * services. Each test schedules a step on a zero timer and then triggers the command; the
 * command's modal loop runs that step, and the test afterwards checks what the step recorded. The
 * tests cover modality, the toolbar entry, label texts and size, link clicks sent to the shell
 * service, link colours, cursor shapes, and a hand cursor read from the cursor file.
 */
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Apropos.h"
#include "app/Menu.h"
#include "storage/Paths.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QColor textColour(const QLabel* label) {
    // A link's colour is read from the palette's WindowText role.
    return label->palette().color(QPalette::WindowText);
}

void moveOver(QWidget* widget, QPoint pos) {
    // The move is sent synchronously with no button held, so the widget's move handler has already
    // run when the cursor is read on the next line.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class TestApropos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandShowsBoxModally();
    void linkClickOpensAndTurnsPurple_data();
    void linkClickOpensAndTurnsPurple();
    void okReleasesButtonAndNextShowingIsFresh();
    void closeBoxReleasesButton();
    void pointerOverLinksAndBackground();
    void handIconLoadedWhenPresent();
    void handPointsWithItsFingertip_data();
    void handPointsWithItsFingertip();

private:
    // Runs the about command; inside the modal loop, hands the box to the given step, which
    // must close it.
    void showAndRun(const std::function<void(app::Apropos*)>& step);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<testing::TestServices> test_;
    std::unique_ptr<app::Menu> menu_;
    bool ran_ = false;
};

void TestApropos::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    testing::layOutProgramFolder(dir_->path());
    // Without a cursor file the box uses Qt's pointing hand; the hand-icon tests write the file
    // themselves.
    QFile::remove(dir_->path() + QLatin1Char('/') + storage::CursorFile);
    test_ = std::make_unique<testing::TestServices>(dir_->path());
    menu_ = std::make_unique<app::Menu>(*test_->services);
    menu_->load();
}

void TestApropos::cleanup() {
    menu_.reset();
    // Deferred deletes are flushed so that widgets the menu scheduled for deletion are gone before
    // the services they use are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test_.reset();
    dir_.reset();
}

void TestApropos::showAndRun(const std::function<void(app::Apropos*)>& step) {
    ran_ = false;
    // The timer fires only after trigger has entered the box's modal loop. If the box is missing
    // or hidden, ran_ stays false and the check below fails. A box the step leaves open is closed
    // with OK so that trigger can return.
    QTimer::singleShot(0, menu_.get(), [this, step] {
        auto* box = menu_->findChild<app::Apropos*>(QStringLiteral("Apropos"));
        if (!box || !box->isVisible())
            return;
        ran_ = true;
        step(box);
        if (box->isVisible())
            box->cmdOK->click();
    });
    menu_->findChild<QAction*>(QStringLiteral("mnuApropos"))->trigger();
    QVERIFY(ran_);
    // The box must no longer exist once closed, which means every showing builds a new one.
    QVERIFY(!menu_->findChild<app::Apropos*>(QStringLiteral("Apropos")));
}

void TestApropos::commandShowsBoxModally() {
    bool modal = false;
    int button5 = -1;
    QStringList texts;
    QString title;
    QSize size;
    const QString tipBefore = menu_->tip();
    showAndRun([&](app::Apropos* box) {
        // Modality is checked both on the flag and on the application's active modal widget.
        modal = box->isModal() && QApplication::activeModalWidget() == box;
        button5 = menu_->toolbar().value(ui::ToolButton::Apropos);
        title = box->windowTitle();
        size = box->frameGeometry().size();
        for (const QLabel* label : {box->Label8, box->MailMRV, box->Label1, box->MailCV,
                                    box->Label7, box->SiteCV, box->Label4, box->Label6})
            texts << label->text();
        texts << box->cmdOK->text();
        moveOver(box->MailCV, QPoint(2, 2));
        // The moves over a link and over the background let the last check show that the menu's
        // tip is untouched by them.
        moveOver(box, QPoint(2, box->height() - 2));
    });
    QVERIFY(modal);
    QCOMPARE(button5, 1);
    QCOMPARE(title, QStringLiteral("A propos"));
    QCOMPARE(size, QSize(389, 330));
    QCOMPARE(texts, (QStringList{"Email auteur :", "auteur@calvora.invalid",
                                 "Email Calvora :", "contact@calvora.invalid", "Site Web :",
                                 "https://calvora.invalid/", "CALVORA", "Version 4.11", "&OK"}));
    QCOMPARE(menu_->tip(), tipBefore);
}

void TestApropos::linkClickOpensAndTurnsPurple_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::newRow("author") << "MailMRV"
                            << "mailto:auteur@calvora.invalid";
    QTest::newRow("product") << "MailCV"
                             << "mailto:contact@calvora.invalid";
    QTest::newRow("site") << "SiteCV"
                          << "https://calvora.invalid/";
}

// Each row clicks one link twice. Both clicks reach the shell with the same target, and the link
// turns from (0,0,192) to purple. The other two links keep #0000c0, which is the same blue.
void TestApropos::linkClickOpensAndTurnsPurple() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    QColor before, after;
    QStringList othersAfter;
    showAndRun([&](app::Apropos* box) {
        auto* label = box->findChild<QLabel*>(link);
        before = textColour(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::mouseClick(label, Qt::LeftButton);
        after = textColour(label);
        for (const QLabel* other : {box->MailMRV, box->MailCV, box->SiteCV})
            if (other != label)
                othersAfter << textColour(other).name();
    });
    QCOMPARE(before, QColor(0, 0, 192));
    QCOMPARE(after, QColor(128, 0, 128));
    QCOMPARE(othersAfter, (QStringList{"#0000c0", "#0000c0"}));
    QCOMPARE(test_->shell->targets, (QStringList{target, target}));
}

void TestApropos::okReleasesButtonAndNextShowingIsFresh() {
    showAndRun([](app::Apropos* box) {
        QTest::mouseClick(box->SiteCV, Qt::LeftButton);
        box->cmdOK->click();
    });
    // OK resets the toolbar entry to 0. In the next showing the clicked link is blue again, so the
    // visited colour does not outlive a box.
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Apropos), 0);
    QColor site;
    showAndRun([&](app::Apropos* box) { site = textColour(box->SiteCV); });
    QCOMPARE(site, QColor(0, 0, 192));
}

void TestApropos::closeBoxReleasesButton() {
    showAndRun([](app::Apropos* box) { box->close(); });
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Apropos), 0);
}

void TestApropos::pointerOverLinksAndBackground() {
    QList<Qt::CursorShape> shapes;
    // The box's own cursor is read each time. A link gives the hand and a plain label leaves it.
    // The background gives the arrow, as does the spot of the Line2 rule after leaving a link,
    // which shows the rule passes the mouse through. The OK button keeps an arrow.
    showAndRun([&](app::Apropos* box) {
        moveOver(box->MailMRV, QPoint(2, 2));
        shapes << box->cursor().shape();
        // A label with no move handler of its own keeps the hand.
        moveOver(box->Label4, QPoint(2, 2));
        shapes << box->cursor().shape();
        // Bare background, below the version line.
        moveOver(box, QPoint(2, box->height() - 2));
        shapes << box->cursor().shape();
        // A rule lets the mouse through to the background.
        moveOver(box->SiteCV, QPoint(2, 2));
        moveOver(box, QPoint(2, box->Line2->geometry().center().y()));
        shapes << box->cursor().shape();
        shapes << box->cmdOK->cursor().shape();
    });
    QCOMPARE(shapes, (QList<Qt::CursorShape>{Qt::PointingHandCursor, Qt::PointingHandCursor,
                                             Qt::ArrowCursor, Qt::ArrowCursor, Qt::ArrowCursor}));
}

void TestApropos::handIconLoadedWhenPresent() {
    // The test writes a 32×32 ICO holding a vertical line at x 16 from y 4 to 27, and skips when
    // no ICO writer is available. Hovering a link then gives a bitmap cursor, and Image1 holds a
    // picture.
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::transparent);
    for (int y = 4; y < 28; ++y)
        hand.setPixel(16, y, qRgb(0, 0, 0));
    const QString path = dir_->path() + QLatin1Char('/') + storage::CursorFile;
    if (!hand.save(path, "ICO"))
        QSKIP("no ICO writer here");
    Qt::CursorShape shape = Qt::ArrowCursor;
    bool picture = false;
    showAndRun([&](app::Apropos* box) {
        moveOver(box->MailCV, QPoint(2, 2));
        shape = box->cursor().shape();
        picture = !box->Image1->pixmap().isNull();
    });
    QCOMPARE(shape, Qt::BitmapCursor);
    QVERIFY(picture);
}

void TestApropos::handPointsWithItsFingertip_data() {
    QTest::addColumn<QImage>("hand");
    QTest::addColumn<QPoint>("hotSpot");
    // The expected hot spot is the middle of the topmost drawn run. A line one pixel wide gives
    // (16,4). Adding x 20 to 24 on row 2 gives ((20+24)/2, 2) = (22,2).
    QTest::newRow("the shipped hand")
        << QImage(QStringLiteral(CALVORA_SOURCE_DIR "/data/HandPoin.ico")) << QPoint(13, 1);
    QImage line(32, 32, QImage::Format_ARGB32);
    line.fill(Qt::transparent);
    for (int y = 4; y < 28; ++y)
        line.setPixel(16, y, qRgb(0, 0, 0));
    QTest::newRow("a finger one pixel wide") << line << QPoint(16, 4);
    QImage wide = line;
    for (int x = 20; x <= 24; ++x)
        wide.setPixel(x, 2, qRgb(0, 0, 0));
    QTest::newRow("a fingertip five pixels wide") << wide << QPoint(22, 2);
}

void TestApropos::handPointsWithItsFingertip() {
    QFETCH(QImage, hand);
    QFETCH(QPoint, hotSpot);
    QVERIFY(!hand.isNull());
    if (!hand.save(dir_->path() + QLatin1Char('/') + storage::CursorFile, "ICO"))
        QSKIP("no ICO writer here");
    QPoint shown;
    showAndRun([&](app::Apropos* box) {
        moveOver(box->SiteCV, QPoint(2, 2));
        // The hot spot is taken from the box's cursor after hovering a link.
        shown = box->cursor().hotSpot();
    });
    QCOMPARE(shown, hotSpot);
}

QTEST_MAIN(TestApropos)
#include "tst_apropos.moc"
