#include "calling/Agenda.h"

#include "calling/Calvora.h"
#include "common/ExportFile.h"
#include "common/MessageText.h"
#include "common/ReportEngine.h"
#include "platform/Services.h"
#include "storage/Paths.h"
#include "ui/BusyCursor.h"
#include "ui/ChosenLineClick.h"
#include "ui/CountBox.h"
#include "ui/DefaultButton.h"
#include "ui/Flash.h"
#include "ui/Look.h"
#include "ui/MainFrame.h"
#include "ui/Tips.h"
#include "ui/Twips.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <optional>

namespace calling {

namespace {

const QString EmptyNotice = QStringLiteral("Aucun correspondant à afficher");
const QString ExportFile = QStringLiteral("Agenda.txt");

const QColor Grey(128, 128, 128);
const QColor Yellow(255, 255, 0);
const QColor PaleYellow(255, 255, 192);

// Whether a focus-in brings the focus to a box from elsewhere. The focus given back as the window
// is activated again (a message box closed) or as a menu or pop-up closes returns to the box it
// never left for another control: the typing goes on where it was ("Continuez la saisie").
bool arrives(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

// The keys that put a character into a box, Backspace counted with them.
bool producesCharacter(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// The list of the directory's lines. A new set of lines, read from the directory, is laid out a
// batch at a time while events run: the window shows its first lines without waiting for the
// place of the last of 100,000. A line added is laid out with the others in one pass: the list
// stays where it was scrolled.
class DirectoryListView : public QListView {
public:
    explicit DirectoryListView(QWidget* parent)
        : QListView(parent) {
        setBatchSize(4096);
    }

    void reset() override {
        setLayoutMode(Batched);
        QListView::reset();
    }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        setLayoutMode(SinglePass);
        QListView::rowsInserted(parent, start, end);
    }
};

} // namespace

Agenda::Agenda(ui::MainFrame& frame, CallSession& session, QWidget* parent)
    : ChildWindow(parent)
    , frame_(frame)
    , session_(session)
    , directory_(storage::directoryPath(frame.services().programFolder)) {
    setObjectName(QStringLiteral("Agenda"));
    buildControls();
    connect(&session_, &CallSession::callStarted, this, &Agenda::takeCall);
    // The stop gives back the seven commands that the hand-over locked.
    connect(&session_, &CallSession::callStopped, this, [this] { setCallCommandsEnabled(true); });
}

void reopenDirectoryAtStop(ui::MainFrame& frame, CallSession& session) {
    QObject::connect(&session, &CallSession::callEnded, &session,
                     [&frame, &session] { frame.open<Agenda>(session); });
}

Agenda::~Agenda() = default;

void Agenda::buildControls() {
    ui::setBackground(this, Grey);
    setFont(ui::sansSerif(8.25, true));
    const QFont regular = ui::sansSerif();
    // Regular, not the window's bold.
    const QFont tahoma = ui::namedFont(QStringLiteral("Tahoma"), 8.25);

    auto label = [&](QLabel*& member, const char* name, const QString& text, int left, int top) {
        member = new QLabel(text, this);
        member->setObjectName(QLatin1String(name));
        member->setFont(regular);
        ui::setTextColour(member, Qt::white);
        ui::placeTwips(member, left, top);
    };
    auto box = [&](QLineEdit*& member, const char* name, int left, int top, int width, int height) {
        member = new QLineEdit(this);
        member->setObjectName(QLatin1String(name));
        member->setReadOnly(true);
        ui::placeTwips(member, left, top, width, height);
    };
    auto button = [&](QPushButton*& member, const char* name, const QString& text, int left,
                      int top, int width, int height, const QFont* font) {
        member = new QPushButton(text, this);
        member->setObjectName(QLatin1String(name));
        if (font)
            member->setFont(*font);
        ui::placeTwips(member, left, top, width, height);
    };

    label(Label4, "Label4", QStringLiteral("Liste des Correspondants"), 750, 150);

    List1 = new DirectoryListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(regular);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every line is one name in one font: its height is measured once, not per line.
    List1->setUniformItemSizes(true);
    lines_ = new DirectoryLines(directory_, this);
    List1->setModel(lines_);
    ui::setColour(List1, QPalette::Base, PaleYellow);
    ui::placeTwips(List1, 75, 450, 3120, 3930);

    Text10 = new QTextEdit(this);
    Text10->setObjectName(QStringLiteral("Text10"));
    Text10->setReadOnly(true);
    Text10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text10->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text10->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    ui::setColour(Text10, QPalette::Base, Yellow);
    ui::placeTwips(Text10, 525, 1950, 2190, 465);
    setNotice(EmptyNotice + QLatin1Char('\n'));

    box(Text3, "Text3", 75, 4425, 540, 285);
    Text3->setFont(regular);
    Text3->setAlignment(Qt::AlignCenter);
    ui::keepCountInView(Text3);
    label(Label6, "Label6", QStringLiteral("enregistrement(s)"), 675, 4500);
    label(Label1, "Label1", QStringLiteral("Nom"), 3525, 450);
    box(Text1, "Text1", 3975, 390, 1905, 285);
    label(Label3, "Label3", QStringLiteral("20 caractères MAXI"), 6075, 450);
    label(Label2, "Label2", QStringLiteral("Numéro"), 3300, 870);
    box(Text2, "Text2", 3975, 825, 1890, 285);
    label(Label5, "Label5", QStringLiteral("14 caractères MAXI"), 6075, 900);
    setBoxesColour(Qt::white);
    for (QLineEdit* edit : {Text1, Text2}) {
        ui::setColour(edit, QPalette::Text, Qt::black);
        edit->installEventFilter(this);
    }

    button(cmdAjouter, "cmdAjouter", QStringLiteral("Ajou&ter"), 4125, 1350, 1215, 450, &regular);
    button(cmdEnregistrer, "cmdEnregistrer", QStringLiteral("&Enregistrer"), 5400, 1350, 1215, 465,
           &regular);
    button(cmdSupprimer, "cmdSupprimer", QStringLiteral("&Supprimer"), 4125, 1875, 1215, 465,
           &regular);
    button(cmdModifier, "cmdModifier", QStringLiteral("&Modifier"), 5400, 1875, 1215, 465,
           &regular);
    button(cmdAnnuler, "cmdAnnuler", QStringLiteral("A&nnuler Modif."), 4125, 2400, 1215, 465,
           &regular);
    button(CmdMAJ, "CmdMAJ", QStringLiteral("Mise à &Jour"), 5400, 2400, 1215, 450, &regular);
    button(cmdComposer, "cmdComposer", QStringLiteral("&Composer"), 4125, 2925, 1215, 465, nullptr);
    button(cmdAide, "cmdAide", QStringLiteral("&Aide"), 5400, 2925, 1215, 465, &regular);
    button(BtnPremier, "BtnPremier", QStringLiteral(" Premier   <<"), 3450, 3525, 915, 480,
           &tahoma);
    button(BtnPrecedent, "BtnPrecedent", QStringLiteral("Précédent<"), 4425, 3525, 915, 480,
           &tahoma);
    button(BtnSuivant, "BtnSuivant", QStringLiteral("  Suivant    >"), 5400, 3525, 915, 480,
           &tahoma);
    button(BtnDernier, "BtnDernier", QStringLiteral("  Dernier   >>"), 6375, 3525, 915, 480,
           &tahoma);
    button(cmdFermer, "cmdFermer", QStringLiteral("&Fermer"), 4650, 4500, 1215, 450, &regular);
    button(cmdImprimer, "cmdImprimer", QStringLiteral("&Imprimer"), 975, 4875, 1215, 465, &regular);
    cmdComposer->setDefault(true);
    cmdEnregistrer->setEnabled(false);
    cmdAnnuler->setEnabled(false);

    TimerFlash = new QTimer(this);
    TimerFlash->setObjectName(QStringLiteral("TimerFlash"));
    TimerFlash->setInterval(300);

    Report1 = new common::ReportEngine(this);
    Report1->setObjectName(QStringLiteral("Report1"));

    connect(cmdAjouter, &QPushButton::clicked, this, &Agenda::Ajouter);
    connect(cmdEnregistrer, &QPushButton::clicked, this, &Agenda::Enregistrer);
    connect(cmdSupprimer, &QPushButton::clicked, this, &Agenda::Supprimer);
    connect(cmdModifier, &QPushButton::clicked, this, &Agenda::Modifier);
    connect(cmdAnnuler, &QPushButton::clicked, this, &Agenda::Annuler);
    connect(CmdMAJ, &QPushButton::clicked, this, &Agenda::MiseAJour);
    connect(cmdComposer, &QPushButton::clicked, this, &Agenda::Composer);
    connect(cmdAide, &QPushButton::clicked, this, &Agenda::Aide);
    connect(BtnPremier, &QPushButton::clicked, this, &Agenda::Premier);
    connect(BtnPrecedent, &QPushButton::clicked, this, &Agenda::Precedent);
    connect(BtnSuivant, &QPushButton::clicked, this, &Agenda::Suivant);
    connect(BtnDernier, &QPushButton::clicked, this, &Agenda::Dernier);
    connect(cmdFermer, &QPushButton::clicked, this, &Agenda::Fermer);
    connect(cmdImprimer, &QPushButton::clicked, this, &Agenda::Imprimer);
    connect(TimerFlash, &QTimer::timeout, this, &Agenda::flash);

    // A new line selected (click or arrow keys) shows its record; so does a click on the line
    // already selected, which changes no selection.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty())
                    selectLine(selected.indexes().first().row());
            });
    ui::onClickOnChosenLine(
        List1,
        [this] {
            const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
            return selected.isEmpty() ? -1 : selected.first().row();
        },
        [this](int row) { selectLine(row); });

    new ui::TipsFilter(
        this,
        {
            {List1, QStringLiteral("Liste de tous les correspondants enregistrés.")},
            {Text1, QStringLiteral("Affiche le nom du correspondant sélectionné dans la liste.")},
            {Text2,
             QStringLiteral("Affiche le numéro du correspondant sélectionné dans la liste.")},
            {Text3, QStringLiteral("Nombre d'enregistrements de la base de données.")},
            {cmdAjouter,
             QStringLiteral("Ajoute un nouveau correspondant dans le répertoire téléphonique.")},
            {cmdEnregistrer,
             QStringLiteral(
                 "Enregistre dans Agenda.mdb l'ajout ou la modification d'un enregistrement.")},
            {cmdSupprimer,
             QStringLiteral("Détruit définivement de Agenda.mdb l'enregistrement sélectionné.")},
            {cmdModifier, QStringLiteral("Modifie l'orthographe du nom ou/et du numéro.")},
            {cmdAnnuler, QStringLiteral("Annule ou l'ajout, ou la modification en cours.")},
            {CmdMAJ, QStringLiteral("Rafraîchit la liste des correspondants.")},
            {cmdComposer,
             QStringLiteral("Compose le numéro de téléphone du correspondant sélectionné.")},
            {cmdAide, QStringLiteral("Affiche l'aide de la rubrique.")},
            {BtnPremier, QStringLiteral("Va au premier enregistrement de la base de données.")},
            {BtnPrecedent, QStringLiteral("Recule d'un enregistrement dans la base de données.")},
            {BtnSuivant, QStringLiteral("Avance d'un enregistrement dans la base de données.")},
            {BtnDernier, QStringLiteral("Va au dernier enregistrement de la base de données.")},
            {cmdImprimer,
             QStringLiteral(
                 "Imprime dans un fichier la liste complète du répertoire téléphonique.")},
            {cmdFermer, QStringLiteral("Ferme cette fenêtre.")},
        },
        {this}, [this](const QString& tip) { frame_.setTip(tip); });
}

void Agenda::setCallCommandsEnabled(bool enabled) {
    for (QPushButton* button :
         {cmdAjouter, cmdEnregistrer, cmdSupprimer, cmdModifier, cmdAnnuler, CmdMAJ, cmdComposer})
        button->setEnabled(enabled);
}

QList<QPushButton*> Agenda::commandButtons() const {
    return {cmdAjouter, cmdEnregistrer, cmdSupprimer, cmdModifier, cmdAnnuler,
            CmdMAJ,     cmdComposer,    cmdAide,      BtnPremier,  BtnPrecedent,
            BtnSuivant, BtnDernier,     cmdFermer,    cmdImprimer};
}

// ---- Directory ------------------------------------------------------------------------------

void Agenda::reloadDirectory() {
    DirectoryError error;
    {
        // A large directory takes a moment to read.
        const ui::BusyCursor busy;
        lines_->beginReload();
        error = directory_.reload();
        lines_->endReload();
    }
    if (error)
        frame_.services().prompter->message(error->message());
}

void Agenda::showCount() {
    Text3->setText(QString::number(directory_.count()));
}

// ---- Load and display -----------------------------------------------------------------------

void Agenda::load() {
    cmdEnregistrer->setEnabled(false);
    cmdAnnuler->setEnabled(false);
    frame_.placeChild(this, 7600, 5750);
    setWindowTitle(QStringLiteral("Répertoire téléphonique"));
    Text1->clear();
    Text2->clear();
    Text3->clear();

    reloadDirectory();
    if (directory_.count() != 0) {
        showCount();
        Text10->hide();
        cmdComposer->setEnabled(true);
    } else {
        cmdComposer->setEnabled(false);
    }
    AfficherEnregistrement();
    TimerFlash->start();

    // Opens the counter window beneath this one when it is closed, and withdraws its stop.
    frame_.open<Calvora>(session_);
    session_.offerStop(false);
}

void Agenda::AfficherEnregistrement() {
    // Without a current record, or with a field without a value, the boxes keep what they show.
    const std::optional<common::Agenda> record = directory_.current();
    if (record && !record->Noms.isNull() && !record->Num.isNull()) {
        Text1->setText(record->Noms);
        Text2->setText(record->Num);
        showCount();
        ancienNom_ = Text1->text();
    }
    if (Text1->text().isEmpty() || Text2->text().isEmpty())
        frame_.services().prompter->message(
            QStringLiteral("Enregistrement incomplet dans cette Base de Données."),
            platform::Buttons::Ok, platform::Icon::Exclamation,
            QStringLiteral("Erreur de Lecture..."));
}

void Agenda::InverserBoutons() {
    for (QPushButton* button : commandButtons())
        button->setEnabled(!button->isEnabled());
}

void Agenda::flash() {
    setNotice(ui::BasculerFlash(frame_.flashPhase()) ? EmptyNotice : QString());
}

void Agenda::setNotice(const QString& text) {
    Text10->setPlainText(text);
}

void Agenda::setBoxesLocked(bool locked) {
    Text1->setReadOnly(locked);
    Text2->setReadOnly(locked);
}

void Agenda::setBoxesColour(const QColor& colour) {
    ui::setColour(Text1, QPalette::Base, colour);
    ui::setColour(Text2, QPalette::Base, colour);
}

// ---- List and navigation --------------------------------------------------------------------

void Agenda::selectLine(int line) {
    // The line of a deleted correspondent leads nowhere: the record shown stays.
    static_cast<void>(directory_.selectLine(line));
    AfficherEnregistrement();
}

void Agenda::naviguer(DirectoryError (Directory::*move)()) {
    setBoxesLocked(true);
    // An empty directory has no record to move to: the boxes keep what they show.
    static_cast<void>((directory_.*move)());
    AfficherEnregistrement();
}

void Agenda::Premier() {
    naviguer(&Directory::first);
}

void Agenda::Dernier() {
    naviguer(&Directory::last);
}

void Agenda::Suivant() {
    naviguer(&Directory::next);
}

void Agenda::Precedent() {
    naviguer(&Directory::previous);
}

// ---- Editing --------------------------------------------------------------------------------

void Agenda::Ajouter() {
    editMode_ = EditMode::Adding;
    cmdEnregistrer->setEnabled(false);
    Text10->hide();
    setBoxesLocked(false);
    setBoxesColour(Yellow);
    cmdEnregistrer->setEnabled(!Text1->text().isEmpty());
    Text1->setFocus();
    Text1->clear();
    Text2->clear();
    InverserBoutons();
}

void Agenda::Modifier() {
    if (directory_.count() == 0)
        return;
    setBoxesLocked(false);
    const QWidget* left = window()->focusWidget();
    Text1->setFocus();
    selectArrival(left);
    if (directory_.standsNowhere()) {
        Ajouter();
        return;
    }
    editMode_ = EditMode::Modifying;
    InverserBoutons();
    cmdComposer->setEnabled(false);
}

void Agenda::Enregistrer() {
    setBoxesLocked(true);
    setBoxesColour(Qt::white);
    const common::Agenda record{Text2->text(), Text1->text()};
    // An addition becomes the current record: a following change reaches the correspondent the
    // boxes show, not the one shown before the addition. A directory locked by another program
    // is waited for, at most 10 s.
    const bool adding = editMode_ == EditMode::Adding;
    const DirectoryError error =
        ui::whileBusy([&] { return adding ? directory_.add(record) : directory_.modify(record); });
    if (error) {
        frame_.services().prompter->message(error->message());
        AfficherEnregistrement();
    } else {
        if (adding)
            lines_->linesAppended();
        else
            lines_->lineRenamed(directory_.currentLine());
        showCount();
        ancienNom_ = Text1->text();
    }
    editMode_ = EditMode::Browsing;
    InverserBoutons();
    cmdComposer->setEnabled(true);
    cmdAnnuler->setEnabled(false);
}

void Agenda::Annuler() {
    setBoxesLocked(true);
    setBoxesColour(Qt::white);
    if (editMode_ == EditMode::Adding) {
        // An empty directory has no last record: the boxes keep what they show.
        static_cast<void>(directory_.last());
    }
    editMode_ = EditMode::Browsing;
    AfficherEnregistrement();
    InverserBoutons();
    cmdEnregistrer->setEnabled(false);
}

void Agenda::Supprimer() {
    platform::Prompter& prompter = *frame_.services().prompter;
    if (directory_.count() == 0) {
        Text3->clear();
        prompter.message(QStringLiteral("Il n'y pas d'enregistrements à supprimer !"),
                         platform::Buttons::Ok, platform::Icon::Information,
                         QStringLiteral("Base de données vide !..."));
        return;
    }
    if (prompter.message(QStringLiteral("Voulez vous supprimer l'enregistrement courant"),
                         platform::Buttons::YesNo, platform::Icon::Question,
                         QStringLiteral("Attention")) != platform::AnswerYes)
        return;
    // A refusal (a locked or read-only file, a full disk) is told; the record stays, and the
    // window goes on as after a deletion: the step back below shows where it stands.
    if (const DirectoryError refused = ui::whileBusy([this] { return directory_.remove(); }))
        prompter.message(refused->message());
    showCount();
    Precedent();
}

void Agenda::MiseAJour() {
    setBoxesLocked(false);
    Text1->clear();
    Text2->clear();
    reloadDirectory();
    if (directory_.count() != 0) {
        showCount();
        Text10->hide();
    } else {
        Text10->show();
        Text3->clear();
    }
    AfficherEnregistrement();
}

// ---- Other commands -------------------------------------------------------------------------

void Agenda::Composer() {
    const QString number = Text2->text();
    if (number.isEmpty())
        return;
    platform::Prompter& prompter = *frame_.services().prompter;
    // A second dial would restart the counter: the call being counted would never be stored.
    if (session_.inProgress()) {
        prompter.message(callInProgressMessage(), platform::Buttons::Ok,
                         platform::Icon::Exclamation, CallInProgressTitle);
        return;
    }
    // Refused before anything changes, so that the number can be corrected.
    if (!isDialable(number)) {
        prompter.message(undialableNumberMessage(), platform::Buttons::Ok,
                         platform::Icon::Exclamation, UndialableNumberTitle);
        return;
    }
    setBoxesLocked(true);
    const int port = frame_.portNumber();
    // The wait for the modem lets no event run: the busy cursor tells the user the program
    // waits, and goes before any message.
    std::optional<ui::BusyCursor> busy(std::in_place);
    const DialOutcome outcome = dialer_.dial(number, port, [&prompter, &busy] {
        busy.reset();
        prompter.message(PickUpMessage);
    });
    busy.reset();
    if (outcome == DialOutcome::PortUnavailable)
        prompter.message(portUnavailableMessage(port));
    else if (outcome == DialOutcome::NoAnswer)
        prompter.message(noAnswerMessage(port));
    if (outcome != DialOutcome::Answered)
        return;
    // The counter, opened when closed, takes the call from the correspondent shown.
    frame_.open<Calvora>(session_);
    session_.handOver(common::Agenda{number, Text1->text()}, frame_.services().clock->now().time());
}

void Agenda::takeCall() {
    frame_.hideChild(this);
    setCallCommandsEnabled(false);
}

void Agenda::Fermer() {
    setBoxesLocked(true);
    TimerFlash->stop();
    directory_.close();
    ui::MainFrame& frame = frame_;
    frame.closeChild(this);
    frame.toolbar().setValue(ui::ToolButton::Agenda, 0);
}

void Agenda::Aide() {
    frame_.services().help->showTopic(storage::helpPath(frame_.services().programFolder),
                                      QStringLiteral("Répertoire téléphonique"), this);
}

void Agenda::Imprimer() {
    platform::Prompter& prompter = *frame_.services().prompter;
    if (directory_.lineCount() == 0) {
        prompter.message(QStringLiteral("Il n'y a aucun enregistrement à imprimer."),
                         platform::Buttons::Ok, platform::Icon::Information,
                         QStringLiteral("Erreur d'écriture..."));
        return;
    }
    const QString exportPath = storage::printPath(frame_.services().programFolder, ExportFile);
    const common::ExportTarget target = common::askBeforeExport(prompter, exportPath);
    if (target == common::ExportTarget::Refused)
        return;
    imprimerRepertoire(exportPath, target);
}

// The report print engine reads the directory file itself, so the export holds every
// correspondent stored, whatever the list shows. A failed run is told, and nothing else changes.
void Agenda::imprimerRepertoire(const QString& exportPath, common::ExportTarget target) {
    const QString& folder = frame_.services().programFolder;
    Report1->setSortField(0, QStringLiteral("+{Agenda.Noms}"));
    Report1->setSortField(1, QStringLiteral("+{Agenda.Num}"));
    Report1->setDataFile(0, storage::directoryPath(folder));
    Report1->setReportFileName(storage::templatePath(folder, QStringLiteral("EtatAgenda.rpt")));
    Report1->setPrintFileName(exportPath);
    Report1->setDestination(common::ReportEngine::ToFile);
    Report1->setPrintFileType(common::ReportEngine::TextFile);
    // A large directory takes a moment to print.
    if (ui::whileBusy([this] { return Report1->setAction(1); }) != common::ReportOk)
        frame_.services().prompter->message(
            common::exportFailureMessage(
                {QStringLiteral("Le répertoire n'a pas pu être imprimé dans ") +
                     storage::shownFolder(exportPath) + QStringLiteral(" :"),
                 Report1->lastErrorMessage()},
                target),
            platform::Buttons::Ok, platform::Icon::Exclamation,
            QStringLiteral("Erreur d'écriture..."));
}

// ---- Keys -----------------------------------------------------------------------------------

void Agenda::onBoxKey(QLineEdit* box, QLineEdit* other, int limit, const QString& hint) {
    if (cmdModifier->isEnabled())
        Modifier();
    cmdEnregistrer->setEnabled(!other->text().isEmpty());
    if (box->text().length() >= limit)
        frame_.services().prompter->message(
            common::messageLines(
                {QStringLiteral("La longueur de l'enregistrement est atteinte."), hint}),
            platform::Buttons::Ok, platform::Icon::Information,
            QStringLiteral("Chaîne trop longue ..."));
}

bool Agenda::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box != Text1 && box != Text2)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // The key is never swallowed: it goes into the box after this, if the box takes it.
        if (producesCharacter(static_cast<QKeyEvent*>(event))) {
            if (box == Text1)
                onBoxKey(Text1, Text2, 32, QStringLiteral("Continuez la saisie ou annulez."));
            else
                onBoxKey(Text2, Text1, 15, QStringLiteral("Enregistrez ou annulez."));
        }
        break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat() && cmdModifier->isEnabled())
            Modifier();
        break;
    }
    case QEvent::FocusIn:
        if (arrives(static_cast<QFocusEvent*>(event)->reason()))
            box->selectAll();
        break;
    default:
        break;
    }
    return false;
}

void Agenda::keyPressEvent(QKeyEvent* event) {
    // Enter reaches the dial only when the focus is on no other button.
    if (ui::pressDialogButton(event, this, cmdComposer, cmdFermer))
        return;
    QWidget::keyPressEvent(event);
}

// ---- Focus ----------------------------------------------------------------------------------

// Qt sends the focus-in event only inside the active window. After a message box that nothing
// handed the activation back from (no window manager, or a box shown while no window was active,
// so owned by none) no window is active, yet the keys still reach this one and Tab moves the focus
// without that event: the moves made here select the box they arrive in themselves.
void Agenda::selectArrival(const QWidget* left) {
    QWidget* const now = window()->focusWidget();
    if (now == left)
        return;
    if (now == Text1)
        Text1->selectAll();
    else if (now == Text2)
        Text2->selectAll();
}

bool Agenda::focusNextPrevChild(bool next) {
    const QWidget* left = window()->focusWidget();
    const bool moved = ChildWindow::focusNextPrevChild(next);
    selectArrival(left);
    return moved;
}

} // namespace calling
