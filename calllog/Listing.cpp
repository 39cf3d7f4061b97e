/*
 * A listing window of the call log, whose texts and behaviour come from a ListingDesign. It shows
 * the log's lines on the left, the selected call's fields in detail boxes on the right, and
 * buttons to print, close and get help. load reads the log through data_, then either selects the
 * first line or shows the empty notice, which blinks in designs that ask for it. Each change of
 * selected line, and each click on the line already selected, rereads that record from data_.
 * Imprimer has the report engine print the log itself into a text file, and openListing maps a
 * toolbar button to the listing it opens.
 */
#include "calllog/Listing.h"

#include "calllog/ListingHelp.h"
#include "common/ExportFile.h"
#include "common/MessageText.h"
#include "common/ReportEngine.h"
#include "platform/Services.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "ui/BusyCursor.h"
#include "ui/ChosenLineClick.h"
#include "ui/CountBox.h"
#include "ui/DefaultButton.h"
#include "ui/Flash.h"
#include "ui/LinesModel.h"
#include "ui/Look.h"
#include "ui/Tips.h"
#include "ui/Twips.h"
#include "ui/UniformListView.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

namespace calllog {

namespace {

// Text10's first text; flash also writes it back on alternate phases.
const QString EmptyNotice = QStringLiteral("La base de données est vide");

const QColor Grey(128, 128, 128);
const QColor LightGrey(192, 192, 192);
const QColor Yellow(255, 255, 0);

// Room between a detail label and its box, in twips.
constexpr int LabelGap = 60;

} // namespace

// data_ is built from the same design, so the list and the detail boxes follow one set of
// settings.
Listing::Listing(ui::MainFrame& frame, const ListingDesign& design)
    : ChildWindow(nullptr)
    , frame_(frame)
    , design_(design)
    , data_(design) {
    setObjectName(QLatin1String(design.windowName));
    setWindowTitle(design.caption);
    buildControls();
}

Listing::~Listing() = default;

void Listing::buildControls() {
    ui::setBackground(this, Grey);
    const QFont regular = ui::sansSerif();
    const QFont bold = ui::sansSerif(8.25, true);
    setFont(regular);

    // Each helper creates the widget straight into the member it is given, which is how the detail
    // table below fills its members.
    auto label = [&](QLabel*& member, const char* name, const QString& text, const QColor& colour) {
        member = new QLabel(text, this);
        member->setObjectName(QLatin1String(name));
        ui::setTextColour(member, colour);
    };
    auto box = [&](QLineEdit*& member, const char* name, int left, int top, int width, int height) {
        member = new QLineEdit(this);
        member->setObjectName(QLatin1String(name));
        member->setReadOnly(true);
        ui::placeTwips(member, left, top, width, height);
    };
    // Every button shares the same top and size; only its left edge differs.
    auto button = [&](QPushButton*& member, const char* name, const QString& text, int left) {
        member = new QPushButton(text, this);
        member->setObjectName(QLatin1String(name));
        // A button with the focus takes Enter itself, before the window's default.
        member->setAutoDefault(true);
        ui::placeTwips(member, left, 4725, 1065, 465);
    };

    label(Label1, "Label1", design_.title, Qt::white);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui::placeTwips(Label1, 150, 0, 3990, 225);
    label(Label7, "Label7", design_.heading, Yellow);
    ui::placeTwips(Label7, 150, 225);

    List1 = new ui::UniformListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setUniformItemSizes(true);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setFont(regular);
    ui::setColour(List1, QPalette::Base, LightGrey);
    ui::placeTwips(List1, 150, 450, 3990, 3345);
    List1->setModel(&data_.lines());

    // The empty notice lies over the middle of the list, and load hides it as soon as the log has
    // lines.
    box(Text10, "Text10", 900, 1800, 2565, 315);
    Text10->setText(EmptyNotice);
    Text10->setFont(bold);
    Text10->setAlignment(Qt::AlignCenter);
    ui::setColour(Text10, QPalette::Base, Yellow);

    box(Text8, "Text8", 150, 3975, 615, 285);
    Text8->setAlignment(Qt::AlignCenter);
    ui::setColour(Text8, QPalette::Base, Qt::white);
    ui::keepCountInView(Text8);
    label(Label18, "Label18", QStringLiteral("enregistrements"), Qt::white);
    ui::placeTwips(Label18, 825, 4050);
    label(Label19, "Label19", QStringLiteral("Fichier de sortie"), Qt::white);
    ui::placeTwips(Label19, 150, 4350);
    label(Label20, "Label20", design_.outputFile, Yellow);
    ui::placeTwips(Label20, 1350, 4350);

    // The detail boxes, each with its label to its left.
    struct Detail {
        QLineEdit*& box;
        const char* name;
        int left, top, width, height;
        QLabel*& label;
        const char* labelName;
        QString text;
    };
    // Each entry binds references to the window's members, so the loop below creates them in
    // place. The box named by design_.keyBox is drawn bold on white; every other box is regular on
    // light grey.
    const Detail details[] = {
        {Text1, "Text1", 5625, 450, 855, 285, Label2, "Label2", QStringLiteral("Index")},
        {Text3, "Text3", 5625, 900, 1815, 285, Label14, "Label14", QStringLiteral("Numéro")},
        {Text2, "Text2", 4725, 1395, 2715, 300, Label3, "Label3", QStringLiteral("Nom")},
        {Text4, "Text4", 5490, 1875, 1965, 315, Label5, "Label5", QStringLiteral("Date d'appel")},
        {Text5, "Text5", 5490, 2400, 1965, 285, Label6, "Label6", QStringLiteral("Heure d'appel")},
        {Text6, "Text6", 5475, 2925, 1965, 285, Label8, "Label8", QStringLiteral("Durée d'appel")},
        {Text7, "Text7", 5490, 3450, 1965, 285, Label4, "Label4", QStringLiteral("Tarif")},
    };
    for (const Detail& detail : details) {
        box(detail.box, detail.name, detail.left, detail.top, detail.width, detail.height);
        const bool key = qstrcmp(detail.name, design_.keyBox) == 0;
        detail.box->setFont(key ? bold : regular);
        ui::setColour(detail.box, QPalette::Base, key ? QColor(Qt::white) : LightGrey);
        label(detail.label, detail.labelName, detail.text, Qt::white);
        detail.label->adjustSize();
        const QRect place = detail.box->geometry();
        // The label ends LabelGap twips left of its box and is centred on it: a box 24 high at top
        // 100 with a 16-high label puts the label's top at 104.
        detail.label->move(place.left() - ui::toPixels(LabelGap) - detail.label->width(),
                           place.top() + (place.height() - detail.label->height()) / 2);
    }
    Text1->setAlignment(Qt::AlignCenter);

    button(cmdImprimer, "cmdImprimer", QStringLiteral("&Imprimer"), 1875);
    button(cmdFermer, "cmdFermer", QStringLiteral("&Fermer"), 3450);
    button(cmdAide, "cmdAide", QStringLiteral("&Aide"), 5100);
    // Fermer is the default button only in designs where Enter closes.
    cmdFermer->setDefault(design_.enterCloses);

    // Only blinking designs get the timer; TimerFlash stays null otherwise, which is why load and
    // Fermer check it. It ticks every 300 ms.
    if (design_.blinkingNotice) {
        TimerFlash = new QTimer(this);
        TimerFlash->setObjectName(QStringLiteral("TimerFlash"));
        TimerFlash->setInterval(300);
        connect(TimerFlash, &QTimer::timeout, this, &Listing::flash);
    }
    // The engine is set up afresh at each print, so nothing is configured here but its name.
    Report1 = new common::ReportEngine(this);
    Report1->setObjectName(QStringLiteral("Report1"));

    connect(cmdImprimer, &QPushButton::clicked, this, &Listing::Imprimer);
    connect(cmdFermer, &QPushButton::clicked, this, &Listing::Fermer);
    connect(cmdAide, &QPushButton::clicked, this, &Listing::Aide);
    // A new line selected (click, arrow keys, or the load) reads its record; so does a click on
    // the line already selected, which changes nothing in the selection.
    connect(List1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    selectLine(current.row());
            });
    ui::onClickOnChosenLine(
        List1, [this] { return List1->currentIndex().row(); },
        [this](int row) { selectLine(row); });

    new ui::TipsFilter(
        this,
        {
            {List1, design_.listTip},
            {Text1, QStringLiteral("Affiche l'index de l'enregistrement.")},
            {Text2, QStringLiteral("Affiche le nom du correspondant sélectionné.")},
            {Text3, QStringLiteral("Affiche le numéro de téléphone du correspondant sélectionné.")},
            {Text4, QStringLiteral("Affiche la date de l'appel.")},
            {Text5, QStringLiteral("Affiche l'heure de l'appel.")},
            {Text6, QStringLiteral("Affiche la durée de communication.")},
            {Text7, QStringLiteral("Affiche le libellé du tarif lors de l'appel.")},
            {Text8,
             QStringLiteral("Affiche le nombre d'enregistrement(s) dans la base de données.")},
            {cmdImprimer, design_.printTip},
            {cmdFermer, QStringLiteral("Ferme cette fenêtre.")},
            {cmdAide, QStringLiteral("Affiche l'aide de la rubrique.")},
        },
        {this}, [this](const QString& tip) { frame_.setTip(tip); });
}

// ---- Load and selection ---------------------------------------------------------------------

void Listing::load() {
    // The exception is caught outside the busy cursor's scope, so the cursor is back to normal
    // before the message shows. data_'s count then decides what is shown.
    frame_.placeChild(this, 7600, 5750);
    try {
        // A large log takes a moment to read.
        const ui::BusyCursor busy;
        data_.load(storage::callLogPath(frame_.services().programFolder));
    } catch (const storage::EngineError& error) {
        tellUnreadable(error);
    }
    if (data_.count() == 0) {
        showEmpty();
    } else {
        // Hidden here because the notice would otherwise cover lines that are present.
        Text10->hide();
        ui::applyListRuler(this, List1, ui::LongRuler);
        Text8->setText(QString::number(data_.count()));
        // Making row 0 current fires currentRowChanged, which shows the first record in the detail
        // boxes.
        List1->setCurrentIndex(data_.lines().index(0));
    }
    // The timer runs even when lines exist; flash then only writes into the hidden notice.
    if (TimerFlash)
        TimerFlash->start();
}

// The count box is set to "0" before being hidden along with its captions, and printing is
// switched off.
void Listing::showEmpty() {
    Text10->show();
    clearBoxes();
    Text8->setText(QStringLiteral("0"));
    for (QWidget* hidden : std::initializer_list<QWidget*>{Text8, Label18, Label19, Label20})
        hidden->hide();
    cmdImprimer->setEnabled(false);
}

// A record missing from data_ and a read error both leave the detail boxes empty; only the error
// is reported.
void Listing::selectLine(int row) {
    try {
        if (const std::optional<common::Comm> call = data_.recordAt(row))
            showRecord(*call);
        else
            clearBoxes(); // deleted since the list was filled
    } catch (const storage::EngineError& error) {
        clearBoxes();
        tellUnreadable(error);
    }
}

void Listing::showRecord(const common::Comm& call) {
    Text1->setText(QString::number(call.Idx));
    Text2->setText(call.Noms);
    Text3->setText(call.Num);
    Text4->setText(call.Dates);
    Text5->setText(call.Heures);
    Text6->setText(call.Durees);
    Text7->setText(call.Tarifs);
}

void Listing::clearBoxes() {
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5, Text6, Text7})
        box->clear();
}

// The message names the log's path in the platform's own separators.
void Listing::tellUnreadable(const storage::EngineError& error) {
    const QString path = storage::callLogPath(frame_.services().programFolder);
    frame_.services().prompter->message(
        common::messageLines({QStringLiteral("Le journal des appels ") +
                                  QDir::toNativeSeparators(path) +
                                  QStringLiteral(" ne peut pas être lu :"),
                              error.message()}),
        platform::Buttons::Ok, platform::Icon::Exclamation,
        QStringLiteral("Erreur de lecture !..."));
}

// The notice alternates between its text and nothing according to the frame's flash phase.
void Listing::flash() {
    Text10->setText(ui::BasculerFlash(frame_.flashPhase()) ? EmptyNotice : QString());
}

// ---- Commands -------------------------------------------------------------------------------

void Listing::Fermer() {
    // The timer stops before data_ closes, so no tick comes after. The frame is taken into a local
    // because closeChild comes last, and nothing reads a member once it is called.
    if (TimerFlash)
        TimerFlash->stop();
    data_.close();
    ui::MainFrame& frame = frame_;
    // Puts this design's toolbar button back to 0 before the window goes.
    frame.toolbar().setValue(design_.button, 0);
    frame.closeChild(this);
}

// The report engine reads the call log itself: the export holds the log as it stands now,
// whatever the list shows.
void Listing::Imprimer() {
    // A Refused answer stops before the engine is set up; any other target is kept for the failure
    // message.
    platform::Services& services = frame_.services();
    const QString& folder = services.programFolder;
    const QString output = storage::printPath(folder, design_.outputFile);
    const common::ExportTarget target = common::askBeforeExport(*services.prompter, output);
    if (target == common::ExportTarget::Refused)
        return;
    // Each design gives its own pairs of sort-field index and field.
    for (const auto& [index, field] : design_.sortFields)
        Report1->setSortField(index, field);
    Report1->setDataFile(0, storage::callLogPath(folder));
    Report1->setReportFileName(storage::templatePath(folder, design_.reportTemplate));
    Report1->setPrintFileName(output);
    Report1->setDestination(common::ReportEngine::ToFile);
    Report1->setPrintFileType(common::ReportEngine::TextFile);
    // A large log takes a moment to print.
    if (ui::whileBusy([this] { return Report1->setAction(1); }) != common::ReportOk)
        services.prompter->message(common::exportFailureMessage(
                                       {QStringLiteral("La liste n'a pas pu être imprimée dans ") +
                                            QDir::toNativeSeparators(output) + QStringLiteral(" :"),
                                        Report1->lastErrorMessage()},
                                       target),
                                   platform::Buttons::Ok, platform::Icon::Exclamation,
                                   QStringLiteral("Erreur d'écriture..."));
}

// Shows help under the design's own keyword, with this window passed along.
void Listing::Aide() {
    showListingHelp(frame_, design_.helpKeyword, this);
}

// ---- Keys and mouse -------------------------------------------------------------------------

void Listing::keyPressEvent(QKeyEvent* event) {
    // Fermer is the window's cancel, and its default where Enter closes.
    if (ui::pressDialogButton(event, this, design_.enterCloses ? cmdFermer : nullptr, cmdFermer))
        return;
    // Reached only when pressDialogButton did not take the key.
    ChildWindow::keyPressEvent(event);
}

namespace {

// Each instantiation is a plain function, so the table below can hold one pointer per window type.
template <class Window> void openWindow(ui::MainFrame& frame) {
    frame.showWindow<Window>();
}

// One entry per toolbar button that opens a listing.
const std::pair<ui::ToolButton, void (*)(ui::MainFrame&)> ListingButtons[] = {
    {ui::ToolButton::Index, openWindow<Par_Index>},
    {ui::ToolButton::Numeros, openWindow<Par_Num>},
    {ui::ToolButton::Noms, openWindow<Par_Noms>},
    {ui::ToolButton::Dates, openWindow<Par_Dates>},
    {ui::ToolButton::Heures, openWindow<Par_Heures>},
};

} // namespace

// Every entry whose button matches is called; a button not in the table opens nothing.
void openListing(ui::MainFrame& frame, ui::ToolButton button) {
    for (const auto& [listed, open] : ListingButtons) {
        if (listed == button)
            open(frame);
    }
}

} // namespace calllog
