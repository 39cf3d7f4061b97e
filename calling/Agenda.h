#pragma once

#include "calling/CallSession.h"
#include "calling/Dialer.h"
#include "calling/Directory.h"
#include "ui/MainFrame.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTextEdit;
class QTimer;

namespace common {
class ReportEngine;
enum class ExportTarget;
} // namespace common
namespace ui {
class MainFrame;
}

namespace calling {

// The directory window: the list of correspondents, the one shown, its editing and its dial.
class Agenda : public ui::ChildWindow {
    Q_OBJECT
public:
    Agenda(ui::MainFrame& frame, CallSession& session, QWidget* parent = nullptr);
    ~Agenda() override;

    // Runs the window's load (database, list, current record, the counter's stop withdrawn).
    void load() override;

    // Shows the current record in the name and number boxes.
    void AfficherEnregistrement();
    // One tick of TimerFlash: the empty-directory notice blinks.
    void flash();

    // The fourteen command buttons, in the order of the window.
    QList<QPushButton*> commandButtons() const;

    Dialer& dialer() { return dialer_; }

    // What the name and number boxes serve: showing the current record, changing it, or taking
    // a new correspondent. Saving or cancelling goes back to browsing.
    enum class EditMode { Browsing, Modifying, Adding };
    Q_ENUM(EditMode)
    EditMode editMode() const { return editMode_; }
    // The name of the record shown or saved last.
    const QString& ancienNom() const { return ancienNom_; }

    // Controls, each named as its objectName.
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

    // The rest of the window.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QListView* List1 = nullptr;  // over the directory's lines
    QTextEdit* Text10 = nullptr; // empty-directory notice
    QLineEdit* Text3 = nullptr;  // count
    QPushButton* cmdAide = nullptr;
    QPushButton* cmdImprimer = nullptr;
    QPushButton* BtnPremier = nullptr;
    QPushButton* BtnPrecedent = nullptr;
    QPushButton* BtnSuivant = nullptr;
    QPushButton* BtnDernier = nullptr;
    QTimer* TimerFlash = nullptr;
    common::ReportEngine* Report1 = nullptr; // prints the directory into a text file

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab, and the focus leaving a button that is disabled.
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    // Enables every disabled command button and disables every enabled one.
    void InverserBoutons();
    // The commands that edit the directory or dial, locked while a call is counted.
    void setCallCommandsEnabled(bool enabled);
    // A call handed to the counter: the window hides and locks its call commands.
    void takeCall();
    // Reads the directory anew into the list; tells the engine's error when it cannot.
    void reloadDirectory();
    void showCount();
    void setNotice(const QString& text);
    void setBoxesLocked(bool locked);
    void setBoxesColour(const QColor& colour);
    void onBoxKey(QLineEdit* box, QLineEdit* other, int limit, const QString& hint);
    // After a move of the focus away from `left`: a box it arrived in has its whole text selected.
    void selectArrival(const QWidget* left);
    void selectLine(int line);
    // Locks the boxes, moves to another record (a move past an end stays on that end) and shows
    // the current record.
    void naviguer(DirectoryError (Directory::*move)());

    void Ajouter();
    void Modifier();
    void Enregistrer();
    void Annuler();
    void Supprimer();
    void MiseAJour();
    void Composer();
    void Fermer();
    void Aide();
    void Imprimer();
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();
    // Runs the report print engine over the directory into the export file.
    void imprimerRepertoire(const QString& exportPath, common::ExportTarget target);

    ui::MainFrame& frame_;
    CallSession& session_;
    Dialer dialer_;
    Directory directory_;
    DirectoryLines* lines_ = nullptr; // List1's model
    EditMode editMode_ = EditMode::Browsing;
    QString ancienNom_;
};

// The main frame's part at the end of a call: a directory window closed during the call opens
// again once the call is stored (its load runs and it is shown); an open one stays as it is.
void reopenDirectoryAtStop(ui::MainFrame& frame, CallSession& session);

} // namespace calling
