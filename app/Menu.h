#pragma once

#include "calling/CallSession.h"
#include "ui/MainFrame.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTime>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolButton;

namespace app {

class Erreur;

// The main window's caption: "Menu général", 30 blanks, the day of the counter in capitals,
// 17 blanks and the time of day.
QString menuCaption(const QString& dateDuJour, const QTime& time);

// What the main window's help dialog holds from one request to the next.
struct HelpDialog {
    static constexpr int HelpKey = 257;        // show the topic of a keyword
    static constexpr int HelpPartialKey = 261; // keyword search from a partial text
    QString helpFile;
    QString helpKey;
    int helpCommand = 0;
};

// The texts a guarded command puts into the warning window.
struct Refusal {
    QString caption;
    QString line2;
    QString line3;
};

// The main window: an MDI frame holding every child window, with the toolbar, the menus, the
// tips line and the clock in its caption.
class Menu : public QMainWindow, public ui::MainFrame {
    Q_OBJECT
public:
    explicit Menu(platform::Services& services, QWidget* parent = nullptr);
    ~Menu() override;

    // Runs the window's load; it ends by showing the directory window.
    void load();

    // ui::MainFrame
    platform::Services& services() override { return services_; }
    QWidget* window() override { return this; }
    void setTip(const QString& tip) override;
    QString tip() const override;
    int portNumber() const override { return port_; }
    QSize scaleSize() const override;
    void placeChild(QWidget* child, int widthTwips, int heightTwips) override;
    void showChild(QWidget* child) override;
    void hideChild(QWidget* child) override;

    // The toolbar's places by number, from 1: the key of a command button, "" for a separator.
    static QString buttonKey(int place);
    // The tool button at a place; nullptr for a separator.
    QToolButton* toolButton(int place) const;

    // Handlers.
    void Timer1_Timer();

    // The commands; the toolbar and the menu differ for three of them.
    enum class From { Toolbar, Menu };
    void commandeAgenda();
    void commandeLancer(From from);
    void commandeRapport(From from);
    void commandeContenu(From from);
    void commandeApropos();
    void commandeSommaire();
    void commandeRechercher();
    void commandeQuitter();
    void commandeListing(ui::ToolButton button);
    void commandeSelections();
    void choisirPort(int port);

    // The call in progress, which this window owns and gives to the directory and counter
    // windows as it opens them.
    calling::CallSession& callSession() { return callSession_; }

    // The warning window while it is loaded, else nullptr.
    Erreur* erreur() const;
    const HelpDialog& dialog1() const { return Dialog1; }
    QMdiSubWindow* subWindowOf(const QWidget* child) const;

    // Controls, each with its name as objectName.
    QToolBar* Toolbar1 = nullptr;
    QLabel* PanelTips = nullptr;
    QTimer* Timer1 = nullptr;
    QMdiArea* MDIClient = nullptr;

    QMenu* menuComm = nullptr;
    QAction* mnuAgenda = nullptr;
    QAction* mnuLancer = nullptr;
    QAction* mnuRapport = nullptr;
    QAction* mnuContenu = nullptr;
    QAction* mnuQuitter = nullptr;
    QMenu* mnuCompteur = nullptr;
    QAction* mnuIndex = nullptr;
    QAction* mnuNumero = nullptr;
    QAction* mnuNom = nullptr;
    QAction* mnuDates = nullptr;
    QAction* mnuHeures = nullptr;
    QAction* mnuSelection = nullptr;
    QMenu* menuPorts = nullptr;
    QAction* Com1 = nullptr;
    QAction* Com2 = nullptr;
    QAction* Com3 = nullptr;
    QAction* Com4 = nullptr;
    QMenu* mnuAide = nullptr;
    QAction* mnuSommaire = nullptr;
    QAction* mnuRechercher = nullptr;
    QAction* mnuApropos = nullptr;

protected:
    void adoptChild(ui::ChildWindow* child) override;
    void discardChild(QWidget* child) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void buildToolbar();
    void buildMenus();
    void RetirerFermeture();
    // Refuses a guarded command while a call is being counted: shows the warning window with
    // the refusal's texts and returns true once the user has closed it.
    bool refuseDuringCall(const Refusal& refusal);
    Erreur& erreurWindow();

    platform::Services& services_;
    calling::CallSession callSession_;
    int port_ = 2;
    HelpDialog Dialog1;
    QHash<int, QToolButton*> buttons_; // by place; none at a separator
    QActionGroup* ports_ = nullptr;
    QPointer<Erreur> erreur_;
};

} // namespace app
