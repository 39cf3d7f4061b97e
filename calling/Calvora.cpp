/*
 * Counts one phone call and shows what was stored for it, on three panels that share one
 * rectangle: the counter (Picture2), the report of the last stopped call (Picture3) and the report
 * file's lines (Picture4); raising a panel is what shows it. build creates every widget and
 * connects the buttons and timers. load resets the session's counter for the day and starts the
 * one-second clock. After that the CallSession's signals drive the display: callStarted reaches
 * takeCall, which may start the count timer; counted reaches showCount; callStopped reaches
 * showStop, which fills the report panel and reports any failed write. The window holds no call
 * data of its own: the values come from session_, and the clock, printer, prompter and folder come
 * from frame_'s services.
 */
#include "calling/Calvora.h"

#include "calling/Agenda.h"
#include "calling/CallReport.h"
#include "calling/CallSession.h"
#include "common/MessageText.h"
#include "common/TimeTexts.h"
#include "platform/Services.h"
#include "storage/Paths.h"
#include "ui/BusyCursor.h"
#include "ui/DefaultButton.h"
#include "ui/Look.h"
#include "ui/MainFrame.h"
#include "ui/Tips.h"
#include "ui/Twips.h"
#include "ui/UniformListView.h"

#include <QAbstractListModel>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace calling {

namespace {

// Fixed RGB colours used by build, load and showCount. Grey is the window's background and
// PanelColour each panel's; LightGrey marks a label that has no tariff band.
const QColor Grey(128, 128, 128);
const QColor PanelColour(0, 192, 192);
const QColor LightYellow(255, 255, 192);
const QColor Yellow(255, 255, 0);
const QColor LightGrey(192, 192, 192);
const QColor DarkGrey(64, 64, 64);
const QColor Blue(0, 0, 255);
const QColor Cyan(0, 255, 255);

// Shown by load in each value label of the report panel until a stop fills it.
const QString Vide = QStringLiteral("Vide");

QFont arial(qreal points, bool bold = false) {
    return ui::namedFont(QStringLiteral("Arial"), points, bold);
}

// A single-line border, as the labels that show values have.
void setBorder(QLabel* label) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
}

// A value label in the system's window colours (the text-box look).
void setWindowColours(QLabel* label) {
    label->setBackgroundRole(QPalette::Base);
    label->setForegroundRole(QPalette::Text);
    label->setAutoFillBackground(true);
}

// The new widget is parented to parent, so Qt deletes it with that parent. Text is set only when
// it is non-empty, so the default argument leaves the widget's own text as it is.
template <typename Widget>
Widget* make(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    if (!text.isEmpty())
        widget->setText(text);
    return widget;
}

QWidget* makePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    ui::setBackground(panel, PanelColour);
    return panel;
}

} // namespace

// A line is made from the file's bytes only when the list draws it.
class Calvora::ReportItemsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset brackets the swap so that attached views drop their rows and ask rowCount again,
    // instead of reading the new items through indexes built for the old ones.
    void setItems(ReportItems items) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }
    // A flat list: any valid parent has no children.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(items_.size());
    }
    // Only the display role has data. A row at or past the end yields an empty QVariant rather
    // than reaching at().
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= items_.size())
            return QVariant();
        return items_.at(index.row());
    }

private:
    ReportItems items_;
};

// build runs before the connects because connect 196 needs cmdStop, which build creates.
Calvora::Calvora(ui::MainFrame& frame, CallSession& session, QWidget* parent)
    : ChildWindow(parent)
    , frame_(frame)
    , session_(session) {
    setObjectName(QStringLiteral("Calvora"));
    setWindowTitle(QStringLiteral("Compteur de Téléphone"));
    build();
    connect(&session_, &CallSession::correspondentChanged, this, &Calvora::showCorrespondent);
    // The stop button's enabled state follows the session directly, with no slot of this window in
    // between.
    connect(&session_, &CallSession::stopOfferedChanged, cmdStop, &QPushButton::setEnabled);
    connect(&session_, &CallSession::callStarted, this, &Calvora::takeCall);
    connect(&session_, &CallSession::counted, this, &Calvora::showCount);
    connect(&session_, &CallSession::callStopped, this, &Calvora::showStop);
}

Calvora::~Calvora() = default;

void Calvora::build() {
    setFont(ui::sansSerif());
    ui::setBackground(this, Grey);

    // On the window, outside the panels.
    cmdFermer = make<QPushButton>(this, "cmdFermer", QStringLiteral("&Fermer"));
    ui::placeTwips(cmdFermer, 1650, 4725, 1215, 465);
    cmdAide = make<QPushButton>(this, "cmdAide", QStringLiteral("&Aide"));
    ui::placeTwips(cmdAide, 4500, 4725, 1215, 465);
    // Drives tickHeure, the current-time labels, every second; load starts it and onFermer stops
    // it.
    TimerHeure = new QTimer(this);
    TimerHeure->setObjectName(QStringLiteral("TimerHeure"));
    TimerHeure->setInterval(1000);
    // Drives tickCompteur; only takeCall starts it, and only for a counted call; onStop and
    // onFermer stop it.
    TimerCompteur = new QTimer(this);
    TimerCompteur->setObjectName(QStringLiteral("TimerCompteur"));
    // A precise timer schedules each tick from the previous one's due time, so a long call's
    // count stays on the wall clock.
    TimerCompteur->setTimerType(Qt::PreciseTimer);
    TimerCompteur->setInterval(1000);
    // The three panels are created here without a place; load puts all three on one rectangle, so
    // their stacking order decides which is seen.
    Picture2 = makePanel(this, "Picture2");
    Picture3 = makePanel(this, "Picture3");
    Picture4 = makePanel(this, "Picture4");

    // Counter panel.
    Label15 = make<QLabel>(Picture2, "Label15", QStringLiteral(" Lancer le Compteur de téléphone"));
    // The banner spans its panel (5715 twips); any more would lie outside it, clipped.
    ui::placeTwips(Label15, 0, 0, 5715, 255);
    Label15->setFont(arial(11.25));
    ui::setBackground(Label15, LightYellow);
    ui::setTextColour(Label15, Qt::black);
    Label15->setAlignment(Qt::AlignCenter);
    Label10 = make<QLabel>(Picture2, "Label10");
    ui::placeTwips(Label10, 225, 450, 3615, 240);
    Label4 = make<QLabel>(Picture2, "Label4");
    ui::placeTwips(Label4, 4050, 450, 1095, 240);
    // The look shared by the counter's date and time labels; each label keeps its own place.
    for (QLabel* label : {Label10, Label4}) {
        ui::setBackground(label, Yellow);
        setBorder(label);
        label->setAlignment(Qt::AlignCenter);
    }
    Label13 = make<QLabel>(Picture2, "Label13", QStringLiteral("Destinataire"));
    Label13->setFont(ui::sansSerif(9.75));
    ui::placeTwips(Label13, 750, 975);
    Dest = make<QLabel>(Picture2, "Dest");
    ui::placeTwips(Dest, 2175, 900, 3015, 300);
    Label14 = make<QLabel>(Picture2, "Label14", QStringLiteral("Téléphone"));
    Label14->setFont(ui::sansSerif(9.75));
    ui::placeTwips(Label14, 840, 1440);
    Tel = make<QLabel>(Picture2, "Tel");
    ui::placeTwips(Tel, 2175, 1425, 3015, 315);
    for (QLabel* label : {Dest, Tel}) {
        label->setFont(ui::sansSerif(8.25, true));
        setBorder(label);
        setWindowColours(label);
    }
    Label30 = make<QLabel>(Picture2, "Label30");
    ui::placeTwips(Label30, 2025, 1950, 1845, 255);
    Label30->setFont(ui::sansSerif(8.25, true));
    ui::setTextColour(Label30, Yellow);
    setBorder(Label30);
    Label30->setAlignment(Qt::AlignCenter);
    Label38 = make<QLabel>(Picture2, "Label38", QStringLiteral("Arrêt de Communication"));
    ui::placeTwips(Label38, 225, 2625);
    cmdStop = make<QPushButton>(Picture2, "cmdStop", QStringLiteral("Sto&p"));
    cmdStop->setFont(arial(11.25));
    ui::placeTwips(cmdStop, 2025, 2475, 1890, 420);
    Label5 = make<QLabel>(Picture2, "Label5", QStringLiteral("Temps écoulé"));
    ui::placeTwips(Label5, 825, 3450);
    Heure = make<QLabel>(Picture2, "Heure", QStringLiteral("00:00:00"));
    ui::placeTwips(Heure, 2025, 3375, 1935, 375);
    Heure->setFont(arial(12, true));
    ui::setBackground(Heure, DarkGrey);
    ui::setTextColour(Heure, Qt::white);
    setBorder(Heure);
    Heure->setAlignment(Qt::AlignCenter);
    // Beyond the panel's right edge: only the dial presses it, so neither the Tab key nor its
    // access key reaches it (a start from the keyboard would count a call nobody dialled).
    cmdGo = make<QPushButton>(Picture2, "cmdGo", QStringLiteral("&Go"));
    cmdGo->setFont(arial(11.25));
    ui::placeTwips(cmdGo, 6525, 1275, 615, 495);
    cmdGo->setFocusPolicy(Qt::NoFocus);
    // Out of the panel's sight: only the dial presses it.
    cmdGo->hide();
    cmdGo->setShortcut(QKeySequence());

    // Call report panel: each value label has its caption at its left.
    Label6 = make<QLabel>(Picture3, "Label6", QStringLiteral("Rapport de communnication"));
    ui::placeTwips(Label6, 0, 0, 5655, 255);
    Label6->setFont(arial(11.25));
    ui::setBackground(Label6, LightYellow);
    Label6->setAlignment(Qt::AlignCenter);
    Label31 = make<QLabel>(Picture3, "Label31");
    ui::placeTwips(Label31, 600, 420, 3030, 225);
    Label36 = make<QLabel>(Picture3, "Label36");
    ui::placeTwips(Label36, 4350, 420, 975, 255);
    for (QLabel* label : {Label31, Label36}) {
        ui::setBackground(label, Cyan);
        ui::setTextColour(label, Blue);
        label->setAlignment(Qt::AlignCenter);
    }
    // Each entry names the caption and value labels to create, where to store their pointers, and
    // the top and height they share. Sharing those keeps each caption level with its value.
    struct Row {
        QLabel** caption;
        const char* captionName;
        const char* captionText;
        QLabel** value;
        const char* valueName;
        int top;
        int height;
    };
    const Row rows[] = {
        {&Label17, "Label17", "Date d'appel", &Label18, "Label18", 900, 255},
        {&Label19, "Label19", "Heure d'appel", &Label20, "Label20", 1275, 255},
        {&Label21, "Label21", "Destinataire", &Label22, "Label22", 1800, 300},
        {&Label23, "Label23", "N° de téléphone", &Label24, "Label24", 2325, 300},
        {&Label25, "Label25", "Libellé du Tarif", &Label8, "Label8", 3000, 255},
        {&Label27, "Label27", "Temps écoulé", &Label28, "Label28", 3525, 255},
    };
    for (const Row& row : rows) {
        *row.caption = make<QLabel>(Picture3, row.captionName, QString::fromUtf8(row.captionText));
        ui::placeTwips(*row.caption, 75, row.top, 1875, row.height);
        (*row.caption)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *row.value = make<QLabel>(Picture3, row.valueName);
        ui::placeTwips(*row.value, 2025, row.top, 3105, row.height);
        setBorder(*row.value);
        (*row.value)->setFont(ui::sansSerif(8.25, true));
    }
    // Per-label looks applied after the loop, over the look it gave every value label.
    for (QLabel* label : {Label18, Label20}) {
        ui::setBackground(label, Yellow);
        label->setAlignment(Qt::AlignCenter);
    }
    for (QLabel* label : {Label22, Label24})
        setWindowColours(label);
    ui::setTextColour(Label8, Yellow);
    Label8->setAlignment(Qt::AlignCenter);
    Label28->setFont(ui::sansSerif(9.75, true));
    ui::setBackground(Label28, DarkGrey);
    ui::setTextColour(Label28, Qt::white);
    Label28->setAlignment(Qt::AlignCenter);

    // Report-file content panel.
    Label29 = make<QLabel>(
        Picture4, "Label29",
        QStringLiteral("Contenu du Fichier-Rapport \"%1\"").arg(storage::ReportTextFile));
    ui::placeTwips(Label29, 0, 0, 5655, 255);
    Label29->setFont(arial(10.5));
    ui::setBackground(Label29, LightYellow);
    Label29->setAlignment(Qt::AlignCenter);
    // Lines of one size, placed without a note per line: the file may hold tens of millions.
    List1 = new ui::UniformListView(Picture4);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The model is parented to List1, so it is deleted with the list.
    reportItems_ = new ReportItemsModel(List1);
    List1->setModel(reportItems_);
    ui::placeTwips(List1, 375, 375, 4995, 3180);
    cmdImprime = make<QPushButton>(Picture4, "cmdImprime", QStringLiteral("&Sortie papier"));
    cmdImprime->setFont(ui::sansSerif(9.75));
    ui::placeTwips(cmdImprime, 2100, 3675, 1665, 375);

    connect(TimerHeure, &QTimer::timeout, this, &Calvora::tickHeure);
    connect(TimerCompteur, &QTimer::timeout, this, &Calvora::tickCompteur);
    connect(cmdGo, &QPushButton::clicked, this, &Calvora::onGo);
    connect(cmdStop, &QPushButton::clicked, this, &Calvora::onStop);
    connect(cmdImprime, &QPushButton::clicked, this, &Calvora::onImprime);
    connect(cmdFermer, &QPushButton::clicked, this, &Calvora::onFermer);
    connect(cmdAide, &QPushButton::clicked, this, &Calvora::onAide);

    // Each widget is paired with its tip text. The window and its three panels are handed to the
    // filter, and the lambda passes each tip on to frame_.setTip.
    const std::vector<ui::Tip> tips{
        {cmdFermer, QStringLiteral("Ferme cette fenêtre.")},
        {cmdAide, QStringLiteral("Affiche l'aide de la rubrique.")},
        {cmdStop, QStringLiteral("Arrête le Compteur de Téléphone. ")},
        {Label10, QStringLiteral("Affiche la Date d'appel à enregistrer.")},
        {Label4, QStringLiteral("Affiche l'heure d'appel à enregistrée.")},
        {Dest, QStringLiteral("Affiche le nom du correspondant sélectionné à enregistrer.")},
        {Tel, QStringLiteral(
                  "Affiche le numéro de téléphone du correspondant sélectionné à enregistrer.")},
        {Label30,
         QStringLiteral("Affiche le libellé du tarif à enregistrer suivant la date et l'heure "
                        "d'appel (Plein ou Réduit).")},
        {Heure, QStringLiteral("Affiche la durée d'appel à enregistrer (HH:MM:SS).")},
        {Label31, QStringLiteral("Affiche  la date actuelle.")},
        {Label36, QStringLiteral("Affiche l'heure en cours.")},
        {Label18, QStringLiteral("Affiche la date d'appel enregistrée.")},
        {Label20, QStringLiteral("Affiche l'heure d'appel enregistrée.")},
        {Label22, QStringLiteral("Affiche le nom de l'interlocuteur enregistré.")},
        {Label24, QStringLiteral("Affiche le numéro de téléphone enregistré.")},
        {Label8, QStringLiteral("Affiche le libellé du tarif enregistré.")},
        {Label28, QStringLiteral("Affiche la durée d'appel enregistrée (HH:MM:SS).")},
        {List1, QStringLiteral("Affiche la totalité du Fichier-Rapport \"%1\".")
                    .arg(storage::ReportTextFile)},
        {cmdImprime, QStringLiteral("Imprime la totalité du Fichier-Rapport.")},
    };
    new ui::TipsFilter(this, tips, {this, Picture2, Picture3, Picture4},
                       [this](const QString& tip) { frame_.setTip(tip); });
}

// Must run before any call: it resets the session's counter and starts the clock that the labels
// show.
void Calvora::load() {
    frame_.placeChild(this, 7600, 5750);

    // A fresh window counts no call yet: no correspondent, the stop offered as on a new button.
    session_.newCounter(common::dayOfCounter(frame_.services().clock->now().date()));
    // Taken after newCounter, so jour names the day of the new counter.
    const common::DayOfCounter& jour = session_.day();

    // All three panels get the same rectangle. Raising them in this order leaves Picture4, the
    // report file's lines, on top until a call or bringForward raises another.
    for (QWidget* panel : {Picture2, Picture3, Picture4})
        ui::placeTwips(panel, 825, 225, 5715, 4215);
    Picture2->raise();
    Picture3->raise();
    Picture4->raise();

    Label10->clear();
    for (QLabel* label : {Label18, Label20, Label22, Label24, Label28})
        label->setText(Vide);
    // No band yet: the label gets NoBandLabel on the same light grey that showCount uses for
    // Tariff::None.
    for (QLabel* label : {Label8, Label30}) {
        label->setText(NoBandLabel);
        ui::setBackground(label, LightGrey);
    }
    Heure->setText(QStringLiteral("00:00:00"));
    Label31->setFrameStyle(QFrame::NoFrame);
    Label36->setFrameStyle(QFrame::NoFrame);

    // The upper-cased date fills both the call's date on the counter and the current date on the
    // report panel.
    Label10->setText(jour.DateDuJour.toUpper());
    Label31->setText(jour.DateDuJour.toUpper());

    // The clock shows the time from the load on rather than one second later.
    tickHeure();
    TimerHeure->start();
}

// Compteur maps to Picture2 and Rapport to Picture3; any other value maps to Picture4.
void Calvora::bringForward(Panel panel) {
    bringForward(panel == Panel::Compteur  ? Picture2
                 : panel == Panel::Rapport ? Picture3
                                           : Picture4);
}

void Calvora::bringForward(QWidget* panel) {
    panel->raise();
}

// Every tick, start and stop takes its time of day from the services' clock, the same clock load
// took the counter's date from.
QTime Calvora::now() const {
    return frame_.services().clock->now().time();
}

// The same text goes to Label4 on the counter panel and Label36 on the report panel, so both
// follow the clock each second.
void Calvora::tickHeure() {
    const QString time = common::timeText(now());
    Label4->setText(time);
    Label36->setText(time);
}

// Called on each counted signal and once more by showStop. When the band stays the same from one
// tick to the next, only Heure is rewritten; a band of Tariff::None gets light grey rather than a
// tariff colour.
void Calvora::showCount() {
    // Each label's text goes with its colour: a band that did not change is not written again.
    const QString band = session_.counter().bandLabel();
    if (Label30->text() != band) {
        Label30->setText(band);
        ui::setBackground(Label30, session_.counter().band() == common::Tariff::None
                                       ? LightGrey
                                       : common::tariffColour(session_.counter().band()));
    }
    Heure->setText(session_.counter().elapsedText());
}

// The labels change only through the session's counted signal, which is connected to showCount.
void Calvora::tickCompteur() {
    session_.tick(now());
}

void Calvora::showCorrespondent() {
    Dest->setText(session_.correspondent().Noms);
    Tel->setText(session_.correspondent().Num);
}

// Brings the counter forward and shows the window when it is hidden. The count timer starts only
// for a counted call. Stop becomes the default button, comes first in the Tab order and takes the
// focus. Fermer is disabled, so neither a click nor Esc, which keyPressEvent sends only to an
// enabled Fermer, closes the window mid-call.
void Calvora::takeCall(bool counting) {
    bringForward(Picture2);
    // A counter hidden by its printout would otherwise count the call out of sight.
    if (!isVisible())
        frame_.showChild(this);
    if (counting)
        TimerCompteur->start(1000);
    cmdStop->setDefault(true);
    putFirstInTabOrder(cmdStop);
    cmdStop->setFocus();
    cmdFermer->setEnabled(false);
}

// The focus chain is circular, so the walk ends on reaching the window again; a null next also
// ends it. Example: a chain Fermer, Stop, Aide gives others = Fermer, Aide, then the order Stop,
// Fermer, Aide. Only the window's descendants that take Tab focus are kept.
void Calvora::putFirstInTabOrder(QWidget* widget) {
    // The window's controls in their present Tab order, widget left out.
    QList<QWidget*> others;
    for (QWidget* next = nextInFocusChain(); next != this && next != nullptr;
         next = next->nextInFocusChain()) {
        if (next != widget && isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            others << next;
    }
    // Chained again behind widget, so that no other control comes before it.
    QWidget* previous = widget;
    for (QWidget* other : others) {
        QWidget::setTabOrder(previous, other);
        previous = other;
    }
}

void Calvora::onGo() {
    // The start shows nothing new: until the first tick the panel keeps its last texts.
    session_.start(now());
}

// The timer stops before the session takes the stop time, so no tick is handled after the stop.
void Calvora::onStop() {
    TimerCompteur->stop();
    session_.stop(now());
}

// showCount runs first so that the counter shows the final band and time, and Label30's colour is
// final before Label8 copies it.
void Calvora::showStop(const CallRecorder::Outcome& stored) {
    showCount();
    cmdFermer->setEnabled(true);

    const CallReportEntry entry = session_.counter().reportEntry();
    Label18->setText(entry.dateAppel);
    Label20->setText(entry.heureAppel);
    Label22->setText(entry.destinataire);
    Label24->setText(entry.telephone);
    Label8->setText(entry.libelle);
    // Label8 takes Label30's current background, the band colour showCount has just set.
    ui::setBackground(Label8, Label30->palette().color(QPalette::Window));
    Label28->setText(entry.duree);

    const QString& folder = frame_.services().programFolder;
    // Each failure is shown only when its error is non-empty, the block's before the record's;
    // both may appear for one stop.
    if (!stored.blockError.isEmpty())
        showWriteFailure(QStringLiteral("Le rapport de la communication n'a pas pu être écrit "
                                        "dans le fichier"),
                         storage::reportTextPath(folder), stored.blockError,
                         QStringLiteral("Erreur d'écriture !..."));
    if (!stored.recordError.isEmpty())
        showWriteFailure(QStringLiteral("La communication n'a pas pu être enregistrée dans le "
                                        "fichier"),
                         storage::callLogPath(folder), stored.recordError,
                         QStringLiteral("Erreur d'enregistrement !..."));
}

// The message lines are the failure, the file's path in native form, a blank line, the system's or
// engine's reason, a blank line and a note that the call stays on screen.
void Calvora::showWriteFailure(const QString& what, const QString& path, const QString& reason,
                               const QString& title) {
    frame_.services().prompter->message(
        common::messageLines({what, QDir::toNativeSeparators(path), QString(), reason, QString(),
                              QStringLiteral("La communication reste affichée dans le "
                                             "Rapport de communication.")}),
        platform::Buttons::Ok, platform::Icon::Exclamation, title);
}

// printed starts true, so a file that was not read is never reported as a print failure. The busy
// cursor ends with the inner block, before any message box appears.
void Calvora::onImprime() {
    platform::Services& services = frame_.services();
    ReportFileItems::Status status;
    bool printed = true;
    {
        const ui::BusyCursor busy;
        const ReportFileItems file =
            readReportFile(storage::reportTextPath(services.programFolder));
        status = file.status;
        if (status == ReportFileItems::Read) {
            // A refused line ends the printout.
            file.items.forEach([&services, &printed](const QString& item) {
                printed = services.printer->printLine(item, 3);
                return printed;
            });
            // endDocument is called first, so the document is ended even after a refused line, and
            // the && keeps that earlier failure.
            printed = services.printer->endDocument() && printed;
        }
    }
    if (!printed) {
        services.prompter->message(
            common::messageLines(
                {QStringLiteral("Le rapport de communication n'a pas été imprimé :"),
                 services.printer->failureReason()}),
            platform::Buttons::Ok, platform::Icon::Exclamation,
            QStringLiteral("Erreur d'impression"));
    }
    // Shown on its own when the file is missing, since nothing was sent to the printer then.
    if (status == ReportFileItems::Missing) {
        services.prompter->message(
            QStringLiteral("Aucun enregistrement trouvés.") + common::SautLigne +
                QStringLiteral("Appuyez sur [OK] pour revenir au répertoire.") + common::SautLigne +
                common::SautLigne,
            platform::Buttons::Ok, platform::Icon::Exclamation,
            QStringLiteral("Erreur d'impression"));
    }
    // Whatever was printed, the window hides and the agenda opens, with its toolbar button set and
    // this window's buttons released.
    frame_.hideChild(this);
    frame_.toolbar().setValue(ui::ToolButton::Agenda, 1);
    releaseButtons();
    frame_.showChild(&frame_.open<Agenda>(session_));
}

// With remettreCompteur, the counter's band label and elapsed time go back to their blank values
// before the report file's lines are shown.
ReportFileItems::Status Calvora::afficherFichierRapport(bool remettreCompteur) {
    if (remettreCompteur) {
        Label30->setText(QStringLiteral("Tarif"));
        ui::setBackground(Label30, LightGrey);
        Heure->setText(QStringLiteral("00:00:00"));
    }
    bringForward(Picture4);
    const ui::BusyCursor busy;
    // The list is emptied before the read, so the old lines are dropped rather than held while the
    // file is read again.
    reportItems_->setItems(ReportItems());
    ReportFileItems file = readReportFile(storage::reportTextPath(frame_.services().programFolder));
    // An unreadable file leaves the list empty, without a message.
    reportItems_->setItems(std::move(file.items));
    return file.status;
}

// Sets the three toolbar buttons tied to this window's panels back to 0.
void Calvora::releaseButtons() {
    using ui::ToolButton;
    for (ToolButton button : {ToolButton::Lancer, ToolButton::Rapport, ToolButton::Contenu})
        frame_.toolbar().setValue(button, 0);
}

// Both timers stop before the window closes, so no tick reaches a closed window.
void Calvora::onFermer() {
    releaseButtons();
    TimerHeure->stop();
    TimerCompteur->stop();
    // The call log stays open from one stop to the next while the window lives.
    session_.releaseCallLog();
    frame_.closeChild(this);
}

void Calvora::onAide() {
    frame_.services().help->showTopic(storage::helpPath(frame_.services().programFolder),
                                      QStringLiteral("Mode d'emploi"), this);
}

// Esc is accepted even while Fermer is disabled, so during a call it goes no further than this
// window.
void Calvora::keyPressEvent(QKeyEvent* event) {
    // Esc is the close button's while it is enabled; Enter goes to the button that has the
    // focus, else to the default button.
    if (event->key() == Qt::Key_Escape) {
        if (cmdFermer->isEnabled())
            cmdFermer->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPushButton* defaultButton = nullptr;
        // findChildren searches the panels too; the last default button found is the one passed
        // on.
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault())
                defaultButton = button;
        }
        // When buttonForEnter gives no button, the key falls through to QWidget's handling.
        if (QPushButton* button = ui::buttonForEnter(this, defaultButton)) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace calling
