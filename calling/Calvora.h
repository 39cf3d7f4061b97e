#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace common {
class MainFrame;
}

namespace calling {

// The counter window: counter panel, call report panel and report-file content panel.
class Calvora : public QWidget {
    Q_OBJECT
public:
    explicit Calvora(common::MainFrame& frame, QWidget* parent = nullptr);

    // Runs the window's load (size, place, day of the counter, initial texts).
    void load();

    // Brings one of the three panels in front of the other two.
    void bringForward(QWidget* panel);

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

private:
    common::MainFrame& frame_;
};

} // namespace calling
