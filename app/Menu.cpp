/*
 * Runs the main window: an MDI client area painted white with a centred background picture, a
 * toolbar built from ToolbarEntries, a menu bar, a status-bar tip panel and a once-a-second clock
 * in the title. Menu items and toolbar buttons lead to the same commande* methods, and these set
 * toolbar values whose changed signal checks the matching button, so a button's pressed look
 * follows its value rather than clicks. Commands that read the log, or quit, go through
 * refuseDuringCall, which shows an Erreur window modally and stops them while a call is in
 * progress. Child windows live in MDI subwindows: adoptChild wraps them, placeChild centres them
 * in twips, and showChild and discardChild bring them up and take them away.
 */
#include "app/Menu.h"

#include "app/Apropos.h"
#include "app/Erreur.h"
#include "app/Pictures.h"
#include "calling/Agenda.h"
#include "calling/CallReport.h"
#include "calling/Calvora.h"
#include "calllog/Listing.h"
#include "calllog/Selection.h"
#include "common/MessageText.h"
#include "platform/Services.h"
#include "platform/TitleBar.h"
#include "storage/Paths.h"
#include "ui/Look.h"
#include "ui/OuterSize.h"
#include "ui/Tips.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace app {

namespace {

// The toolbar, button by button: its place (its ui::ToolButton), its key (the end of its
// objectName and the name of its picture), its tip and its command. The places between two
// buttons hold separators, and the toolbar ends with its last button.
struct ToolbarEntry {
    // The button's place on the toolbar; the table must list places in rising order.
    ui::ToolButton button;
    const char* key;
    const char* toolTip;
    // Called with the main window when the button is clicked; run<> binds a commande method and
    // its fixed arguments.
    void (*command)(Menu& menu);
};

// A command of the main window as a toolbar button runs it, with its arguments.
template <auto commande, auto... arguments> void run(Menu& menu) {
    (menu.*commande)(arguments...);
}

using ui::ToolButton;
using From = Menu::From;

// Places missing between two entries become separators in buildToolbar.
constexpr std::array ToolbarEntries{
    ToolbarEntry{ToolButton::Agenda, "agenda", "Répertoire téléphonique",
                 &run<&Menu::commandeAgenda>},
    ToolbarEntry{ToolButton::Lancer, "lancer", "Lancement de la communication",
                 &run<&Menu::commandeLancer, From::Toolbar>},
    ToolbarEntry{ToolButton::Rapport, "rapport", "Détails de la communication",
                 &run<&Menu::commandeRapport, From::Toolbar>},
    ToolbarEntry{ToolButton::Contenu, "contenu", "Contenu du Fichier-Rapport texte",
                 &run<&Menu::commandeContenu, From::Toolbar>},
    ToolbarEntry{ToolButton::Apropos, "apropos", "A propos du copyright",
                 &run<&Menu::commandeApropos>},
    ToolbarEntry{ToolButton::Aide, "aide", "Aide du logiciel", &run<&Menu::commandeSommaire>},
    ToolbarEntry{ToolButton::Quitter, "quitter", "Quitte le programme",
                 &run<&Menu::commandeQuitter>},
    ToolbarEntry{ToolButton::Index, "index", "Listing des index",
                 &run<&Menu::commandeListing, ToolButton::Index>},
    ToolbarEntry{ToolButton::Numeros, "numeros", "Listing des numéros",
                 &run<&Menu::commandeListing, ToolButton::Numeros>},
    ToolbarEntry{ToolButton::Noms, "noms", "Listing des noms",
                 &run<&Menu::commandeListing, ToolButton::Noms>},
    ToolbarEntry{ToolButton::Dates, "dates", "Listing des dates",
                 &run<&Menu::commandeListing, ToolButton::Dates>},
    ToolbarEntry{ToolButton::Heures, "heures", "Listing des heures",
                 &run<&Menu::commandeListing, ToolButton::Heures>},
    ToolbarEntry{ToolButton::Selections, "selections", "Gestion des sélectiopns",
                 &run<&Menu::commandeSelections>},
};

// Each entry's place must be strictly above the one before and the first at least 1. For example,
// places 1, 2, 4 pass, with 3 a separator, while 2, 2 fails as a duplicate.
constexpr bool inToolbarOrder() {
    for (std::size_t entry = 1; entry < ToolbarEntries.size(); ++entry) {
        if (ToolbarEntries[entry - 1].button >= ToolbarEntries[entry].button)
            return false;
    }
    return ToolbarEntries.front().button >= ToolButton(1);
}
static_assert(inToolbarOrder(), "the toolbar's buttons are listed by their places");

// The toolbar's places, separators included: 1 to the last button's.
constexpr int ToolbarPlaces = int(ToolbarEntries.back().button);

// The button at a place of the toolbar; nullptr for a separator or outside the toolbar.
const ToolbarEntry* entryAt(int place) {
    // Linear search: the table is small and only read while building and labelling the toolbar.
    for (const ToolbarEntry& entry : ToolbarEntries) {
        if (int(entry.button) == place)
            return &entry;
    }
    return nullptr;
}

// One tip shared by the toolbar and every button, shown in the status panel.
const QString ToolbarTip = QStringLiteral("Affiche les options de Calvora.");

// Caption, second and third lines of an Erreur window; an empty third line leaves that label
// blank.
const Refusal RefusRapport{QStringLiteral("Erreur de lecture !..."),
                           QStringLiteral("Le rapport sera écrit en fin de communication."),
                           QString()};
const Refusal RefusContenu{QStringLiteral("Erreur de lecture !..."),
                           QStringLiteral("Le contenu ne peut être visionné"),
                           QStringLiteral("lors d'une communication.")};
const Refusal RefusListe{QStringLiteral("Erreur de lecture !..."),
                         QStringLiteral("La liste complète pourra être affiché dès"),
                         QStringLiteral("la fin de la communication.")};
const Refusal RefusQuitter{QStringLiteral("Erreur de fermeture !..."),
                           QStringLiteral("Stoppez le compteur avant de quitter."), QString()};

// A toolbar button whose pressed state is the value the commands give it: a click runs the
// command but does not toggle the button by itself.
class ToolbarButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Empty, so a click never flips the checked state; only the toolbar's changed signal sets it.
    void nextCheckState() override {}
};

// The client area: white, with the background picture centred in it.
class ClientArea : public QMdiArea {
public:
    explicit ClientArea(QWidget* parent)
        : QMdiArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setBackground(Qt::white);
    }

protected:
    // Only the damaged region is painted, thanks to the clip. An 800 by 600 picture in a 1000 by
    // 700 viewport lands at (100, 50); a smaller viewport gives negative offsets and crops the
    // picture equally on both sides.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        painter.fillRect(event->rect(), Qt::white);
        paintBackground(painter,
                        QPoint((viewport()->width() - 800) / 2, (viewport()->height() - 600) / 2));
    }
};

// The access keys of the active child window come before the menu bar's: Alt and a letter
// presses the child's button of that access key, and the menu bar keeps the letters that no
// such button takes. Only a button the user can reach counts: shown, enabled and not covered
// by another panel of the window. Where several share the letter, each press moves the focus
// to the next of them, and none is pressed.
class ChildAccessKeys : public QObject {
public:
    // Parented to the main window, so the filter goes when the window does.
    ChildAccessKeys(QMainWindow* frame, QMdiArea* client)
        : QObject(frame)
        , frame_(frame)
        , client_(client) {
        // Shortcut overrides go to the focus widget, whichever it is: watch them all.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys typed in any other top-level window, such as a modal Erreur, are left alone.
        if (!widget || widget->window() != frame_)
            return false;
        bool covered = false;
        const QList<QAbstractButton*> buttons =
            buttonsFor(*static_cast<QKeyEvent*>(event), covered);
        // A covered button would otherwise take the key through its own shortcut.
        if (buttons.isEmpty() && !covered)
            return false;
        // Accepting the override makes Qt skip every shortcut and deliver the key as a KeyPress,
        // which the branch below then handles.
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken as a plain key press: no shortcut runs.
            event->accept();
            return true;
        }
        // No reachable button but a covered one: the menu bar still gets its letter.
        if (buttons.isEmpty()) {
            openMenuOf(*static_cast<QKeyEvent*>(event));
        } else if (buttons.size() == 1) {
            QAbstractButton* button = buttons.first();
            // A button that takes no focus is clicked without moving the focus.
            if (button->focusPolicy() != Qt::NoFocus)
                button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        } else {
            // indexOf gives -1 when the focus is on none of them, so the first button gets it.
            // With three buttons and the focus on the third, (2 + 1) % 3 wraps back to the first.
            const qsizetype current = buttons.indexOf(QApplication::focusWidget());
            buttons.at((current + 1) % buttons.size())->setFocus(Qt::ShortcutFocusReason);
        }
        // The key is consumed even when no menu matched it.
        return true;
    }

private:
    static QKeySequence pressed(const QKeyEvent& key) {
        // Built with Alt only, so it compares equal to the Alt mnemonic of a button or menu text.
        return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key.key())));
    }

    // Whether the user sees the button where it stands, no other control of its window over it.
    static bool uncovered(QAbstractButton* button, QWidget* window) {
        // A null childAt means the point lies on the bare window, which counts as covered.
        const QWidget* top = window->childAt(button->mapTo(window, button->rect().center()));
        return top && (top == button || button->isAncestorOf(top));
    }

    QList<QAbstractButton*> buttonsFor(const QKeyEvent& key, bool& covered) const {
        // Alt alone is required, the keypad flag aside. Alt with Shift or Control gives no buttons
        // and leaves covered false, so the event passes untouched.
        if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return {};
        const QMdiSubWindow* active = client_->activeSubWindow();
        if (!active || !active->isVisible() || !active->widget())
            return {};
        QWidget* window = active->widget();
        QList<QAbstractButton*> reachable;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // Hidden buttons are skipped before the cover test, so they never count as covered. An
            // uncovered but disabled button is neither reachable nor covered.
            if (!button->isVisible() || QKeySequence::mnemonic(button->text()) != pressed(key))
                continue;
            if (!uncovered(button, window))
                covered = true;
            else if (button->isEnabled())
                reachable << button;
        }
        return reachable;
    }

    // What the menu bar does with the key when no button takes it.
    void openMenuOf(const QKeyEvent& key) const {
        // The first visible, enabled menu whose mnemonic matches becomes active, the way a plain
        // Alt and letter would open it.
        QMenuBar* bar = frame_->menuBar();
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && action->isEnabled() &&
                QKeySequence::mnemonic(action->text()) == pressed(key)) {
                bar->setActiveAction(action);
                return;
            }
        }
    }

    QMainWindow* frame_;
    QMdiArea* client_;
};

// The object name matches the member that keeps the action.
QAction* addItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

QString menuCaption(const QString& dateDuJour, const QTime& time) {
    // The title, 30 spaces, the day's date in capitals, 17 spaces and the time with two-digit
    // fields. For example, 9:05:03 shows as 09:05:03.
    return QStringLiteral("Menu général") + QString(30, QLatin1Char(' ')) + dateDuJour.toUpper() +
           QString(17, QLatin1Char(' ')) + time.toString(QStringLiteral("HH:mm:ss"));
}

Menu::Menu(platform::Services& services, QWidget* parent)
    : QMainWindow(parent)
    , services_(services)
    , callSession_(services.programFolder) {
    calling::reopenDirectoryAtStop(*this, callSession_);
    setObjectName(QStringLiteral("Menu"));
    // The clock writes the caption: it stays empty until the first tick.
    platform::keepEmptyTitleBar(this);
    setWindowIcon(QIcon(programPicture()));

    MDIClient = new ClientArea(this);
    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(MDIClient);

    buildToolbar();
    buildMenus();
    // The toolbar shows the buttons' values; a click runs its command and toggles nothing.
    connect(&toolbar(), &ui::ToolbarButtons::changed, this,
            [this](ui::ToolButton button, int value) {
                // A value of 1 checks the button and any other value unchecks it; a place with no
                // button is ignored.
                if (QToolButton* tool = toolButton(int(button)))
                    tool->setChecked(value == 1);
            });

    PanelTips = new QLabel(this);
    PanelTips->setObjectName(QStringLiteral("PanelTips"));
    PanelTips->setFont(ui::sansSerif(9.75));
    PanelTips->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelTips->setIndent(4);
    // 375 twips tall, converted to pixels.
    PanelTips->setFixedHeight(ui::toPixels(375));
    QStatusBar* bottom = statusBar();
    bottom->setSizeGripEnabled(false);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(PanelTips, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ticks once a second but is only started by load, so the title stays empty until then.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Menu::Timer1_Timer);

    std::vector<ui::Tip> tips{{Toolbar1, ToolbarTip}};
    for (const ToolbarEntry& entry : ToolbarEntries)
        tips.emplace_back(toolButton(int(entry.button)), ToolbarTip);
    new ui::TipsFilter(this, tips, {MDIClient->viewport(), PanelTips},
                       [this](const QString& tip) { setTip(tip); });
    new ChildAccessKeys(this, MDIClient);
}

Menu::~Menu() {
    // The children use the frame while they go: destroy them before it.
    for (QMdiSubWindow* sub : MDIClient->subWindowList())
        delete sub;
    delete erreur_.data();
}

void Menu::buildToolbar() {
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setFixedHeight(ui::toPixels(660));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    // Walks every place from 1 to the last button's, so each gap in the table becomes one
    // separator.
    for (int place = 1; place <= ToolbarPlaces; ++place) {
        const ToolbarEntry* entry = entryAt(place);
        if (!entry) {
            Toolbar1->addSeparator();
            continue;
        }
        const QString key = QLatin1String(entry->key);
        auto* tool = new ToolbarButton(Toolbar1);
        tool->setObjectName(QStringLiteral("Toolbar1_") + key);
        tool->setCheckable(true);
        tool->setAutoRaise(true);
        tool->setToolTip(QString::fromUtf8(entry->toolTip));
        tool->setIcon(toolbarIcon(key));
        tool->setIconSize(QSize(32, 32));
        // Small enough that the whole toolbar fits the window's width.
        tool->setFixedSize(38, 38);
        // entry points into the static table, so the captured pointer stays valid for the life of
        // the program.
        connect(tool, &QToolButton::clicked, this, [this, entry] { entry->command(*this); });
        Toolbar1->addWidget(tool);
        // Keyed by place, the same number ui::ToolButton gives, so toolButton(int(button)) finds
        // it.
        buttons_.insert(place, tool);
    }
}

void Menu::buildMenus() {
    QMenuBar* bar = menuBar();

    menuComm = bar->addMenu(QStringLiteral("Gestion de la &Communication"));
    menuComm->setObjectName(QStringLiteral("menuComm"));
    mnuAgenda = addItem(menuComm, "mnuAgenda", QStringLiteral("A&genda"));
    menuComm->addSeparator();
    mnuLancer = addItem(menuComm, "mnuLancer", QStringLiteral("Lance&ment de Communication"));
    mnuRapport = addItem(menuComm, "mnuRapport", QStringLiteral("&Rapport de Communication"));
    mnuContenu = addItem(menuComm, "mnuContenu", QStringLiteral("&Contenu Texte"));
    menuComm->addSeparator();
    mnuQuitter = addItem(menuComm, "mnuQuitter", QStringLiteral("&Quitter"));

    mnuCompteur = bar->addMenu(QStringLiteral("&Gestion du Compteur"));
    mnuCompteur->setObjectName(QStringLiteral("mnuCompteur"));
    mnuIndex = addItem(mnuCompteur, "mnuIndex", QStringLiteral("Listing des Index"));
    mnuNumero = addItem(mnuCompteur, "mnuNumero", QStringLiteral("Listing des Numé&ros"));
    mnuNom = addItem(mnuCompteur, "mnuNom", QStringLiteral("Listing des &Noms"));
    mnuDates = addItem(mnuCompteur, "mnuDates", QStringLiteral("Listing des &Dates"));
    mnuHeures = addItem(mnuCompteur, "mnuHeures", QStringLiteral("Listing des &Heures"));
    mnuCompteur->addSeparator();
    mnuSelection = addItem(mnuCompteur, "mnuSelection", QStringLiteral("Gestion des Sélections"));

    menuPorts = bar->addMenu(QStringLiteral("&Ports"));
    menuPorts->setObjectName(QStringLiteral("menuPorts"));
    // Exclusive: checking one port item unchecks the others.
    ports_ = new QActionGroup(this);
    ports_->setExclusive(true);
    Com1 = addItem(menuPorts, "Com1", QStringLiteral("Com&1"));
    Com2 = addItem(menuPorts, "Com2", QStringLiteral("Com&2"));
    Com3 = addItem(menuPorts, "Com3", QStringLiteral("Com&3"));
    Com4 = addItem(menuPorts, "Com4", QStringLiteral("Com&4"));
    const std::array<QAction*, 4> comItems{Com1, Com2, Com3, Com4};
    for (int index = 0; index < 4; ++index) {
        QAction* item = comItems[index];
        item->setCheckable(true);
        ports_->addAction(item);
        // Each item passes its own port number, from 1 to 4.
        connect(item, &QAction::triggered, this, [this, index] { choisirPort(index + 1); });
    }
    // Port 2 is checked before load reads the items, so it is the starting port.
    Com2->setChecked(true);

    mnuAide = bar->addMenu(QStringLiteral("A&bout"));
    mnuAide->setObjectName(QStringLiteral("mnuAide"));
    mnuSommaire = addItem(mnuAide, "mnuSommaire", QStringLiteral("Sommaire"));
    mnuRechercher = addItem(mnuAide, "mnuRechercher", QStringLiteral("&Rechercher sur..."));
    mnuAide->addSeparator();
    mnuApropos = addItem(mnuAide, "mnuApropos", QStringLiteral("A &propos"));

    connect(mnuAgenda, &QAction::triggered, this, &Menu::commandeAgenda);
    connect(mnuLancer, &QAction::triggered, this, [this] { commandeLancer(From::Menu); });
    connect(mnuRapport, &QAction::triggered, this, [this] { commandeRapport(From::Menu); });
    connect(mnuContenu, &QAction::triggered, this, [this] { commandeContenu(From::Menu); });
    connect(mnuQuitter, &QAction::triggered, this, &Menu::commandeQuitter);
    connect(mnuIndex, &QAction::triggered, this,
            [this] { commandeListing(ui::ToolButton::Index); });
    connect(mnuNumero, &QAction::triggered, this,
            [this] { commandeListing(ui::ToolButton::Numeros); });
    connect(mnuNom, &QAction::triggered, this, [this] { commandeListing(ui::ToolButton::Noms); });
    connect(mnuDates, &QAction::triggered, this,
            [this] { commandeListing(ui::ToolButton::Dates); });
    connect(mnuHeures, &QAction::triggered, this,
            [this] { commandeListing(ui::ToolButton::Heures); });
    connect(mnuSelection, &QAction::triggered, this, &Menu::commandeSelections);
    connect(mnuSommaire, &QAction::triggered, this, &Menu::commandeSommaire);
    connect(mnuRechercher, &QAction::triggered, this, &Menu::commandeRechercher);
    connect(mnuApropos, &QAction::triggered, this, &Menu::commandeApropos);
}

QString Menu::buttonKey(int place) {
    const ToolbarEntry* entry = entryAt(place);
    // An empty string for a separator or a place outside the toolbar.
    return entry ? QLatin1String(entry->key) : QString();
}

QToolButton* Menu::toolButton(int place) const {
    // nullptr for a place without a button.
    return buttons_.value(place);
}

void Menu::load() {
    // Changing the window flags hides the window, which is why show() comes after it further down.
    RetirerFermeture();

    // The port of the last checked item.
    const std::array<QAction*, 4> comItems{Com1, Com2, Com3, Com4};
    // With the exclusive group, at most one item is checked.
    for (int index = 0; index < 4; ++index) {
        if (comItems[index]->isChecked())
            port_ = index + 1;
    }

    ui::setOuterSizeCentred(this, ui::twipsSize(8740, 8100), false);

    ui::setBackground(PanelTips, QColor(0xFF, 0xFF, 0xE0));

    // Every button starts released except Agenda and Lancer, the same two values commandeAgenda
    // sets.
    for (const ToolbarEntry& entry : ToolbarEntries)
        toolbar().setValue(entry.button, 0);
    toolbar().setValue(ui::ToolButton::Agenda, 1);
    toolbar().setValue(ui::ToolButton::Lancer, 1);

    Timer1->start();

    // The directory window comes up inside the main window, which shows with it.
    show();
    showChild(&open<calling::Agenda>(callSession_));
}

void Menu::RetirerFermeture() {
    // No close box and no close command: the quit command is the only way out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
}

void Menu::closeEvent(QCloseEvent* event) {
    // Every close request is refused; commandeQuitter, through services_.endProgram, is the way
    // out.
    event->ignore();
}

QMenu* Menu::createPopupMenu() {
    // No menu to hide the toolbar.
    return nullptr;
}

void Menu::setTip(const QString& tip) {
    PanelTips->setText(tip);
}

QString Menu::tip() const {
    return PanelTips->text();
}

QSize Menu::scaleSize() const {
    // The viewport size in twips, the units placeChild centres in.
    const QSize client = MDIClient->viewport()->size();
    return QSize(ui::toTwips(client.width()), ui::toTwips(client.height()));
}

void Menu::Timer1_Timer() {
    setWindowTitle(menuCaption(callSession_.day().DateDuJour, services_.clock->now().time()));
}

void Menu::choisirPort(int port) {
    port_ = port;
    const std::array<QAction*, 4> comItems{Com1, Com2, Com3, Com4};
    // Checking the item unchecks the group's others; port must be from 1 to 4 to index comItems.
    comItems[port - 1]->setChecked(true);
}

// --- Child windows ---

void Menu::adoptChild(ui::ChildWindow* child) {
    QMdiSubWindow* sub =
        MDIClient->addSubWindow(child, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setSystemMenu(nullptr);
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
}

QMdiSubWindow* Menu::subWindowOf(const QWidget* child) const {
    // The walk starts at the parent, so a subwindow passed in is not returned as its own; a null
    // child gives nullptr.
    for (QWidget* up = child ? child->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(up))
            return sub;
    }
    return nullptr;
}

void Menu::placeChild(QWidget* child, int widthTwips, int heightTwips) {
    QWidget* frame = subWindowOf(child);
    if (!frame)
        frame = child;
    const QSize client = scaleSize();
    // Centred in twips before converting. For example, a 4000 by 3000 child in an 8000 by 6000
    // client area goes to (2000, 1500); a child larger than the area gets negative offsets.
    const int left = (client.width() - widthTwips) / 2;
    const int top = (client.height() - heightTwips) / 2;
    // The fixed size goes on the subwindow frame when there is one, so the child's frame is
    // included in the size.
    frame->setFixedSize(ui::twipsSize(widthTwips, heightTwips));
    frame->move(ui::toPixels(left), ui::toPixels(top));
}

void Menu::showChild(QWidget* child) {
    // A child can be asked for before load has shown the main window.
    if (!isVisible())
        show();
    QMdiSubWindow* sub = subWindowOf(child);
    if (!sub) {
        // A child outside the MDI area is simply shown as a window of its own.
        child->show();
        child->raise();
        return;
    }
    sub->show();
    sub->raise();
    MDIClient->setActiveSubWindow(sub);
}

void Menu::hideChild(QWidget* child) {
    if (QMdiSubWindow* sub = subWindowOf(child))
        sub->hide();
    else
        child->hide();
}

void Menu::discardChild(QWidget* child) {
    QMdiSubWindow* sub = subWindowOf(child);
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : child;
    // The window the user was in before this one comes back to the front, whichever window the
    // focus falls on when this one goes.
    QMdiSubWindow* previous = nullptr;
    // A previous window is only sought when the one going is the active one; otherwise the active
    // window stays as it is.
    if (sub && sub == MDIClient->activeSubWindow()) {
        const QList<QMdiSubWindow*> history =
            MDIClient->subWindowList(QMdiArea::ActivationHistoryOrder);
        // The history runs from the oldest activation to the latest, so walking it backwards finds
        // the most recently active other window that is still visible.
        for (auto it = history.crbegin(); it != history.crend() && !previous; ++it) {
            if (*it != sub && (*it)->isVisible())
                previous = *it;
        }
    }
    // Hidden before the previous window is brought back, so it cannot be picked again.
    frame->hide();
    if (previous)
        showChild(previous->widget());
    // Usually called from one of the child's own handlers: it goes once that has returned.
    frame->deleteLater();
}

// --- Commands ---

Erreur* Menu::erreur() const {
    return erreur_.data();
}

Erreur& Menu::erreurWindow() {
    // Made on first need, parented to the main window, and reused for later refusals while erreur_
    // still holds it.
    if (!erreur_)
        erreur_ = new Erreur(this);
    return *erreur_;
}

bool Menu::refuseDuringCall(const Refusal& refusal) {
    // With no call in progress, no window is made and the command goes on.
    if (!callSession_.inProgress())
        return false;
    Erreur& warning = erreurWindow();
    warning.setCaption(refusal.caption);
    warning.setMessage(refusal.line2, refusal.line3);
    // Modal: the command waits here until OK hides the window or its close box closes it.
    warning.exec();
    // Closed through its close box: unloaded, so that the next refusal loads it afresh.
    if (erreur_ && erreur_->closedByBox()) {
        // Deleted later because its exec has only just returned; clearing erreur_ makes the next
        // refusal build a new window.
        erreur_->deleteLater();
        erreur_.clear();
    }
    return true;
}

void Menu::commandeAgenda() {
    toolbar().setValue(ui::ToolButton::Agenda, 1);
    toolbar().setValue(ui::ToolButton::Lancer, 1);
    showChild(&open<calling::Agenda>(callSession_));
}

void Menu::commandeLancer(From from) {
    toolbar().setValue(ui::ToolButton::Lancer, 1);
    calling::Calvora& counter = open<calling::Calvora>(callSession_);
    // From the toolbar the stop is offered instead of showing the counter window; both paths then
    // bring its Compteur panel forward.
    if (from == From::Toolbar)
        callSession_.offerStop(callSession_.correspondentComplete());
    else
        showChild(&counter);
    counter.bringForward(calling::Calvora::Panel::Compteur);
}

void Menu::commandeRapport(From from) {
    toolbar().setValue(ui::ToolButton::Rapport, 1);
    if (refuseDuringCall(RefusRapport))
        return;
    calling::Calvora& counter = open<calling::Calvora>(callSession_);
    // Only the menu shows the counter window; from the toolbar the Rapport panel is only brought
    // forward.
    if (from == From::Menu)
        showChild(&counter);
    counter.bringForward(calling::Calvora::Panel::Rapport);
}

void Menu::commandeContenu(From from) {
    toolbar().setValue(ui::ToolButton::Contenu, 1);
    if (refuseDuringCall(RefusContenu))
        return;
    calling::Calvora& counter = open<calling::Calvora>(callSession_);
    // The argument is true only from the menu. Every result but Missing ends the command; Missing
    // brings up the message and then the directory.
    if (counter.afficherFichierRapport(from == From::Menu) != calling::ReportFileItems::Missing)
        return;
    services_.prompter->message(
        common::messageLines(
            {QStringLiteral("Le fichier \"CALVORA.TXT\" est introuvable dans le"),
             QStringLiteral("répertoire ") +
                 storage::shownDataFolder(services_.programFolder, QStringLiteral("ReportText")),
             QString(), QString(), QStringLiteral("Vérifiez qu'il n'a pas été déplacé ou détruit."),
             QString(), QStringLiteral("Récupérez-le si le décompte légal n'est pas écoulé."),
             QString(), QString(), QStringLiteral("Appuyez sur OK pour permettre de le créer.")}) +
            common::SautLigne + common::SautLigne,
        platform::Buttons::Ok, platform::Icon::Exclamation,
        QStringLiteral("Erreur de lecture !..."));
    // The directory comes up in place of the missing report, with the same value commandeAgenda
    // sets.
    toolbar().setValue(ui::ToolButton::Agenda, 1);
    showChild(&open<calling::Agenda>(callSession_));
}

void Menu::commandeApropos() {
    toolbar().setValue(ui::ToolButton::Apropos, 1);
    // A fresh box at each showing: its links start unvisited.
    Apropos box(*this, this);
    box.exec();
}

void Menu::commandeSommaire() {
    toolbar().setValue(ui::ToolButton::Aide, 1);
    Dialog1.helpFile = storage::helpPath(services_.programFolder);
    Dialog1.helpKey = QStringLiteral("Sommaire");
    Dialog1.helpCommand = HelpDialog::HelpKey;
    services_.help->showTopic(Dialog1.helpFile, Dialog1.helpKey, this);
    // F1 goes to whichever window is active, as if typed; our windows give it no meaning of
    // their own, so it asks nothing more of the help viewer.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = this;
    // Posted, not sent, so both events are handled after this command returns.
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
    // The Aide button is released at once, while the help viewer stays up.
    toolbar().setValue(ui::ToolButton::Aide, 0);
}

void Menu::commandeRechercher() {
    // Both requests name the help file as it is stored: names are told apart by case here.
    const QString helpFile = storage::helpPath(services_.programFolder);
    services_.help->searchKeyword(helpFile, QString(), this);
    Dialog1.helpFile = helpFile;
    Dialog1.helpCommand = HelpDialog::HelpPartialKey;
    // The second search uses whatever key Dialog1 last held, which commandeSommaire sets to
    // Sommaire.
    services_.help->searchKeyword(Dialog1.helpFile, Dialog1.helpKey, this);
}

void Menu::commandeQuitter() {
    toolbar().setValue(ui::ToolButton::Quitter, 1);
    if (refuseDuringCall(RefusQuitter))
        return;
    const int reponse = services_.prompter->message(
        QStringLiteral("Voulez-vous vraiment quitter ?"), platform::Buttons::YesNo,
        platform::Icon::Question, QStringLiteral("Informations"));
    // Yes ends the program; any other answer releases the Quitter button again.
    if (reponse == platform::AnswerYes) {
        services_.endProgram();
        return;
    }
    toolbar().setValue(ui::ToolButton::Quitter, 0);
}

void Menu::commandeListing(ui::ToolButton button) {
    // The button is both the toolbar place to press and the kind of listing openListing gets.
    toolbar().setValue(button, 1);
    if (refuseDuringCall(RefusListe))
        return;
    calllog::openListing(*this, button);
}

void Menu::commandeSelections() {
    toolbar().setValue(ui::ToolButton::Selections, 1);
    // Uses the same refusal text as the listings.
    if (refuseDuringCall(RefusListe))
        return;
    showChild(&open<calllog::Selection>());
}

} // namespace app
