#pragma once

#include "calllog/CallLines.h"
#include "calllog/SelectionLog.h"
#include "ui/MainFrame.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace calllog {

// The selection window: every call listed by number, one call shown in seven boxes, browsed
// through the navigation set, its number and name corrected, deleted; searches by name, number
// or date, and the three group reports. Only the navigation buttons choose the call that a
// correction or a deletion reaches; a line of the list only shows its call.
class Selection : public ui::ChildWindow {
    Q_OBJECT
public:
    explicit Selection(ui::MainFrame& frame, QWidget* parent = nullptr);
    ~Selection() override;

    void load() override;

    // Shows the navigation set's current call in the boxes.
    void AfficherEnregistrement();
    // Enables every disabled command button and disables every enabled one.
    void InverserBoutons();

    // The seventeen command buttons, in the order of the window.
    QList<QPushButton*> commandButtons() const;

    // The list's line-to-call map.
    int NbLignes() const { return lines_.count(); }
    qint64 IdxLigne(int line) const { return lines_.idxAt(line); }

    const SelectionLog& log() const { return log_; }

    // The labels that change; the others are found by name.
    QLabel* Label1 = nullptr;   // "Index", hidden under the mode caption
    QLabel* Label8 = nullptr;   // the mode caption
    QLabel* Label21 = nullptr;  // "trouvés"
    QLineEdit* Text1 = nullptr; // Idx
    QLineEdit* Text2 = nullptr; // number
    QLineEdit* Text3 = nullptr; // name
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLineEdit* Text8 = nullptr;  // the count of calls
    QLineEdit* Text9 = nullptr;  // the count found by the last search
    QLineEdit* Text10 = nullptr; // the empty notice
    QListView* List1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* SSPanel1 = nullptr;
    QPushButton* cmdModifier = nullptr;
    QPushButton* cmdEnregistrer = nullptr;
    QPushButton* cmdSupprimer = nullptr;
    QPushButton* cmdAnnuler = nullptr;
    QPushButton* cmdMAJ = nullptr;
    QPushButton* BtnPremier = nullptr;
    QPushButton* BtnPrecedent = nullptr;
    QPushButton* BtnSuivant = nullptr;
    QPushButton* BtnDernier = nullptr;
    QPushButton* cmdNoms = nullptr;
    QPushButton* cmdNum = nullptr;
    QPushButton* cmdDates = nullptr;
    QPushButton* cmdGroupe_Noms = nullptr;
    QPushButton* cmdGroupe_Num = nullptr;
    QPushButton* cmdGroupe_Dates = nullptr;
    QPushButton* cmdFermer = nullptr;
    QPushButton* cmdAide = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    QList<QLineEdit*> boxes() const;
    void setBoxes(const QStringList& texts);
    void showEmptyState();
    void showModeCaption(const QString& caption);
    void hideModeCaption();
    void showCount();
    void selectLine(int line);
    // Enters the edit state from a key in a box; the box keeps the focus.
    void modifyFromKey(QLineEdit* box);

    void Modifier();
    void Enregistrer();
    void Annuler();
    void Supprimer();
    void MiseAJour();
    void Fermer();
    void Aide();
    void Rechercher(const SearchKind& kind);
    void naviguer(void (SelectionLog::*move)());

    ui::MainFrame& frame_;
    SelectionLog log_;
    CallLines lines_;
};

} // namespace calllog
