#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace common {
class MainFrame;
}

namespace calling {

// The directory window.
class Agenda : public QWidget {
    Q_OBJECT
public:
    explicit Agenda(common::MainFrame& frame, QWidget* parent = nullptr);

    // Runs the window's load (database, list, current record, counter's Stop disabled).
    void load();

    // Members the other windows use.
    QLineEdit* Text1 = nullptr; // name
    QLineEdit* Text2 = nullptr; // number
    QPushButton* cmdAjouter = nullptr;
    QPushButton* cmdEnregistrer = nullptr;
    QPushButton* cmdSupprimer = nullptr;
    QPushButton* cmdModifier = nullptr;
    QPushButton* cmdAnnuler = nullptr;
    QPushButton* CmdMAJ = nullptr;
    QPushButton* cmdComposer = nullptr;
    QPushButton* cmdFermer = nullptr;

private:
    common::MainFrame& frame_;
};

} // namespace calling
