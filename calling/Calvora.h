#pragma once

#include "calling/CallCounter.h"
#include "calling/CallSession.h"
#include "calling/CallStore.h"
#include "ui/MainFrame.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QTimer;

namespace ui {
class MainFrame;
class TipsFilter;
} // namespace ui

namespace calling {

// The counter window: counter panel, call report panel and report-file content panel.
class Calvora : public ui::ChildWindow {
    Q_OBJECT
public:
    Calvora(ui::MainFrame& frame, CallSession& session, QWidget* parent = nullptr);
    ~Calvora() override;

    // Runs the window's load (size, place, day of the counter, initial texts).
    void load() override;

    // The three panels: counter, call report, report-file content.
    enum class Panel { Compteur, Rapport, Contenu };
    // Brings one of the three panels in front of the other two.
    void bringForward(Panel panel);

    // The report-file command's work: the report-file panel in front, its list filled with the
    // call-report file's items. remettreCompteur also resets the counter panel's band and
    // elapsed time. Returns how the file was read; a missing file leaves the list empty.
    ReportFileItems::Status afficherFichierRapport(bool remettreCompteur);

    // The day the load took: dates, day name and the four day flags.
    const common::DayOfCounter& dayOfCounter() const { return session_.day(); }
    // The call counted or last counted.
    const CallCounter& compteur() const { return session_.counter(); }
    // 1 after a stop, 0 from a start on.
    int compteurArrete() const { return session_.counter().compteurArrete(); }

    // Controls, each named as its objectName.
    QLabel* Dest = nullptr;
    QLabel* Tel = nullptr;
    QLabel* Label30 = nullptr; // tariff band shown
    QLabel* Heure = nullptr;   // elapsed text
    QPushButton* cmdGo = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdFermer = nullptr;
    QWidget* Picture2 = nullptr; // counter panel
    QWidget* Picture3 = nullptr; // call report panel
    QWidget* Picture4 = nullptr; // report-file content panel
    QListView* List1 = nullptr;  // over the report file's items

    // The rest of the window.
    QPushButton* cmdAide = nullptr;
    QPushButton* cmdImprime = nullptr;
    QTimer* TimerHeure = nullptr;
    QTimer* TimerCompteur = nullptr;
    // Counter panel.
    QLabel* Label15 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label38 = nullptr;
    QLabel* Label5 = nullptr;
    // Call report panel.
    QLabel* Label6 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* Label36 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr;
    // Report-file content panel.
    QLabel* Label29 = nullptr;

public slots:
    // TimerHeure: the clock.
    void tickHeure();
    // TimerCompteur: the tariff band, then the elapsed time.
    void tickCompteur();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void onGo();
    void onStop();
    void onImprime();
    void onFermer();
    void bringForward(QWidget* panel);
    // Releases the toolbar buttons of the three panels.
    void releaseButtons();
    // Makes widget the first of the window's controls that the Tab key reaches.
    void putFirstInTabOrder(QWidget* widget);
    void onAide();
    // Shows the counter's band and elapsed time on the counter panel.
    void showCount();
    // The session's correspondent in Dest and Tel.
    void showCorrespondent();
    // A call handed over: the counter panel in front (and the window when hidden), the count
    // running when it counts, Stop the default button with the focus, Fermer disabled.
    void takeCall(bool counting);
    // A stored stop: the final count, Fermer enabled, the call report panel filled, a failed
    // write told.
    void showStop(const CallRecorder::Outcome& stored);
    QTime now() const;
    void showWriteFailure(const QString& what, const QString& path, const QString& reason,
                          const QString& title);

    ui::MainFrame& frame_;
    CallSession& session_;
    // The report file's items that List1 shows.
    class ReportItemsModel;
    ReportItemsModel* reportItems_ = nullptr;
};

} // namespace calling
