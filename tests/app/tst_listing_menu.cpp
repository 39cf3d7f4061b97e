/*
 * Drives the five call-log listings through a real app::Menu built on a listing folder made with
 * testing::Four. Tests open listings from toolbar buttons 14 to 18 or from their menu items, then
 * check the button's value, the listing's sub-window in the MDI area, its first line, and which
 * window comes forward after others close. init() builds the folder, the services and the menu in
 * that order. cleanup() releases them in reverse and flushes deferred deletes right after the
 * menu, so closed sub-windows are destroyed before the services and folder go.
 */
#include "support/ListingWindows.h"

#include "app/Erreur.h"
#include "app/Menu.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The listings through the real main window: its toolbar buttons and menu entries open them,
// each in the client area, and their "Fermer" releases the button.
class TestListingMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openedByTheCommand_data();
    void openedByTheCommand();
    void refusedDuringCall();
    void openListingComesForward_data();
    void openListingComesForward();
    void closingGoesBackToThePreviousWindow();

private:
    // The child window in front: the active one, drawn over the others.
    QWidget* inFront() const {
        // A window counts as in front only when it is the active sub-window and also last in
        // stacking order. An active window that is not on top, or an empty area, gives nullptr.
        QMdiArea* area = menu_->MDIClient;
        QMdiSubWindow* active = area->activeSubWindow();
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        if (!active || stack.isEmpty() || stack.last() != active)
            return nullptr;
        return active->widget();
    }

    calllog::Listing* listing(const QString& name) const {
        // Looks the listing up by object name under the menu. A closed listing is found until its
        // deferred delete has run.
        return menu_->findChild<calllog::Listing*>(name);
    }

    // Reset in reverse order in cleanup(): menu, then services, then folder.
    std::unique_ptr<testing::ListingFolder> folder_;
    std::unique_ptr<testing::TestServices> test_;
    std::unique_ptr<app::Menu> menu_;
};

void TestListingMenu::init() {
    folder_ = std::make_unique<testing::ListingFolder>(testing::Four);
    test_ = std::make_unique<testing::TestServices>(folder_->path());
    menu_ = std::make_unique<app::Menu>(*test_->services);
    menu_->load();
}

void TestListingMenu::cleanup() {
    menu_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test_.reset();
    folder_.reset();
}

void TestListingMenu::openedByTheCommand_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("firstLine");
    // kind indexes testing::Listings for the window's object name and also picks the toolbar
    // button; firstLine is the top line of that listing for the four-call folder.
    QTest::newRow("Par_Index") << int(testing::Index) << "mnuIndex"
                               << "1     (04 55 - Zoé)";
    QTest::newRow("Par_Num") << int(testing::Num) << "mnuNumero"
                             << "01 22   (émile )";
    QTest::newRow("Par_Noms") << int(testing::Noms) << "mnuNom"
                              << "ÉLODIE   (02 44)";
    QTest::newRow("Par_Dates") << int(testing::Dates) << "mnuDates"
                               << "01/02/00   (01 22  -  émile)";
    QTest::newRow("Par_Heures") << int(testing::Heures) << "mnuHeures"
                                << "07:45:00   ( 00:00:30)   03 33 - Eric";
}

void TestListingMenu::openedByTheCommand() {
    QFETCH(int, kind);
    QFETCH(QString, item);
    QFETCH(QString, firstLine);
    const QString name = QLatin1String(testing::Listings[kind].name);
    // The listing buttons follow the order of testing's kinds, starting at button 14.
    const int button = 14 + kind;
    auto* menuItem = menu_->findChild<QAction*>(item);
    QVERIFY(menuItem);

    // Each row runs twice, first through the toolbar button and then through the menu item. Each
    // pass closes the listing, so the second pass must open a fresh one.
    for (const bool fromMenu : {false, true}) {
        if (fromMenu)
            menuItem->trigger();
        else
            menu_->toolButton(button)->click();
        calllog::Listing* opened = listing(name);
        QVERIFY(opened);
        // An open listing holds its toolbar button at 1; Fermer sets it back to 0.
        QCOMPARE(menu_->toolbar().value(ui::ToolButton(button)), 1);
        auto* sub = qobject_cast<QMdiSubWindow*>(opened->parentWidget());
        QVERIFY(sub);
        QCOMPARE(menu_->findChild<QMdiArea*>()->activeSubWindow(), sub);
        QVERIFY(opened->isVisible());
        QCOMPARE(testing::ListingWindow::linesOf(*opened).first(), firstLine);
        // Text8 shows 4, matching the folder made with testing::Four.
        QCOMPARE(opened->Text8->text(), QStringLiteral("4"));
        QVERIFY(!opened->Text1->text().isEmpty());

        opened->cmdFermer->click();
        QCOMPARE(menu_->toolbar().value(ui::ToolButton(button)), 0);
        // The closed listing is deleted only later, so deferred deletes are flushed before
        // checking that it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!listing(name));
    }
}

void TestListingMenu::refusedDuringCall() {
    // A call in progress makes the command refuse. The queued shot reads the warning's second line
    // and presses OK so the click can return. If no warning was loaded, warned stays empty and the
    // comparison fails.
    menu_->callSession().start(QTime(10, 0));
    QString warned;
    QTimer::singleShot(0, menu_.get(), [this, &warned] {
        if (app::Erreur* erreur = menu_->erreur()) {
            warned = erreur->Label2->text();
            erreur->cmdOK->click();
        }
    });
    menu_->toolButton(17)->click();
    QCOMPARE(warned, QStringLiteral("La liste complète pourra être affiché dès"));
    QVERIFY(!listing(QStringLiteral("Par_Dates")));
    // Although the listing was refused, button 17 is left pressed.
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Dates), 1);
}

void TestListingMenu::openListingComesForward_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("toolbar") << false;
    QTest::newRow("menu") << true;
}

void TestListingMenu::openListingComesForward() {
    QFETCH(bool, fromMenu);
    menu_->toolButton(14)->click();
    calllog::Listing* index = listing(QStringLiteral("Par_Index"));
    menu_->toolButton(15)->click();
    QCOMPARE(inFront(), listing(QStringLiteral("Par_Num")));
    // The first line is taken before the command runs again. Finding it unchanged, on the same
    // object, shows the open listing was raised, not rebuilt.
    const QString firstLine = testing::ListingWindow::linesOf(*index).first();
    if (fromMenu)
        menu_->mnuIndex->trigger();
    else
        menu_->toolButton(14)->click();
    QCOMPARE(listing(QStringLiteral("Par_Index")), index);
    QCOMPARE(inFront(), index);
    QCOMPARE(testing::ListingWindow::linesOf(*index).first(), firstLine);
}

void TestListingMenu::closingGoesBackToThePreviousWindow() {
    // Opened in turn over the directory, then the first one brought forward again.
    menu_->toolButton(14)->click();
    menu_->toolButton(15)->click();
    menu_->toolButton(16)->click();
    // After opening 14, 15 and 16 in turn and then 14 again, the stack from the bottom is Num,
    // Noms, Index. Each close therefore brings forward the window opened or raised just before it.
    menu_->toolButton(14)->click();
    QCOMPARE(inFront(), listing(QStringLiteral("Par_Index")));
    listing(QStringLiteral("Par_Index"))->cmdFermer->click();
    QCOMPARE(inFront(), listing(QStringLiteral("Par_Noms")));
    listing(QStringLiteral("Par_Noms"))->cmdFermer->click();
    QCOMPARE(inFront(), listing(QStringLiteral("Par_Num")));
}

QTEST_MAIN(TestListingMenu)
#include "tst_listing_menu.moc"
