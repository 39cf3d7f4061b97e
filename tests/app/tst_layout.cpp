#include "support/LayoutCheck.h"
#include "support/LogFolder.h"
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Menu.h"
#include "calling/Agenda.h"
#include "calling/Calvora.h"
#include "calllog/GroupReport.h"
#include "calllog/Listing.h"
#include "calllog/Selection.h"
#include "storage/Paths.h"
#include "ui/Look.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <type_traits>

using OpenWindow = std::function<QWidget*(app::Menu&)>;
Q_DECLARE_METATYPE(OpenWindow)

// Every window as the program shows it, inside the main window's frame and with the program's
// fonts: each control lies wholly inside its window and each text fits its control. The
// directory's two limit labels and its Imprimer button keep their places, where this frame's
// client area, narrower than the one they were placed for, cuts a few pixels of them.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::substituteFonts(); }
    void everyWindowFits_data();
    void everyWindowFits();
};

namespace {

template <class Window> OpenWindow opener() {
    return [](app::Menu& menu) -> QWidget* {
        // The calling windows are made with the call in progress.
        if constexpr (std::is_constructible_v<Window, ui::MainFrame&, calling::CallSession&>)
            return &menu.open<Window>(menu.callSession());
        else
            return &menu.open<Window>();
    };
}

} // namespace

void TestLayout::everyWindowFits_data() {
    QTest::addColumn<OpenWindow>("open");
    QTest::addColumn<QStringList>("passingTheEdge"); // controls allowed past the window's edge
    QTest::newRow("Agenda") << opener<calling::Agenda>()
                            << QStringList{"Label3", "Label5", "cmdImprimer"};
    QTest::newRow("Calvora") << opener<calling::Calvora>() << QStringList();
    QTest::newRow("Par_Index") << opener<calllog::Par_Index>() << QStringList();
    QTest::newRow("Par_Num") << opener<calllog::Par_Num>() << QStringList();
    QTest::newRow("Par_Noms") << opener<calllog::Par_Noms>() << QStringList();
    QTest::newRow("Par_Dates") << opener<calllog::Par_Dates>() << QStringList();
    QTest::newRow("Par_Heures") << opener<calllog::Par_Heures>() << QStringList();
    QTest::newRow("Selection") << opener<calllog::Selection>() << QStringList();
    QTest::newRow("ReportNom") << opener<calllog::ReportNom>() << QStringList();
    QTest::newRow("ReportNum") << opener<calllog::ReportNum>() << QStringList();
    QTest::newRow("ReportDate") << opener<calllog::ReportDate>() << QStringList();
}

void TestLayout::everyWindowFits() {
    QFETCH(OpenWindow, open);
    QFETCH(QStringList, passingTheEdge);
    QTemporaryDir folder;
    testing::layOutProgramFolder(folder.path());
    testing::addCall(
        storage::callLogPath(folder.path()),
        testing::call(0, QStringLiteral("01 23 45 67 89"), QStringLiteral("Émile Dupont-Lefèvre")));
    testing::TestServices test(folder.path());
    {
        app::Menu menu(*test.services);
        menu.load();
        QWidget* window = open(menu);
        QVERIFY(menu.subWindowOf(window));
        QVERIFY(window->isVisible());
        QStringList faults = testing::layoutFaults(window);
        faults.removeIf([&](const QString& fault) {
            return fault.contains(QStringLiteral(" is not wholly inside ")) &&
                   passingTheEdge.contains(fault.section(QLatin1Char(' '), 0, 0));
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
