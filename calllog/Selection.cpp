/*
 * A window that lists every call of the log, shows the navigation set's current call in seven
 * boxes, and lets the user correct a call's number and name, delete it, search and open the group
 * reports. All reading and writing goes through log_: it opens the log, fills the list model
 * lines_, keeps a current call moved by the four navigation buttons, saves and removes. Clicking a
 * list line only reads that line's call by Idx into the boxes and leaves the current call as it
 * was, which is why corrections and deletions redraw the current call first. A correction is a
 * mode entered by Modifier and left by Enregistrer or Annuler, each flipping every command button
 * through InverserBoutons.
 */
#include "calllog/Selection.h"

#include "calllog/GroupReport.h"
#include "calllog/ListingHelp.h"
#include "calllog/WindowParts.h"
#include "common/MessageText.h"
#include "platform/Services.h"
#include "ui/BusyCursor.h"
#include "ui/CountBox.h"
#include "ui/LinesModel.h"
#include "ui/Look.h"
#include "ui/Tips.h"
#include "ui/Twips.h"
#include "ui/UniformListView.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace calllog {

namespace {

const QColor PaleYellow(255, 255, 192);
const QColor LightGrey(224, 224, 224);
const QColor Pink(255, 128, 128);

// Shown by AfficherEnregistrement when any box is still empty after the current call is drawn.
const QString Incomplete = QStringLiteral("Enregistrement incomplet dans cette Base de Données.");

} // namespace

Selection::Selection(ui::MainFrame& frame, QWidget* parent)
    : ChildWindow(parent)
    , frame_(frame) {
    setObjectName(QStringLiteral("Selection"));
    buildControls();
}

Selection::~Selection() = default;

void Selection::buildControls() {
    ui::setBackground(this, Colours::Window);
    setFont(ui::sansSerif());
    const QFont bold = ui::sansSerif(8.25, true);

    Label8 = makeLabel(this, "Label8", QStringLiteral("Modification ......"), 150, 75, 3540, 240);
    Label8->setFont(bold);
    Label8->setAlignment(Qt::AlignCenter);
    ui::setBackground(Label8, Colours::Notice);
    Label8->hide();

    // box is a reference to the member pointer, so the loop below creates Text1 to Text7 in place.
    struct BoxLayout {
        QLineEdit*& box;
        const char* name;
        const char* label;
        QString caption;
        int labelLeft;
        int labelTop;
        int top;
        int width;
        QColor colour;
    };
    const BoxLayout boxes[] = {
        {Text1, "Text1", "Label1", QStringLiteral("Index"), 150, 225, 150, 690, Pink},
        {Text2, "Text2", "Label3", QStringLiteral("Numéro"), 75, 675, 600, 2565, PaleYellow},
        {Text3, "Text3", "Label4", QStringLiteral("Nom"), 225, 1125, 1050, 2565, PaleYellow},
        {Text4, "Text4", "Label2", QStringLiteral("Date"), 225, 1650, 1650, 2190, LightGrey},
        {Text5, "Text5", "Label5", QStringLiteral("Heure"), 150, 2175, 2175, 2190, LightGrey},
        {Text6, "Text6", "Label6", QStringLiteral("Durée"), 150, 2700, 2700, 2190, LightGrey},
        {Text7, "Text7", "Label7", QStringLiteral("Tarif"), 225, 3225, 3225, 2190, LightGrey},
    };
    for (const BoxLayout& layout : boxes) {
        QLabel* label =
            makeLabel(this, layout.label, layout.caption, layout.labelLeft, layout.labelTop);
        whiteText(label);
        // Only the Index label is kept, found by the address of the member its row refers to,
        // because the mode captions hide and show it together with Text1.
        if (&layout.box == &Text1)
            Label1 = label;
        layout.box = makeBox(this, layout.name, 675, layout.top, layout.width, 285, true);
        boxColour(layout.box, layout.colour);
    }
    Text1->setAlignment(Qt::AlignCenter);
    Text2->setFont(bold);
    Text3->setFont(bold);
    // The watcher hands Text2 or Text3 to modifyFromKey, which begins a correction only while
    // cmdModifier is enabled.
    new BoxWatcher(this, {Text2, Text3}, [this](QLineEdit* box) { modifyFromKey(box); });

    cmdModifier = makeButton(this, "cmdModifier", QStringLiteral("&Modifier l'enregistrement"),
                             3375, 450, 1305, 465);
    cmdEnregistrer =
        makeButton(this, "cmdEnregistrer", QStringLiteral("&Enregistrer la modification"), 3375,
                   1050, 1305, 465);
    cmdSupprimer = makeButton(this, "cmdSupprimer", QStringLiteral("Su&pprimer l'enregistrement"),
                              3375, 1650, 1305, 465);
    cmdAnnuler = makeButton(this, "cmdAnnuler", QStringLiteral("&Annuler la modification"), 3375,
                            2250, 1305, 465);
    cmdMAJ = makeButton(this, "cmdMAJ", QStringLiteral("Mise à &Jour"), 3375, 2850, 1305, 465);
    // Enregistrer and Annuler start disabled while every other command starts enabled;
    // InverserBoutons flips each button rather than setting it, so this first split is what keeps
    // the two groups opposite through every correction.
    cmdEnregistrer->setEnabled(false);
    cmdAnnuler->setEnabled(false);

    QLabel* title = makeLabel(this, "Label13", QStringLiteral("Liste des Numéros et Noms appelés"),
                              5100, 75, 3240, 240);
    title->setAlignment(Qt::AlignCenter);
    whiteText(title);

    List1 = new ui::UniformListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setUniformItemSizes(true);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::setColour(List1, QPalette::Base, Colours::List);
    // 15 twips narrower than drawn on Windows, so that it ends inside the window's frame.
    ui::placeTwips(List1, 4725, 375, 3750, 3150);
    // lines_ is filled by log_ at load and replaced by the found calls after a search.
    List1->setModel(&lines_);

    Text10 = makeBox(this, "Text10", 5250, 1725, 2640, 315, true);
    Text10->setText(QStringLiteral("La base de données est vide"));
    Text10->setFont(bold);
    Text10->setAlignment(Qt::AlignCenter);
    boxColour(Text10, Colours::Notice);

    // Text8 holds the log's count, Text9 the count found by the last search.
    for (auto [box, name, left] : {std::tuple{&Text8, "Text8", 4950}, {&Text9, "Text9", 7125}}) {
        *box = makeBox(this, name, left, 3600, 540, 285, true);
        (*box)->setFont(bold);
        (*box)->setAlignment(Qt::AlignCenter);
        boxColour(*box, Qt::white);
        ui::setColour(*box, QPalette::Text, Qt::black);
        ui::keepCountInView(*box);
    }
    whiteText(makeLabel(this, "Label20", QStringLiteral("enregistrements"), 5550, 3675));
    Label21 = makeLabel(this, "Label21", QStringLiteral("trouvés"), 7800, 3675);
    whiteText(Label21);

    Frame1 = new QGroupBox(QStringLiteral(" Boutons de navigation "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 75, 4125, 4140, 1440);
    ui::setTextColour(Frame1, Qt::white);
    BtnPremier =
        makeButton(Frame1, "BtnPremier", QStringLiteral("  <<   Premier"), 75, 225, 915, 450);
    BtnPrecedent =
        makeButton(Frame1, "BtnPrecedent", QStringLiteral("< Précédent"), 975, 225, 915, 450);
    BtnSuivant =
        makeButton(Frame1, "BtnSuivant", QStringLiteral("   >     Suivant"), 2250, 225, 915, 450);
    BtnDernier =
        makeButton(Frame1, "BtnDernier", QStringLiteral("  >>    Dernier"), 3150, 225, 915, 450);
    SSPanel1 = makeLabel(Frame1, "SSPanel1",
                         QStringLiteral("Seuls les boutons de navigation peuvent permettre une "
                                        "modification ou une suppression effective et réelle."),
                         // Taller than on Windows: the three lines the text takes in the
                         // substitute font.
                         75, 750, 3990, 660);
    SSPanel1->setWordWrap(true);
    SSPanel1->setAlignment(Qt::AlignCenter);
    SSPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SSPanel1->setLineWidth(2);
    ui::setTextColour(SSPanel1, Qt::black);

    cmdNoms = makeButton(this, "cmdNoms", Searches[0].caption, 4500, 4050, 1890, 315);
    cmdNum = makeButton(this, "cmdNum", Searches[1].caption, 4500, 4425, 1890, 315);
    cmdDates = makeButton(this, "cmdDates", Searches[2].caption, 4500, 4800, 1890, 315);
    cmdGroupe_Noms = makeButton(this, "cmdGroupe_Noms", QStringLiteral("Groupe de No&ms"), 6525,
                                4050, 1890, 315);
    cmdGroupe_Num = makeButton(this, "cmdGroupe_Num", QStringLiteral("Groupe de Numér&os"), 6525,
                               4425, 1890, 315);
    cmdGroupe_Dates = makeButton(this, "cmdGroupe_Dates", QStringLiteral("Groupe de &Dates"), 6525,
                                 4800, 1890, 315);
    cmdFermer = makeButton(this, "cmdFermer", QStringLiteral("&Fermer"), 4500, 5175, 1905, 315);
    cmdAide = makeButton(this, "cmdAide", QStringLiteral("&Aide"), 6525, 5175, 1890, 315);

    connect(cmdModifier, &QPushButton::clicked, this, &Selection::Modifier);
    connect(cmdEnregistrer, &QPushButton::clicked, this, &Selection::Enregistrer);
    connect(cmdSupprimer, &QPushButton::clicked, this, &Selection::Supprimer);
    connect(cmdAnnuler, &QPushButton::clicked, this, &Selection::Annuler);
    connect(cmdMAJ, &QPushButton::clicked, this, &Selection::MiseAJour);
    connect(cmdFermer, &QPushButton::clicked, this, &Selection::Fermer);
    connect(cmdAide, &QPushButton::clicked, this, &Selection::Aide);
    connect(BtnPremier, &QPushButton::clicked, this, [this] { naviguer(&SelectionLog::first); });
    connect(BtnPrecedent, &QPushButton::clicked, this,
            [this] { naviguer(&SelectionLog::previous); });
    connect(BtnSuivant, &QPushButton::clicked, this, [this] { naviguer(&SelectionLog::next); });
    connect(BtnDernier, &QPushButton::clicked, this, [this] { naviguer(&SelectionLog::last); });
    for (const auto& [button, kind] :
         {std::pair{cmdNoms, &Searches[0]}, {cmdNum, &Searches[1]}, {cmdDates, &Searches[2]}})
        connect(button, &QPushButton::clicked, this, [this, kind = kind] { Rechercher(*kind); });
    connect(cmdGroupe_Noms, &QPushButton::clicked, this,
            [this] { frame_.showChild(&frame_.open<ReportNom>()); });
    connect(cmdGroupe_Num, &QPushButton::clicked, this,
            [this] { frame_.showChild(&frame_.open<ReportNum>()); });
    connect(cmdGroupe_Dates, &QPushButton::clicked, this,
            [this] { frame_.showChild(&frame_.open<ReportDate>()); });
    // Moving the list's current row reads that line's call into the boxes; load's setCurrentIndex
    // on row 0 goes through here too, which is how the first call appears.
    connect(List1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { selectLine(current.row()); });

    // Each control's tip is passed to the frame's tip display while the pointer is over it.
    new ui::TipsFilter(
        this,
        {
            {Text1, QStringLiteral("Affiche l'index de l'enregistrement.")},
            {Text2, QStringLiteral("Affiche le numéro de téléphone du correspondant sélectionné.")},
            {Text3, QStringLiteral("Affiche le nom du correspondant sélectionné.")},
            {Text4, QStringLiteral("Affiche la date de l'appel.")},
            {Text5, QStringLiteral("Affiche l'heure de l'appel.")},
            {Text6, QStringLiteral("Affiche la durée de communication.")},
            {Text7, QStringLiteral("Affiche le libellé du tarif lors de l'appel.")},
            {Text8, QStringLiteral("Affiche le nombre d'enregistrements dans la base de données.")},
            {Text9, QStringLiteral("Affiche le nombre d'enregistrements trouvés.")},
            {List1, QStringLiteral("Affiche les enregistrements de la base de données.")},
            {cmdModifier, QStringLiteral("Modifie l'orthographe du nom ou/et du numéro.")},
            {cmdEnregistrer,
             QStringLiteral("Enregistre dans Calvora.mdb la modification d'un enregistrement.")},
            {cmdSupprimer,
             QStringLiteral("Détruit l'enregistrement sélectionné par les boutons de navigation.")},
            {cmdAnnuler, QStringLiteral("Annule la modification en cours.")},
            {cmdMAJ, QStringLiteral("Rafraîchit la liste des numéros et noms.")},
            {BtnPremier, QStringLiteral("Va au premier enregistrement de la base de données.")},
            {BtnPrecedent, QStringLiteral("Recule d'un enregistrement dans la base de données.")},
            {BtnSuivant, QStringLiteral("Avance d'un enregistrement dans la base de données.")},
            {BtnDernier, QStringLiteral("Va au dernier enregistrement de la base de données.")},
            {cmdNoms, QStringLiteral("Affiche une recherche de nom particulier.")},
            {cmdNum, QStringLiteral("Affiche une recherche de numéro particulier.")},
            {cmdDates, QStringLiteral("Affiche une recherche de date particulière.")},
            {cmdGroupe_Noms,
             QStringLiteral("Affiche une recherche pour un groupe de noms particuliers.")},
            {cmdGroupe_Num,
             QStringLiteral("Affiche une recherche pour un groupe de numéros particuliers.")},
            {cmdGroupe_Dates,
             QStringLiteral("Affiche une recherche pour un groupe de dates particulières.")},
            {cmdAide, QStringLiteral("Affiche l'aide de la rubrique.")},
            {cmdFermer, QStringLiteral("Ferme cette fenêtre.")},
        },
        {this}, [this](const QString& tip) { frame_.setTip(tip); });
}

// The 17 buttons that InverserBoutons flips and that showEmptyState disables but for Aide and
// Fermer. Fermer is among them, so it is off during a correction and Escape does not click it
// then.
QList<QPushButton*> Selection::commandButtons() const {
    return {cmdModifier,    cmdEnregistrer, cmdSupprimer,    cmdAnnuler, cmdMAJ, BtnPremier,
            BtnPrecedent,   BtnSuivant,     BtnDernier,      cmdNoms,    cmdNum, cmdDates,
            cmdGroupe_Noms, cmdGroupe_Num,  cmdGroupe_Dates, cmdFermer,  cmdAide};
}

QList<QLineEdit*> Selection::boxes() const {
    return {Text1, Text2, Text3, Text4, Text5, Text6, Text7};
}

// Texts are given by position; extra texts or boxes are ignored, so a shorter list leaves the last
// boxes as they were.
void Selection::setBoxes(const QStringList& texts) {
    const QList<QLineEdit*> all = boxes();
    for (qsizetype i = 0; i < texts.size() && i < all.size(); ++i)
        all[i]->setText(texts[i]);
}

// ---- Load and states --------------------------------------------------------------------------

void Selection::load() {
    frame_.placeChild(this, 8600, 6350);
    setWindowTitle(QStringLiteral("Gestion des Sélections"));
    // open returns an empty text on success and a message otherwise. The busy cursor's scope ends
    // before any message box is shown. With records, Text8 shows the number of lines filled and
    // row 0 is made current; an open log with no calls and no error goes to the empty state with
    // the log left open.
    QString error;
    int listed = 0;
    {
        // A large log takes a moment to read.
        const ui::BusyCursor busy;
        error = log_.open(frame_.services().programFolder);
        if (error.isEmpty() && log_.count() != 0) {
            lines_.clear();
            listed = log_.fillLines(lines_);
        }
    }
    if (error.isEmpty() && log_.count() != 0) {
        Text10->hide();
        ui::applyListRuler(this, List1, ui::LongRuler);
        Text8->setText(QString::number(listed));
        Text9->hide();
        Label21->hide();
        List1->setCurrentIndex(lines_.index(0));
        return;
    }
    // An unreadable log opens as an empty one, after saying why.
    if (!error.isEmpty()) {
        // Closing the log makes selectLine refuse to read through it, so the list cannot reach a
        // log that failed to open.
        log_.close();
        frame_.services().prompter->message(error, platform::Buttons::Ok,
                                            platform::Icon::Exclamation,
                                            QStringLiteral("Erreur de lecture !..."));
    }
    showEmptyState();
}

void Selection::showEmptyState() {
    // Reached from load and from a failed line read; it empties the list and boxes, leaves Text2
    // and Text3 read-only and disables every command but Aide and Fermer, so no correction or
    // navigation can start.
    Text10->show();
    lines_.clear();
    for (QLineEdit* box : boxes())
        box->clear();
    Text2->setReadOnly(true);
    Text3->setReadOnly(true);
    hideModeCaption();
    Text8->setText(QStringLiteral("0"));
    Text9->hide();
    Label21->hide();
    for (QPushButton* button : commandButtons())
        button->setEnabled(button == cmdAide || button == cmdFermer);
}

void Selection::showModeCaption(const QString& caption) {
    // The caption takes the place of the Index label and box for the length of a correction or
    // deletion question.
    Label8->setText(caption);
    Label8->show();
    Label1->hide();
    Text1->hide();
}

void Selection::hideModeCaption() {
    Label8->clear();
    Label8->hide();
    Label1->show();
    Text1->show();
}

void Selection::showCount() {
    Text8->setText(QString::number(log_.count()));
}

void Selection::AfficherEnregistrement() {
    // A field without value empties its box: the boxes never show a field of another call.
    if (const std::optional<common::Comm> call = log_.current())
        setBoxes(boxTexts(*call));
    // When log_ has no current call the boxes keep what they showed. The check stops at the first
    // empty box and warns once; the boxes are not cleared and the caller goes on as usual.
    for (const QLineEdit* box : boxes()) {
        if (box->text().isEmpty()) {
            frame_.services().prompter->message(Incomplete, platform::Buttons::Ok,
                                                platform::Icon::Exclamation,
                                                QStringLiteral("Erreur de Lecture..."));
            return;
        }
    }
}

void Selection::InverserBoutons() {
    // Each button is inverted, not set. Example: in the normal state only Enregistrer and Annuler
    // are off, so after one call only those two are on, and a second call restores the first
    // state.
    for (QPushButton* button : commandButtons())
        button->setEnabled(!button->isEnabled());
}

// ---- List and navigation ----------------------------------------------------------------------

void Selection::selectLine(int line) {
    // Rows outside the list, such as -1 when no row is current, and a closed log are ignored. A
    // line's call is looked up by its Idx, so the boxes show the call as it now stands.
    if (line < 0 || line >= lines_.count() || !log_.isOpen())
        return;
    common::Comm call;
    QString error;
    switch (log_.readLine(lines_.idxAt(line), call, error)) {
    case LineRead::Found:
        setBoxes(boxTexts(call));
        break;
    case LineRead::Gone:
        // Deleted since the list was filled: nothing to show.
        for (QLineEdit* box : boxes())
            box->clear();
        break;
    case LineRead::Failed:
        // The log is closed before the message and the empty state follows, so no further line is
        // read through it.
        log_.close();
        frame_.services().prompter->message(error, platform::Buttons::Ok,
                                            platform::Icon::Exclamation,
                                            QStringLiteral("Erreur de lecture !..."));
        showEmptyState();
        break;
    }
}

void Selection::naviguer(void (SelectionLog::*move)()) {
    (log_.*move)();
    AfficherEnregistrement();
}

// ---- Correction and deletion ------------------------------------------------------------------

void Selection::Modifier() {
    // An empty log does nothing and leaves the buttons as they were. Otherwise the mode is entered
    // with Text2 focused and selected; it must be left by Enregistrer or Annuler, whose own
    // InverserBoutons undoes this one.
    if (log_.count() == 0)
        return;
    // A line of the list may show another call than the navigation set's: the boxes show the
    // call that the correction will reach before they can be edited.
    AfficherEnregistrement();
    Text2->setReadOnly(false);
    Text3->setReadOnly(false);
    showModeCaption(QStringLiteral("Modification du Numéro et du Nom"));
    Text2->setFocus();
    Text2->selectAll();
    InverserBoutons();
}

void Selection::modifyFromKey(QLineEdit* box) {
    if (!cmdModifier->isEnabled())
        return;
    Modifier();
    // A box still read-only here means Modifier returned early on an empty log; otherwise Modifier
    // has focused Text2, so focus is moved back to the box the key came from.
    if (box->isReadOnly())
        return;
    // The user goes on typing where he began; the key replaces the whole text.
    box->setFocus();
    box->selectAll();
}

void Selection::Enregistrer() {
    // The boxes become read-only and the caption goes before anything is checked, so every way out
    // leaves the mode. Example: the correction began on Idx 42 and a click on the line of Idx 57
    // redrew the boxes; Text1 then reads 57, not 42, so nothing is saved, the boxes are redrawn
    // from 42 and the buttons flipped back. With no current call the check is skipped.
    Text2->setReadOnly(true);
    Text3->setReadOnly(true);
    hideModeCaption();
    // A line selected while editing shows another call: its number and name must not be
    // written over the call being corrected.
    const std::optional<common::Comm> changed = log_.current();
    if (changed && Text1->text() != QString::number(changed->Idx)) {
        frame_.services().prompter->message(
            common::messageLines({QStringLiteral("La modification n'est pas enregistrée :"),
                                  QStringLiteral("les cases montrent un autre enregistrement que "
                                                 "celui en cours de modification.")}),
            platform::Buttons::Ok, platform::Icon::Exclamation, QStringLiteral("Attention"));
        AfficherEnregistrement();
        InverserBoutons();
        return;
    }
    // A call log locked by another program is waited for, at most 10 s.
    const std::optional<QString> refused =
        ui::whileBusy([&] { return log_.save(Text2->text(), Text3->text()); });
    showCount();
    // save answers a refusal text or nothing; on refusal the boxes are redrawn from the current
    // call, dropping the typed text.
    if (refused) {
        frame_.services().prompter->message(*refused);
        AfficherEnregistrement();
    }
    InverserBoutons();
}

void Selection::Annuler() {
    // Redrawing from the current call discards what was typed; the flip restores the normal
    // buttons.
    AfficherEnregistrement();
    hideModeCaption();
    Text2->setReadOnly(true);
    Text3->setReadOnly(true);
    InverserBoutons();
}

void Selection::Supprimer() {
    // The question is about the call the deletion reaches, whatever line was clicked last.
    AfficherEnregistrement();
    // The buttons are not flipped, so a deletion is not a mode; the caption shows only while the
    // question is open. After a Yes the current call moves to the previous one and is shown,
    // whether or not the removal was refused; on No nothing is read or written and only the count
    // is refreshed.
    showModeCaption(QStringLiteral("Suppression d'enregistrement"));
    if (frame_.services().prompter->message(
            QStringLiteral("Voulez vous supprimer l'enregistrement courant"),
            platform::Buttons::YesNo, platform::Icon::Question,
            QStringLiteral("Attention")) == platform::AnswerYes) {
        // A refusal (a read-only or locked file, a full disk) is told as a refused correction
        // is; the window then goes on as after a deletion.
        if (const std::optional<QString> refused = ui::whileBusy([this] { return log_.remove(); }))
            frame_.services().prompter->message(*refused);
        naviguer(&SelectionLog::previous);
        hideModeCaption();
        AfficherEnregistrement();
    }
    hideModeCaption();
    showCount();
}

// ---- Other commands ---------------------------------------------------------------------------

void Selection::MiseAJour() {
    // Closed and opened afresh; toolbar button 21 stays pressed.
    ui::MainFrame& frame = frame_;
    // The frame is taken into a local before closeChild, so nothing of this window is reached once
    // it is closed; open<Selection> then builds a new window.
    log_.close();
    frame.closeChild(this);
    frame.open<Selection>();
}

void Selection::Fermer() {
    ui::MainFrame& frame = frame_;
    // Setting the Selections toolbar value to 0 releases its button, which MiseAJour leaves
    // pressed; the log is closed before the window.
    frame.toolbar().setValue(ui::ToolButton::Selections, 0);
    log_.close();
    frame.closeChild(this);
}

void Selection::Aide() {
    showListingHelp(frame_, QStringLiteral("Gestion des sélections"), this);
}

void Selection::Rechercher(const SearchKind& kind) {
    platform::Prompter& prompter = *frame_.services().prompter;
    const QString pattern = prompter.input(QStringLiteral("Recherche d'enregistrements"),
                                           kind.promptLine + common::SautLigne +
                                               QStringLiteral("ou bien * pour la "
                                                              "totalité"));
    // Through a large log, a search and its list take a moment.
    const SearchOutcome outcome = ui::whileBusy([&] { return log_.search(kind, pattern); });
    // A Refused outcome only shows its error and leaves list and boxes untouched. Otherwise the
    // current call is drawn from log_ first. NotFound hides the found count and keeps the list as
    // it was.
    if (outcome.status == SearchOutcome::Refused) {
        prompter.message(outcome.error);
        return;
    }
    AfficherEnregistrement();
    if (outcome.status == SearchOutcome::NotFound) {
        Text9->hide();
        Label21->hide();
        prompter.message(QStringLiteral("Pas d'enregistrements trouvés !"), platform::Buttons::Ok,
                         platform::Icon::None, QStringLiteral("Non trouvé..."));
        return;
    }
    // A hit replaces the list with the found calls under the short ruler, shows their number in
    // Text9 and clears the selection so no line is highlighted.
    const int found = ui::whileBusy([&] { return log_.fillFound(kind, lines_); });
    ui::applyListRuler(this, List1, ui::ShortRuler);
    Text9->show();
    Label21->show();
    Text9->setText(QString::number(found));
    List1->clearSelection();
}

// ---- Keys -------------------------------------------------------------------------------------

void Selection::keyPressEvent(QKeyEvent* event) {
    // Fermer is the window's cancel button.
    if (event->key() == Qt::Key_Escape && cmdFermer->isEnabled()) {
        cmdFermer->click();
        return;
    }
    // Keys other than Escape, and Escape while Fermer is off as during a correction, go to
    // QWidget's own handling.
    QWidget::keyPressEvent(event);
}

} // namespace calllog
