#pragma once

#include "common/DayOfCounter.h"
#include "common/MainFrame.h"
#include "common/Tariff.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace common {
class MainFrame;
class TipsFilter;
} // namespace common
namespace storage {
class Database;
class Recordset;
} // namespace storage

namespace calling {

// The counter window: counter panel, call report panel and report-file content panel.
class Calvora : public common::ChildWindow {
    Q_OBJECT
public:
    explicit Calvora(common::MainFrame& frame, QWidget* parent = nullptr);
    ~Calvora() override;

    // Runs the window's load (size, place, day of the counter, initial texts).
    void load() override;

    // Brings one of the three panels in front of the other two.
    void bringForward(QWidget* panel);

    // The day the load took: dates, day name and the four day flags.
    const common::DayOfCounter& dayOfCounter() const { return jour_; }
    // 1 after a stop, 0 from a start on.
    int compteurArrete() const { return CompteurArrete_; }

    // Members the other windows use.
    QLabel* Dest = nullptr;
    QLabel* Tel = nullptr;
    QLabel* Label30 = nullptr; // tariff band shown
    QLabel* Label1 = nullptr;  // tariff word (hidden)
    QLabel* Heure = nullptr;   // elapsed text
    QPushButton* cmdGo = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdFermer = nullptr;
    QWidget* Picture2 = nullptr; // counter panel
    QWidget* Picture3 = nullptr; // call report panel
    QWidget* Picture4 = nullptr; // report-file content panel
    QListWidget* List1 = nullptr;

    // The rest of the window.
    QPushButton* cmdAide = nullptr;
    QPushButton* cmdImprime = nullptr;
    QTimer* TimerHeure = nullptr;
    QTimer* TimerCompteur = nullptr;
    QLabel* HD = nullptr;  // start time (hidden)
    QLabel* sec = nullptr; // elapsed seconds (hidden)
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
    void onAide();
    void writeBand(common::Tariff band);
    common::Tariff bandNow() const;
    // Stores the call record; returns the engine's error as shown to the user, "" when stored.
    QString storeCall();
    void showWriteFailure(const QString& what, const QString& path, const QString& reason,
                          const QString& title);

    common::MainFrame& frame_;
    common::DayOfCounter jour_;
    int CompteurArrete_ = 0;
    int NbHeures_ = 0;
    int NbMinutes_ = 0;
    int NbSecondes_ = 0;
    // Set by a start and cleared by the first tick: a stop in between records no earlier texts.
    bool awaitingFirstTick_ = false;
    // The call log handle and record set of the last stop; released with the window.
    std::shared_ptr<storage::Database> callLog_;
    std::unique_ptr<storage::Recordset> comm_;
};

} // namespace calling
