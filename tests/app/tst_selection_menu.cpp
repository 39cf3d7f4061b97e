#include "support/LogFolder.h"
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Menu.h"
#include "calllog/Selection.h"
#include "storage/Paths.h"

#include <QLineEdit>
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

} // namespace

// The selection window opened by the main window's command.
class SelectionMenu : public QObject {
    Q_OBJECT
private slots:
    void throughTheMainWindow();
};

void SelectionMenu::throughTheMainWindow() {
    QTemporaryDir dir;
    testing::layOutProgramFolder(dir.path());
    for (const Comm& c : Three)
        testing::addCall(storage::callLogPath(dir.path()), c);
    testing::TestServices test(dir.path());
    {
        app::Menu menu(*test.services);
        menu.load();
        menu.toolButton(21)->click();
        auto* sel = menu.findChild<Selection*>();
        QVERIFY(sel);
        QCOMPARE(menu.toolbar().value(ui::ToolButton::Selections), 1);
        QCOMPARE(menu.MDIClient->activeSubWindow()->widget(), sel);
        QCOMPARE(sel->Text8->text(), QStringLiteral("3"));
        QCOMPARE(sel->Text1->text(), QStringLiteral("5"));
        // The menu entry brings the open window forward without loading it again.
        sel->BtnDernier->click();
        menu.mnuSelection->trigger();
        QCOMPARE(menu.findChildren<Selection*>().size(), 1);
        QCOMPARE(sel->Text1->text(), QStringLiteral("3"));
        sel->cmdFermer->click();
        QCOMPARE(menu.toolbar().value(ui::ToolButton::Selections), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!menu.findChild<Selection*>());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(SelectionMenu)
#include "tst_selection_menu.moc"
