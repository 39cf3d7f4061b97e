/*
 * Tests the main window app::Menu over a freshly laid-out program folder. It covers the menus, the
 * 21-slot toolbar and the state after load(); then the clock caption, port choice, access keys,
 * tips and child-window placement; and last the commands that open windows, refuse during a call,
 * quit, show help or read the report file. init() builds the folder, the test services and the
 * menu, in that order. Tests then read the menu's members and the doubles in TestServices: the
 * prompter's messages and queued answers, the clock, help requests and endCalls. Modal windows are
 * answered by zero-delay single shots queued before the command that shows them.
 */
#include "support/ProgramFolder.h"
#include "support/TestServices.h"

#include "app/Erreur.h"
#include "app/Menu.h"
#include "calling/Agenda.h"
#include "calling/CallStore.h"
#include "calling/Calvora.h"
#include "common/DayOfCounter.h"
#include "platform/TitleBar.h"
#include "storage/Paths.h"
#include "ui/Twips.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What the warning window showed while it was up.
struct SeenWarning {
    bool seen = false;
    // True only when the window is modal and also the application's active modal widget, that is,
    // while it is being run modally.
    bool modal = false;
    QString caption;
    QString line1;
    QString line2;
    QString line3;
};

// Once the command shows the warning modally, reads it and presses its OK button.
void answerWarning(app::Menu& menu, SeenWarning& seen) {
    // Queued before the command, the shot fires once the command's modal loop spins. It finds the
    // window by the object name "Erreur". If none is visible it returns and leaves seen false,
    // which the caller's check then reports.
    QTimer::singleShot(0, &menu, [&menu, &seen] {
        auto* erreur = menu.findChild<app::Erreur*>(QStringLiteral("Erreur"));
        if (!erreur || !erreur->isVisible())
            return;
        seen.seen = true;
        seen.modal = erreur->isModal() && QApplication::activeModalWidget() == erreur;
        seen.caption = erreur->caption();
        seen.line1 = erreur->Label1->text();
        seen.line2 = erreur->Label2->text();
        seen.line3 = erreur->Label3->text();
        // The click hides the window and ends its loop, so the command that showed it can return.
        erreur->cmdOK->click();
    });
}

// Records a key press of F1 wherever it lands.
class KeyRecorder : public QObject {
public:
    int f1Presses = 0;

protected:
    // Returns false so that F1 still reaches its target; the filter only counts presses.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
            ++f1Presses;
        return false;
    }
};

// A help viewer that notes the toolbar's button 6 as each request comes in.
class WatchingHelp : public platform::HelpEngine {
public:
    void showTopic(const QString&, const QString&, QWidget*) override {
        // Records button 6's value at the moment each topic request arrives, or -1 when no menu
        // was set. This shows whether the button is held down while help is being shown.
        button6 << (menu ? menu->toolbar().value(ui::ToolButton::Aide) : -1);
    }
    // Search requests are ignored; only topic requests are watched.
    void searchKeyword(const QString&, const QString&, QWidget*) override {}
    app::Menu* menu = nullptr;
    QList<int> button6;
};

// Renders a menu as "text=objectName" items joined by '|', with "-" for a separator, for example
// "Com&1=Com1|Com&2=Com2".
QString menuLayout(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + QLatin1Char('=') + action->objectName());
    return items.join(QLatin1Char('|'));
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menus_data();
    void menus();
    void menuBarOrder();
    void toolbar_data();
    void toolbar();
    void loadState();
    void caption_data();
    void caption();
    void clockTicks();
    void titleBarEmptyBeforeFirstTick();
    void ports_data();
    void ports();
    void closeRefused();
    void accessKeys_data();
    void accessKeys();
    void tips();
    void placeChild_data();
    void placeChild();
    void childWindowOpenedOnceAndClosed();
    void agendaCommandBringsForward();
    void lancerToolbarEnablesStop_data();
    void lancerToolbarEnablesStop();
    void counterCommandsShowFromMenuOnly_data();
    void counterCommandsShowFromMenuOnly();
    void refusedDuringCall_data();
    void refusedDuringCall();
    void commandsWithoutCall_data();
    void commandsWithoutCall();
    void warningKeptThenReloadedAfterCloseBox();
    void quit_data();
    void quit();
    void helpContentsThenSearch();
    void helpSearchBeforeContents();
    void helpContentsPressesSixWhileRunning();
    void reportFileContent_data();
    void reportFileContent();
    void reportFileMissing();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<testing::TestServices> test_;
    std::unique_ptr<app::Menu> menu_;
};

// Order matters: the folder must exist before the services built on its path, and the services
// before the menu that takes them.
void TestMenu::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    testing::layOutProgramFolder(dir_->path());
    test_ = std::make_unique<testing::TestServices>(dir_->path());
    menu_ = std::make_unique<app::Menu>(*test_->services);
    menu_->load();
}

// The menu goes first and deferred deletes are flushed at once, so windows it scheduled for
// deletion are destroyed before the services and the folder are released.
void TestMenu::cleanup() {
    menu_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test_.reset();
    dir_.reset();
}

void TestMenu::menus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("items");
    QTest::newRow("communication")
        << "menuComm"
        << "Gestion de la &Communication"
        << "A&genda=mnuAgenda|-|Lance&ment de Communication=mnuLancer|&Rapport de "
           "Communication=mnuRapport|&Contenu Texte=mnuContenu|-|&Quitter=mnuQuitter";
    QTest::newRow("compteur") << "mnuCompteur"
                              << "&Gestion du Compteur"
                              << "Listing des Index=mnuIndex|Listing des Numé&ros=mnuNumero|"
                                 "Listing des &Noms=mnuNom|Listing des &Dates=mnuDates|Listing "
                                 "des &Heures=mnuHeures|-|Gestion des Sélections=mnuSelection";
    QTest::newRow("ports") << "menuPorts"
                           << "&Ports"
                           << "Com&1=Com1|Com&2=Com2|Com&3=Com3|Com&4=Com4";
    QTest::newRow("about") << "mnuAide"
                           << "A&bout"
                           << "Sommaire=mnuSommaire|&Rechercher sur...=mnuRechercher|-|A "
                              "&propos=mnuApropos";
}

void TestMenu::menus() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, items);
    auto* menu = menu_->findChild<QMenu*>(name);
    QVERIFY(menu);
    QCOMPARE(menu->title(), title);
    QCOMPARE(menuLayout(menu), items);
    // No entry carries a keyboard shortcut; entries are reached only through their access keys.
    for (const QAction* action : menu->actions())
        QVERIFY(action->shortcut().isEmpty());
}

void TestMenu::menuBarOrder() {
    QStringList titles;
    for (const QAction* action : menu_->menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"Gestion de la &Communication", "&Gestion du Compteur", "&Ports",
                                  "A&bout"}));
}

void TestMenu::toolbar_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("toolTip");
    // Both lists are indexed by button number minus one. An empty entry marks a separator slot,
    // which has neither a key nor a tip.
    const QStringList tips{"Répertoire téléphonique",
                           "Lancement de la communication",
                           "Détails de la communication",
                           "Contenu du Fichier-Rapport texte",
                           "A propos du copyright",
                           "Aide du logiciel",
                           {},
                           {},
                           {},
                           "Quitte le programme",
                           {},
                           {},
                           {},
                           "Listing des index",
                           "Listing des numéros",
                           "Listing des noms",
                           "Listing des dates",
                           "Listing des heures",
                           {},
                           {},
                           "Gestion des sélectiopns"};
    const QStringList keys{"agenda", "lancer", "rapport",   "contenu", "apropos", "aide",
                           {},       {},       {},          "quitter", {},        {},
                           {},       "index",  "numeros",   "noms",    "dates",   "heures",
                           {},       {},       "selections"};
    // Rows are named by button number, 1 to 21.
    for (int button = 1; button <= 21; ++button) {
        QTest::addRow("%d", button) << button << keys[button - 1] << tips[button - 1];
    }
}

void TestMenu::toolbar() {
    QFETCH(int, button);
    QFETCH(QString, key);
    QFETCH(QString, toolTip);
    auto* toolbar = menu_->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QVERIFY(toolbar);
    // The height is given as 660 twips and converted to pixels as the window does.
    QCOMPARE(toolbar->height(), ui::toPixels(660));
    const QList<QAction*> actions = toolbar->actions();
    QCOMPARE(actions.size(), 21);
    QAction* action = actions[button - 1];
    QCOMPARE(app::Menu::buttonKey(button), key);
    // An empty key means the slot is a separator, and toolButton() returns nothing for it.
    if (key.isEmpty()) {
        QVERIFY(action->isSeparator());
        QVERIFY(!menu_->toolButton(button));
        return;
    }
    auto* widgetAction = qobject_cast<QWidgetAction*>(action);
    QVERIFY(widgetAction);
    auto* tool = qobject_cast<QToolButton*>(widgetAction->defaultWidget());
    QVERIFY(tool);
    QCOMPARE(tool, menu_->toolButton(button));
    QCOMPARE(tool->objectName(), QStringLiteral("Toolbar1_") + key);
    QCOMPARE(tool->toolTip(), toolTip);
    QVERIFY(tool->isCheckable());
    // Rendering the icon at 32 by 32 and getting a non-null image checks that the picture actually
    // loaded.
    const QPixmap picture = tool->icon().pixmap(32, 32);
    QCOMPARE(picture.size(), QSize(32, 32));
    QVERIFY(!picture.toImage().isNull());
}

void TestMenu::loadState() {
    for (int button = 1; button <= 21; ++button)
        QCOMPARE(menu_->toolbar().value(ui::ToolButton(button)), button <= 2 ? 1 : 0);
    QVERIFY(menu_->isVisible());
    QVERIFY(menu_->isOpen<calling::Agenda>());
    QVERIFY(!menu_->callSession().inProgress());
    QCOMPARE(menu_->portNumber(), 2);
    QVERIFY(menu_->Com2->isChecked());
    // The title stays empty until Timer1's first tick writes the caption.
    QCOMPARE(menu_->windowTitle(), QString());
    QVERIFY(menu_->Timer1->isActive());
    QCOMPARE(menu_->Timer1->interval(), 1000);
    // The size given is the outer one, the frame included.
    QCOMPARE(menu_->frameGeometry().size(), ui::twipsSize(8740, 8100));
    auto* tips = menu_->findChild<QLabel*>(QStringLiteral("PanelTips"));
    QVERIFY(tips);
    QCOMPARE(tips->height(), ui::toPixels(375));
    QCOMPARE(tips->palette().color(QPalette::Window), QColor(255, 255, 224));
    QVERIFY(tips->autoFillBackground());
    // The tips panel sits below the MDI client area: its top edge lies past the client's bottom.
    QVERIFY(tips->mapTo(menu_.get(), QPoint(0, 0)).y() > menu_->MDIClient->geometry().bottom());
    // scaleSize() is the client viewport measured in twips, the unit placeChild() works in.
    QCOMPARE(menu_->scaleSize(), QSize(ui::toTwips(menu_->MDIClient->viewport()->width()),
                                       ui::toTwips(menu_->MDIClient->viewport()->height())));
    // The directory window is a child of the client area, without a close box.
    QMdiSubWindow* sub = menu_->subWindowOf(&menu_->open<calling::Agenda>(menu_->callSession()));
    QVERIFY(sub);
    QCOMPARE(sub->mdiArea(), menu_->MDIClient);
    // The directory sub-window has neither a close box nor minimize or maximize buttons.
    QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinMaxButtonsHint));
}

void TestMenu::caption_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("caption");
    // The padding is fixed whatever the day's length. Without a day: 12 characters of "Menu
    // général", 47 spaces and the time. With a day: 30 spaces, the day, 17 spaces, then the time.
    // So "MARDI 04/01/00" gives 12 + 30 + 14 + 17 + 8 = 81 characters.
    QTest::newRow("before the counter's load")
        << QDate() << QTime(14, 5, 9)
        << QStringLiteral("Menu général") + QString(47, ' ') + QStringLiteral("14:05:09");
    QTest::newRow("with the day") << QDate(2000, 1, 4) << QTime(9, 0, 0)
                                  << QStringLiteral("Menu général") + QString(30, ' ') +
                                         QStringLiteral("MARDI 04/01/00") + QString(17, ' ') +
                                         QStringLiteral("09:00:00");
    QTest::newRow("midnight") << QDate(2005, 12, 25) << QTime(0, 0, 0)
                              << QStringLiteral("Menu général") + QString(30, ' ') +
                                     QStringLiteral("DIMANCHE 25/12/05") + QString(17, ' ') +
                                     QStringLiteral("00:00:00");
}

void TestMenu::caption() {
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(QString, caption);
    // The day the counter's load would take; none before its first load.
    menu_->callSession().newCounter(day.isValid() ? common::dayOfCounter(day)
                                                  : common::DayOfCounter());
    // The clock's date stays 3 January 2000 while the rows use other days. The day in the caption
    // therefore comes from the counter; only the time comes from the clock.
    test_->clock->current = QDateTime(QDate(2000, 1, 3), time);
    // The tick handler is called directly instead of waiting on the one-second timer.
    menu_->Timer1_Timer();
    QCOMPARE(menu_->windowTitle(), caption);
}

void TestMenu::clockTicks() {
    menu_->callSession().newCounter(common::dayOfCounter(QDate(2000, 1, 3)));
    // This waits, up to 10 seconds, for the real timer to tick on its own. The expected caption is
    // built through app::menuCaption from the counter's day text and the test clock's time.
    QTRY_VERIFY_WITH_TIMEOUT(!menu_->windowTitle().isEmpty(), 10000);
    QCOMPARE(menu_->windowTitle(),
             app::menuCaption(QStringLiteral("lundi 03/01/00"), test_->clock->current.time()));
}

void TestMenu::titleBarEmptyBeforeFirstTick() {
    QVERIFY(QTest::qWaitForWindowExposed(menu_.get()));
    const std::optional<QString> text = platform::titleBarText(menu_.get());
    if (!text)
        QSKIP("no title bar to read on this platform");
    // Before any tick the platform's title bar is empty; after one tick it shows exactly
    // windowTitle().
    QCOMPARE(*text, QString());
    menu_->Timer1_Timer();
    QCOMPARE(platform::titleBarText(menu_.get()), menu_->windowTitle());
}

void TestMenu::ports_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("port");
    QTest::newRow("Com1") << "Com1" << 1;
    QTest::newRow("Com2 again") << "Com2" << 2;
    QTest::newRow("Com3") << "Com3" << 3;
    QTest::newRow("Com4") << "Com4" << 4;
}

void TestMenu::ports() {
    QFETCH(QString, item);
    QFETCH(int, port);
    auto* chosen = menu_->findChild<QAction*>(item);
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(menu_->portNumber(), port);
    // The port items are exclusive: only the chosen one is checked.
    for (QAction* action : menu_->menuPorts->actions())
        QCOMPARE(action->isChecked(), action == chosen);
    // Choosing it again keeps it.
    chosen->trigger();
    QCOMPARE(menu_->portNumber(), port);
    QVERIFY(chosen->isChecked());
    // Works during a call too: only the number for the next dial changes.
    menu_->callSession().start(QTime(10, 0));
    menu_->Com1->trigger();
    QCOMPARE(menu_->portNumber(), 1);
}

// Each row sends Alt with the key to the focused window and names the single button expected to be
// pressed, or the menu expected to open. A child window's enabled, visible button takes the key
// ahead of the menu bar. A disabled one yields to the menu bar. The printout's "&Sortie papier"
// lies behind the counter panel, so S presses nothing and opens no menu.
void TestMenu::accessKeys_data() {
    QTest::addColumn<bool>("counterInFront");
    QTest::addColumn<bool>("stopEnabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button"); // the child window's button pressed, "" for none
    QTest::addColumn<QString>("menu");   // the menu opened, "" for none
    QTest::newRow("&Composer before Gestion de la &Communication")
        << false << false << int(Qt::Key_C) << "cmdComposer"
        << "";
    QTest::newRow("&Supprimer, no clash") << false << false << int(Qt::Key_S) << "cmdSupprimer"
                                          << "";
    QTest::newRow("&Gestion du Compteur, no button") << false << false << int(Qt::Key_G) << ""
                                                     << "mnuCompteur";
    QTest::newRow("Sto&p before &Ports") << true << true << int(Qt::Key_P) << "cmdStop"
                                         << "";
    QTest::newRow("Sto&p disabled: &Ports") << true << false << int(Qt::Key_P) << ""
                                            << "menuPorts";
    // The panel of the printout lies behind the counter panel.
    QTest::newRow("&Sortie papier hidden") << true << true << int(Qt::Key_S) << ""
                                           << "";
}

void TestMenu::accessKeys() {
    QFETCH(bool, counterInFront);
    QFETCH(bool, stopEnabled);
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QString, menu);

    // The main window must be active for Alt access keys to be delivered at all.
    menu_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(menu_.get()));
    calling::Agenda& agenda = menu_->open<calling::Agenda>(menu_->callSession());
    calling::Calvora& counter = menu_->open<calling::Calvora>(menu_->callSession());
    QWidget* window = &agenda;
    if (counterInFront) {
        // The launch command brings the counter forward, and the row then sets whether Stop is
        // enabled.
        menu_->commandeLancer(app::Menu::From::Menu);
        counter.cmdStop->setEnabled(stopEnabled);
        window = &counter;
    }
    window->setFocus();
    QCOMPARE(menu_->MDIClient->activeSubWindow(), menu_->subWindowOf(window));

    // Every button of both windows counted, none of them acted upon.
    QMap<QString, int> pressed;
    // Every button's existing clicked connections are cut and replaced by a counter. A press is
    // therefore recorded without running its command. The QMap comparison requires exactly the
    // expected button, pressed once, and no other.
    for (QWidget* child : {static_cast<QWidget*>(&agenda), static_cast<QWidget*>(&counter)}) {
        for (QPushButton* each : child->findChildren<QPushButton*>()) {
            QObject::disconnect(each, &QPushButton::clicked, nullptr, nullptr);
            QObject::connect(each, &QPushButton::clicked, this,
                             [&pressed, each] { ++pressed[each->objectName()]; });
        }
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);

    QMap<QString, int> expected;
    if (!button.isEmpty())
        expected[button] = 1;
    QCOMPARE(pressed, expected);
    QMenu* opened = nullptr;
    // Looks for whichever of the menu bar's menus is visible. It is hidden afterwards so that
    // later rows do not start with a menu open.
    for (QMenu* each : menu_->menuBar()->findChildren<QMenu*>()) {
        if (each->isVisible())
            opened = each;
    }
    QCOMPARE(opened ? opened->objectName() : QString(), menu);
    if (opened)
        opened->hide();
}

void TestMenu::closeRefused() {
    // The main window offers minimize and maximize but no close box.
    QVERIFY(!(menu_->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(menu_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(menu_->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCloseEvent event;
    // A close event sent directly is refused, close() reports false, the window stays shown, and
    // endCalls stays 0, so nothing was shut down.
    QApplication::sendEvent(menu_.get(), &event);
    QVERIFY(!event.isAccepted());
    QVERIFY(!menu_->close());
    QVERIFY(menu_->isVisible());
    QCOMPARE(test_->endCalls, 0);
}

void TestMenu::tips() {
    const auto moveOver = [](QWidget* widget) {
        // The mouse moves are sent straight to each widget at (2, 2) in its own coordinates, so no
        // real cursor is needed.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    };
    moveOver(menu_->toolButton(10));
    // Hovering button 10 puts its text into the tips panel; moving onto the client area's viewport
    // clears it.
    QCOMPARE(menu_->PanelTips->text(), QStringLiteral("Affiche les options de Calvora."));
    moveOver(menu_->MDIClient->viewport());
    QCOMPARE(menu_->PanelTips->text(), QString());
    moveOver(menu_->Toolbar1);
    // Over the toolbar at (2, 2) the same text comes back, while over the tips panel itself tip()
    // is empty.
    QCOMPARE(menu_->tip(), QStringLiteral("Affiche les options de Calvora."));
    moveOver(menu_->PanelTips);
    QCOMPARE(menu_->tip(), QString());
    menu_->setTip(QStringLiteral("autre"));
    QCOMPARE(menu_->PanelTips->text(), QStringLiteral("autre"));
}

void TestMenu::placeChild_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Sizes are in twips. The odd row checks that centring truncates: with a client 8000 twips
    // wide, width 7601 gives a left edge of (8000 - 7601) / 2 = 199.
    QTest::newRow("counter and directory") << 7600 << 5750;
    QTest::newRow("group reports") << 8600 << 6350;
    QTest::newRow("odd sizes") << 7601 << 5751;
}

void TestMenu::placeChild() {
    QFETCH(int, width);
    QFETCH(int, height);
    QWidget* child = &menu_->open<calling::Agenda>(menu_->callSession());
    menu_->placeChild(child, width, height);
    const QSize client = menu_->scaleSize();
    QMdiSubWindow* sub = menu_->subWindowOf(child);
    QVERIFY(sub);
    // The sub-window is centred in the client area using the menu's own scaleSize().
    QCOMPARE(sub->geometry(), ui::twipsRect((client.width() - width) / 2,
                                            (client.height() - height) / 2, width, height));
}

void TestMenu::childWindowOpenedOnceAndClosed() {
    calling::Agenda* first = &menu_->open<calling::Agenda>(menu_->callSession());
    // Opening again returns the same window and adds no sub-window. The count is 1, or 2 when the
    // counter window was already open after load.
    QCOMPARE(&menu_->open<calling::Agenda>(menu_->callSession()), first);
    QCOMPARE(menu_->MDIClient->subWindowList().size(), menu_->isOpen<calling::Calvora>() ? 2 : 1);
    QPointer<QMdiSubWindow> sub = menu_->subWindowOf(first);
    menu_->closeChild(first);
    QVERIFY(!menu_->isOpen<calling::Agenda>());
    // closeChild() at once reports the window closed, but its sub-window is destroyed only when
    // deferred deletes run, which the QPointer then shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub.isNull());
    // The next use opens it afresh, shown and in front.
    calling::Agenda& again = menu_->open<calling::Agenda>(menu_->callSession());
    QVERIFY(menu_->isOpen<calling::Agenda>());
    QMdiSubWindow* newSub = menu_->subWindowOf(&again);
    QVERIFY(newSub && newSub->isVisible());
    // A reopened window is a new one, visible and active.
    QCOMPARE(menu_->MDIClient->activeSubWindow(), newSub);
}

void TestMenu::agendaCommandBringsForward() {
    calling::Agenda* directory = &menu_->open<calling::Agenda>(menu_->callSession());
    calling::Calvora& counter = menu_->open<calling::Calvora>(menu_->callSession());
    menu_->showChild(&counter);
    // Both buttons are cleared by hand so the test can see the command set them again.
    menu_->toolbar().setValue(ui::ToolButton::Agenda, 0);
    menu_->toolbar().setValue(ui::ToolButton::Lancer, 0);
    // Button 1 raises the existing directory over the counter and sets both the Agenda and Lancer
    // buttons to 1.
    menu_->toolButton(1)->click();
    QCOMPARE(&menu_->open<calling::Agenda>(menu_->callSession()), directory);
    QCOMPARE(menu_->MDIClient->activeSubWindow(), menu_->subWindowOf(directory));
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Agenda), 1);
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Lancer), 1);
    // A click leaves the value to the command: a pressed button stays pressed.
    menu_->toolButton(1)->click();
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Agenda), 1);
    menu_->mnuAgenda->trigger();
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Agenda), 1);
}

void TestMenu::lancerToolbarEnablesStop_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both") << "Dupont"
                          << "0102030405" << true;
    QTest::newRow("no number") << "Dupont"
                               << "" << false;
    QTest::newRow("no name") << ""
                             << "0102030405" << false;
    QTest::newRow("neither") << ""
                             << "" << false;
}

void TestMenu::lancerToolbarEnablesStop() {
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(bool, enabled);
    calling::Calvora& counter = menu_->open<calling::Calvora>(menu_->callSession());
    menu_->callSession().setCorrespondent({number, name});
    QCOMPARE(counter.Dest->text(), name);
    QCOMPARE(counter.Tel->text(), number);
    // Stop is first set to the opposite of the expected state, so only the command can make the
    // check pass. Button 2 enables Stop only when both the name and the number are filled in.
    counter.cmdStop->setEnabled(!enabled);
    menu_->toolbar().setValue(ui::ToolButton::Lancer, 0);
    menu_->toolButton(2)->click();
    QCOMPARE(counter.cmdStop->isEnabled(), enabled);
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Lancer), 1);
    // The menu item leaves the Stop button as it is.
    counter.cmdStop->setEnabled(!enabled);
    menu_->mnuLancer->trigger();
    QCOMPARE(counter.cmdStop->isEnabled(), !enabled);
}

void TestMenu::counterCommandsShowFromMenuOnly_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("lancer") << 2;
    QTest::newRow("rapport") << 3;
}

void TestMenu::counterCommandsShowFromMenuOnly() {
    QFETCH(int, button);
    calling::Calvora& counter = menu_->open<calling::Calvora>(menu_->callSession());
    QMdiSubWindow* sub = menu_->subWindowOf(&counter);
    QVERIFY(sub);
    menu_->hideChild(&counter);
    // From the toolbar, buttons 2 and 3 are pressed but leave the hidden counter hidden.
    menu_->toolButton(button)->click();
    QCOMPARE(menu_->toolbar().value(ui::ToolButton(button)), 1);
    QVERIFY(!sub->isVisible());
    (button == 2 ? menu_->mnuLancer : menu_->mnuRapport)->trigger();
    // The matching menu item shows the counter and makes it the active sub-window.
    QVERIFY(sub->isVisible());
    QCOMPARE(menu_->MDIClient->activeSubWindow(), sub);
}

void TestMenu::refusedDuringCall_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("line3");
    const QString lecture = QStringLiteral("Erreur de lecture !...");
    const QString liste1 = QStringLiteral("La liste complète pourra être affiché dès");
    const QString liste2 = QStringLiteral("la fin de la communication.");
    for (const bool fromMenu : {false, true}) {
        const char* from = fromMenu ? "menu" : "toolbar";
        QTest::addRow("rapport %s", from)
            << 3 << fromMenu << lecture
            << QStringLiteral("Le rapport sera écrit en fin de communication.") << QString();
        QTest::addRow("contenu %s", from)
            << 4 << fromMenu << lecture << QStringLiteral("Le contenu ne peut être visionné")
            << QStringLiteral("lors d'une communication.");
        QTest::addRow("quitter %s", from)
            << 10 << fromMenu << QStringLiteral("Erreur de fermeture !...")
            << QStringLiteral("Stoppez le compteur avant de quitter.") << QString();
        // Every listing button, and the selections button 21, refuses with the same two lines.
        for (const int listing : {14, 15, 16, 17, 18, 21})
            QTest::addRow("liste %d %s", listing, from)
                << listing << fromMenu << lecture << liste1 << liste2;
    }
}

void TestMenu::refusedDuringCall() {
    QFETCH(int, button);
    QFETCH(bool, fromMenu);
    QFETCH(QString, caption);
    QFETCH(QString, line2);
    QFETCH(QString, line3);
    // Menu items keyed by toolbar button, so a row can fire either route for the same command.
    const QHash<int, QAction*> items{
        {3, menu_->mnuRapport}, {4, menu_->mnuContenu}, {10, menu_->mnuQuitter},
        {14, menu_->mnuIndex},  {15, menu_->mnuNumero}, {16, menu_->mnuNom},
        {17, menu_->mnuDates},  {18, menu_->mnuHeures}, {21, menu_->mnuSelection}};
    // The call is started by hand, and the number of sub-windows is noted to show that the refused
    // command opened none.
    menu_->callSession().start(QTime(10, 0));
    const int subWindows = menu_->MDIClient->subWindowList().size();
    SeenWarning seen;
    answerWarning(*menu_, seen);
    if (fromMenu)
        items.value(button)->trigger();
    else
        menu_->toolButton(button)->click();
    QVERIFY(seen.seen);
    QVERIFY(seen.modal);
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.line1, QStringLiteral(" La communication est en cours..."));
    QCOMPARE(seen.line2, line2);
    QCOMPARE(seen.line3, line3);
    // Nothing else changes; the button stays pressed and the warning is only hidden.
    QCOMPARE(menu_->toolbar().value(ui::ToolButton(button)), 1);
    // The warning window is kept, hidden and not deleted. No message box went through the prompter
    // and endCalls stays 0.
    QVERIFY(menu_->erreur());
    QVERIFY(!menu_->erreur()->isVisible());
    QVERIFY(test_->prompter->messages.isEmpty());
    QCOMPARE(test_->endCalls, 0);
    QCOMPARE(menu_->MDIClient->subWindowList().size(), subWindows);
}

void TestMenu::commandsWithoutCall_data() {
    QTest::addColumn<int>("button");
    // Button 5 shows the modal about box; tst_apropos covers it.
    for (const int button : {3, 4, 14, 15, 16, 17, 18, 21})
        QTest::addRow("%d", button) << button;
}

void TestMenu::commandsWithoutCall() {
    QFETCH(int, button);
    menu_->toolButton(button)->click();
    QCOMPARE(menu_->toolbar().value(ui::ToolButton(button)), 1);
    // With no call the command runs and loads no warning window at all.
    QVERIFY(!menu_->erreur());
}

void TestMenu::warningKeptThenReloadedAfterCloseBox() {
    menu_->callSession().start(QTime(10, 0));
    SeenWarning first;
    answerWarning(*menu_, first);
    menu_->toolButton(3)->click();
    QVERIFY(first.seen);
    QPointer<app::Erreur> loaded = menu_->erreur();
    QVERIFY(loaded);
    // The position is kept so the test can show the second refusal reuses the same window in the
    // same place, with new lines.
    const QPoint place = loaded->pos();

    // The second refusal reuses the window: its own texts, the same place.
    SeenWarning second;
    answerWarning(*menu_, second);
    menu_->toolButton(14)->click();
    QCOMPARE(menu_->erreur(), loaded.data());
    QCOMPARE(second.line2, QStringLiteral("La liste complète pourra être affiché dès"));
    QCOMPARE(second.line3, QStringLiteral("la fin de la communication."));
    QCOMPARE(loaded->pos(), place);
    QVERIFY(loaded->TmrFlash->isActive());

    // Closed through its close box: unloaded, and the next refusal loads it afresh.
    QTimer::singleShot(0, menu_.get(), [this] {
        if (app::Erreur* erreur = menu_->erreur())
            erreur->close();
    });
    // Button 10 is refused too. This time the queued shot closes the warning through its close box
    // instead of OK.
    menu_->toolButton(10)->click();
    // erreur() is empty as soon as the close returns, while the window object lasts until deferred
    // deletes are flushed.
    QVERIFY(!menu_->erreur());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(loaded.isNull());

    SeenWarning third;
    answerWarning(*menu_, third);
    menu_->toolButton(4)->click();
    QVERIFY(third.seen);
    QCOMPARE(third.caption, QStringLiteral("Erreur de lecture !..."));
    QVERIFY(menu_->erreur());
    QVERIFY(menu_->erreur()->TmrFlash->isActive());
    // The fresh window starts flashing at the 333 ms of a newly built one.
    QCOMPARE(menu_->erreur()->TmrFlash->interval(), 333);
}

void TestMenu::quit_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("endCalls");
    QTest::addColumn<int>("button10");
    QTest::newRow("toolbar, Non") << false << platform::AnswerNo << 0 << 0;
    QTest::newRow("menu, Non") << true << platform::AnswerNo << 0 << 0;
    QTest::newRow("toolbar, Oui") << false << platform::AnswerYes << 1 << 1;
    QTest::newRow("menu, Oui") << true << platform::AnswerYes << 1 << 1;
}

void TestMenu::quit() {
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    QFETCH(int, endCalls);
    QFETCH(int, button10);
    // The prompter answers from a queue; one answer is supplied for the single question.
    test_->prompter->answers << answer;
    if (fromMenu)
        menu_->mnuQuitter->trigger();
    else
        menu_->toolButton(10)->click();
    QCOMPARE(test_->prompter->messages.size(), 1);
    const testing::ShownMessage& shown = test_->prompter->messages.first();
    QCOMPARE(shown.text, QStringLiteral("Voulez-vous vraiment quitter ?"));
    QCOMPARE(shown.title, QStringLiteral("Informations"));
    QCOMPARE(shown.buttons, platform::Buttons::YesNo);
    QCOMPARE(shown.icon, platform::Icon::Question);
    // Yes ends the program once and leaves button 10 pressed. No ends nothing and releases the
    // button.
    QCOMPARE(test_->endCalls, endCalls);
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Quitter), button10);
}

void TestMenu::helpContentsThenSearch() {
    KeyRecorder keys;
    // The filter is installed on the whole application, because button 6 works by sending F1,
    // which lands on whatever has focus. processEvents() lets that key be delivered before the
    // filter is removed.
    qApp->installEventFilter(&keys);
    menu_->toolButton(6)->click();
    // Button 6 is back to 0 once the click returns.
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Aide), 0);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&keys);
    QVERIFY(keys.f1Presses >= 1);

    menu_->mnuRechercher->trigger();
    const QString helpFile = storage::helpPath(dir_->path());
    const QList<testing::HelpRequest>& requests = test_->help->requests;
    // Three requests are expected: the topic "Sommaire" from the F1 route, then two searches from
    // Rechercher. The first search has no keyword. The second repeats the last topic's keyword,
    // and the dialog is left in partial-key mode.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].kind, testing::HelpRequest::Topic);
    QCOMPARE(requests[0].file, helpFile);
    QCOMPARE(requests[0].keyword, QStringLiteral("Sommaire"));
    QCOMPARE(requests[1].kind, testing::HelpRequest::Search);
    QCOMPARE(requests[1].file, helpFile);
    QCOMPARE(requests[1].keyword, QString());
    QCOMPARE(requests[2].kind, testing::HelpRequest::Search);
    QCOMPARE(requests[2].file, helpFile);
    QCOMPARE(requests[2].keyword, QStringLiteral("Sommaire"));
    QCOMPARE(menu_->dialog1().helpCommand, app::HelpDialog::HelpPartialKey);
    // No button changes for the search.
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Aide), 0);
}

void TestMenu::helpSearchBeforeContents() {
    menu_->mnuRechercher->trigger();
    const QList<testing::HelpRequest>& requests = test_->help->requests;
    // With no earlier topic, both search requests carry an empty keyword.
    QCOMPARE(requests.size(), 2);
    for (const testing::HelpRequest& request : requests) {
        QCOMPARE(request.kind, testing::HelpRequest::Search);
        QCOMPARE(request.keyword, QString());
    }
    // The menu item and the button make the same request.
    menu_->mnuSommaire->trigger();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[2].kind, testing::HelpRequest::Topic);
    QCOMPARE(requests[2].keyword, QStringLiteral("Sommaire"));
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Aide), 0);
}

void TestMenu::helpContentsPressesSixWhileRunning() {
    // The watching engine replaces the services' help engine, which takes ownership; the raw
    // pointer stays usable for reading.
    auto watching = std::make_unique<WatchingHelp>();
    WatchingHelp* help = watching.get();
    help->menu = menu_.get();
    test_->services->help = std::move(watching);
    menu_->mnuSommaire->trigger();
    // Button 6 reads 1 while the topic is being shown and 0 once the menu item returns.
    QCOMPARE(help->button6, QList<int>{1});
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Aide), 0);
}

void TestMenu::reportFileContent_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("toolbar") << false;
    QTest::newRow("menu") << true;
}

void TestMenu::reportFileContent() {
    QFETCH(bool, fromMenu);
    const QString path = storage::reportTextPath(dir_->path());
    calling::Calvora& counter = menu_->open<calling::Calvora>(menu_->callSession());
    // The list shows an earlier file's line.
    {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("ancienne ligne\r\n");
    }
    // An older file is loaded first so the list holds one line, which the command must replace.
    // The file is then removed so only the two new blocks remain.
    counter.afficherFichierRapport(false);
    const QAbstractItemModel& list = *counter.List1->model();
    QCOMPARE(list.rowCount(), 1);
    QVERIFY(QFile::remove(path));
    const auto line = [&list](int row) {
        return list.index(row, 0).data().toString();
    };
    for (const QString& name : {QStringLiteral("Dupont"), QStringLiteral("Durand, Jean")})
        QVERIFY(calling::appendReportBlock(
            path, calling::reportBlockLines({QStringLiteral("0102"), name,
                                             QStringLiteral("LUNDI 14/12/26"),
                                             QStringLiteral("10:00:00"), QStringLiteral("00:01:00"),
                                             QStringLiteral("Tarif Plein")})));
    // The tariff label and the time get non-default values, so the test can tell which route
    // resets them.
    counter.Label30->setText(QStringLiteral("Tarif Plein"));
    counter.Heure->setText(QStringLiteral("00:01:00"));

    if (fromMenu)
        menu_->mnuContenu->trigger();
    else
        menu_->toolButton(4)->click();

    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Contenu), 1);
    QVERIFY(test_->prompter->messages.isEmpty());
    // Eleven items a block, and one more where the name's comma splits its line.
    QCOMPARE(list.rowCount(), 23);
    QVERIFY(line(0).startsWith(QStringLiteral("CALVORA - ")));
    QCOMPARE(line(2), QStringLiteral("Téléphone    ============> 0102"));
    QCOMPARE(line(14), QStringLiteral("Destinataire ============> Durand"));
    QCOMPARE(line(15), QStringLiteral("Jean"));
    QCOMPARE(line(1), QString());
    const QObjectList panels = counter.Picture4->parentWidget()->children();
    // Picture4 comes after both other panels among its siblings, so it is stacked over them.
    QVERIFY(panels.indexOf(counter.Picture4) > panels.indexOf(counter.Picture2));
    QVERIFY(panels.indexOf(counter.Picture4) > panels.indexOf(counter.Picture3));
    // The menu item resets the tariff label to "Tarif" and the time to 00:00:00; the toolbar
    // button keeps the values set above.
    QCOMPARE(counter.Label30->text(),
             fromMenu ? QStringLiteral("Tarif") : QStringLiteral("Tarif Plein"));
    QCOMPARE(counter.Heure->text(),
             fromMenu ? QStringLiteral("00:00:00") : QStringLiteral("00:01:00"));
}

void TestMenu::reportFileMissing() {
    calling::Calvora& counter = menu_->open<calling::Calvora>(menu_->callSession());
    // Agenda's button is cleared first. A missing file then both presses it again and shows the
    // directory.
    menu_->toolbar().setValue(ui::ToolButton::Agenda, 0);
    menu_->toolButton(4)->click();
    QCOMPARE(test_->prompter->messages.size(), 1);
    const testing::ShownMessage& shown = test_->prompter->messages.first();
    const QString sep = QDir::separator();
    // The path is built from the program folder with native separators and a trailing separator,
    // with Windows line ends throughout.
    QCOMPARE(shown.text,
             QStringLiteral("Le fichier \"CALVORA.TXT\" est introuvable dans le\r\nrépertoire ") +
                 QDir::toNativeSeparators(dir_->path()) + sep + QStringLiteral("ReportText") + sep +
                 QStringLiteral("\r\n\r\n\r\nVérifiez qu'il n'a pas été déplacé ou détruit.\r\n\r\n"
                                "Récupérez-le si le décompte légal n'est pas écoulé.\r\n\r\n\r\n"
                                "Appuyez sur OK pour permettre de le créer.\r\n\r\n"));
    QCOMPARE(shown.title, QStringLiteral("Erreur de lecture !..."));
    QCOMPARE(shown.icon, platform::Icon::Exclamation);
    QCOMPARE(shown.buttons, platform::Buttons::Ok);
    // The list stays empty because no report file exists.
    QCOMPARE(counter.List1->model()->rowCount(), 0);
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Agenda), 1);
    QCOMPARE(menu_->toolbar().value(ui::ToolButton::Contenu), 1);
    QVERIFY(menu_->open<calling::Agenda>(menu_->callSession()).isVisible());
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
