#pragma once

#include "calling/CallCounter.h"
#include "calling/CallReport.h"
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
    explicit Calvora(ui::MainFrame& frame, QWidget* parent = nullptr);
    ~Calvora() override;

    // Runs the window's load (size, place, day of the counter, initial texts).
    void load() override;

    // Brings one of the three panels in front of the other two.
    void bringForward(QWidget* panel);

    // Takes a dialled call: shows the correspondent, brings the counter panel forward (and the
    // window when hidden), starts the count and leaves Stop as the default button with the
    // focus, and Fermer disabled until the stop.
    void demarrerAppel(const QString& nom, const QString& numero);

    // The report-file command's work: the report-file panel in front, its list filled with the
    // call-report file's items. remettreCompteur also resets the counter panel's band and
    // elapsed time. Returns how the file was read; a missing file leaves the list empty.
    ReportFileItems::Status afficherFichierRapport(bool remettreCompteur);

    // The day the load took: dates, day name and the four day flags.
    const common::DayOfCounter& dayOfCounter() const { return compteur_.day(); }
    // The call counted or last counted.
    const CallCounter& compteur() const { return compteur_; }
    // 1 after a stop, 0 from a start on.
    int compteurArrete() const { return compteur_.compteurArrete(); }

    // Members the other windows use.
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
    // Releases the toolbar buttons of the three panels.
    void releaseButtons();
    // Makes widget the first of the window's controls that the Tab key reaches.
    void putFirstInTabOrder(QWidget* widget);
    void onAide();
    // Shows the counter's band and elapsed time on the counter panel.
    void showCount();
    QTime now() const;
    void showWriteFailure(const QString& what, const QString& path, const QString& reason,
                          const QString& title);

    ui::MainFrame& frame_;
    CallCounter compteur_;
    // The report file's items that List1 shows.
    class ReportItemsModel;
    ReportItemsModel* reportItems_ = nullptr;
    // Keeps the call log open from one stop to the next; released with the window.
    CallRecorder recorder_;
};

} // namespace calling
