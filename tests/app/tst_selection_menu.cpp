/*
 * Checks the call-log selection window as reached from the main window, over a program folder
 * seeded with three calls. One test opens the window with tool button 21 and checks the toolbar
 * count, the active subwindow and the first record shown. It then checks that the menu entry
 * reuses the open window and that closing it clears the count. The other test checks that an
 * access key shared by several buttons moves focus among them in turn instead of pressing any.
 */
#include "support/LogFolder.h"
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Menu.h"
#include "calllog/Selection.h"
#include "storage/Paths.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using calllog::Selection;
using common::Comm;
using testing::call;

namespace {

// Numbers B, A, A with indexes 3, 7 and 5: listed as A/5, A/7, B/3.
const QList<Comm> Three{call(3, QStringLiteral("02 22"), QStringLiteral("Bernard")),
                        call(7, QStringLiteral("01 11"), QStringLiteral("Martin")),
                        call(5, QStringLiteral("01 11"), QStringLiteral("Dupont"))};

// A program folder holding the three calls, for a main window to be made over it.
struct ThreeCalls {
    // Lays out a fresh folder and appends the calls in the listed order, B first. The A/5-first
    // listing checked later must therefore come from the window's own ordering.
    ThreeCalls() {
        testing::layOutProgramFolder(dir.path());
        for (const Comm& c : Three)
            testing::addCall(storage::callLogPath(dir.path()), c);
    }
    QTemporaryDir dir;
};

} // namespace

// The selection window opened by the main window's command.
class SelectionMenu : public QObject {
    Q_OBJECT
private slots:
    void throughTheMainWindow();
    void sharedAccessKeysTakeTurns_data();
    void sharedAccessKeysTakeTurns();
};

void SelectionMenu::throughTheMainWindow() {
    const ThreeCalls folder;
    testing::TestServices test(folder.dir.path());
    {
        app::Menu menu(*test.services);
        menu.load();
        menu.toolButton(21)->click();
        auto* sel = menu.findChild<Selection*>();
        QVERIFY(sel);
        QCOMPARE(menu.toolbar().value(ui::ToolButton::Selections), 1);
        QCOMPARE(menu.MDIClient->activeSubWindow()->widget(), sel);
        // Text8 shows the record count and Text1 the current index: 5, the first record in
        // number-then-index order.
        QCOMPARE(sel->Text8->text(), QStringLiteral("3"));
        QCOMPARE(sel->Text1->text(), QStringLiteral("5"));
        // The menu entry brings the open window forward without loading it again.
        sel->BtnDernier->click();
        menu.mnuSelection->trigger();
        QCOMPARE(menu.findChildren<Selection*>().size(), 1);
        // Text1 still shows 3, the record BtnDernier moved to, so triggering the menu entry kept
        // the window where it was.
        QCOMPARE(sel->Text1->text(), QStringLiteral("3"));
        sel->cmdFermer->click();
        QCOMPARE(menu.toolbar().value(ui::ToolButton::Selections), 0);
        // Closing schedules the window's deletion. Running the deferred deletes removes it before
        // findChild looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!menu.findChild<Selection*>());
    }
    // Flushes the deletions left by the menu's own destruction before the folder goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SelectionMenu::sharedAccessKeysTakeTurns_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("focused"); // after each press, none of them pressed
    // "&Annuler la modification" is disabled while browsing.
    QTest::newRow("Alt+A") << int(Qt::Key_A) << QStringList{"cmdDates", "cmdAide", "cmdDates"};
    QTest::newRow("Alt+M") << int(Qt::Key_M)
                           << QStringList{"cmdModifier", "cmdGroupe_Noms", "cmdModifier"};
    QTest::newRow("Alt+O") << int(Qt::Key_O) << QStringList{"cmdNum", "cmdGroupe_Num", "cmdNum"};
}

void SelectionMenu::sharedAccessKeysTakeTurns() {
    QFETCH(int, key);
    QFETCH(QStringList, focused);
    const ThreeCalls folder;
    testing::TestServices test(folder.dir.path());
    {
        app::Menu menu(*test.services);
        menu.load();
        menu.activateWindow();
        // Key clicks are sent to the focus widget, which needs the menu to be the active window.
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        menu.toolButton(21)->click();
        auto* sel = menu.findChild<Selection*>();
        QVERIFY(sel);
        int pressed = 0;
        for (QPushButton* button : sel->commandButtons()) {
            // Every command button's clicks are rewired to a counter. A press made through an
            // access key would then raise the count without running the button's action.
            QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
            QObject::connect(button, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        }
        // Focus starts on the list, so the first press goes to the first button that holds the
        // key.
        sel->List1->setFocus();
        QStringList seen;
        for (int press = 0; press < focused.size(); ++press) {
            // Each press goes to whatever has focus after the previous press. The expected lists
            // show that the third press wraps back to the first button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
            seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                 : QString());
        }
        QCOMPARE(seen, focused);
        QCOMPARE(pressed, 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(SelectionMenu)
#include "tst_selection_menu.moc"
