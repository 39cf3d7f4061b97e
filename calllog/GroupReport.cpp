/*
 * Builds and runs the group-report window that the name, number and date reports share, each
 * shaped by its GroupReportKind. The constructor places every control once through buildControls.
 * load opens the call log's table for counting and fills in the default range and output texts.
 * Imprimer builds a selection formula from the two range boxes and has the report engine write a
 * text file. It then reads that file back into lines_ and fills in the two counts; any failure
 * empties the list and counts and tells the user why. Fermer closes the table and drops the
 * database before the frame closes the window.
 */
#include "calllog/GroupReport.h"

#include "calllog/WindowParts.h"
#include "common/CommFields.h"
#include "common/ExportFile.h"
#include "common/MessageText.h"
#include "common/ReportEngine.h"
#include "platform/Services.h"
#include "storage/Paths.h"
#include "ui/BusyCursor.h"
#include "ui/CountBox.h"
#include "ui/LinesModel.h"
#include "ui/Look.h"
#include "ui/Tips.h"
#include "ui/Twips.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace calllog {

namespace {

// The red of the two warning labels.
const QColor Red(255, 0, 0);

// The information sign of the explanation button: a yellow letter i on a blue disc.
QIcon informationIcon() {
    // Drawn on a transparent fill so only the disc and the letter show. The dot (13,6, 6 wide) and
    // the stem (13,14, 6 wide) share their left edge and width, so they line up as one letter. The
    // 32-pixel picture is shown at 24x24 by setIconSize below.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 192));
    painter.drawEllipse(1, 1, 30, 30);
    painter.setBrush(Qt::yellow);
    painter.drawEllipse(13, 6, 6, 6);
    painter.drawRect(13, 14, 6, 12);
    return QIcon(picture);
}

} // namespace

// kind is held by reference, so it must outlive the window. ReportNom, ReportNum and ReportDate
// pass the namespace-level constants GroupNoms, GroupNum and GroupDates.
GroupReport::GroupReport(ui::MainFrame& frame, const GroupReportKind& kind, QWidget* parent)
    : ChildWindow(parent)
    , frame_(frame)
    , kind_(kind) {
    // The window's object name comes from the kind, for example "ReportNom" for the names report.
    setObjectName(QLatin1String(kind.window));
    buildControls();
}

GroupReport::~GroupReport() = default;

void GroupReport::buildControls() {
    ui::setBackground(this, Colours::Window);
    // The window's own font is bold; the controls with a font of their own are regular.
    setFont(ui::sansSerif(8.25, true));
    const QFont regular = ui::sansSerif();

    // The status line; setStatus gives it its text and weight, starting at load.
    Label1 = makeLabel(this, "Label1", QString(), 1125, 0, 2100, 270);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    ui::setBackground(Label1, Qt::black);
    ui::setColour(Label1, QPalette::WindowText, Qt::white);

    const auto whiteLabel = [&](const char* name, const QString& text, int left, int top) {
        QLabel* label = makeLabel(this, name, text, left, top, 0, 0, &regular);
        whiteText(label);
        return label;
    };
    const auto greyBox = [&](const char* name, int top) {
        QLineEdit* box = makeBox(this, name, 2250, top, 1890, 285, true);
        boxColour(box, Colours::List);
        return box;
    };
    whiteLabel("Label22", QStringLiteral("Destination de l'impression"), 150, 525);
    OutputList = greyBox("OutputList", 450);
    OutputList->setFont(regular);
    whiteLabel("Label2", QStringLiteral("Type de sortie"), 1005, 1050);
    OutputFileType = greyBox("OutputFileType", 975);
    OutputFileType->setFont(regular);
    whiteLabel("Label3", QStringLiteral("Nom du fichier "), 975, 1575);
    OutputFileName = greyBox("OutputFileName", 1500);

    // The two warning labels are not kept as members: nothing changes them after they are built.
    QLabel* Label8 = makeLabel(this, "Label8", QStringLiteral("Attention :"), 225, 2550, 990, 240);
    QLabel* Label9 = makeLabel(this, "Label9", kind_.warning, 1200, 2550, 2865, 240);
    Label9->setAlignment(Qt::AlignCenter);
    for (QLabel* warning : {Label8, Label9}) {
        ui::setBackground(warning, palette().color(QPalette::Base));
        ui::setTextColour(warning, Red);
    }
    // Only GroupDates has a format hint, so Label12 stays null in the other two windows, and any
    // code touching it must check for that.
    if (!kind_.formatHint.isEmpty()) {
        const QFont larger = ui::sansSerif(9.75);
        Label12 = makeLabel(this, "Label12", kind_.formatHint, 2250, 2850, 0, 0, &larger);
        whiteText(Label12);
    }
    whiteLabel("Label5", kind_.rangeCaption, 300, 3450);
    whiteLabel("Label6", QStringLiteral("de"), 1650, 3300);
    whiteLabel("Label7", QStringLiteral("à"), 1725, 3600);
    start_ = makeBox(this, kind_.startBox, 2025, 3225, 1455, 285, false);
    end_ = makeBox(this, kind_.endBox, 2025, 3600, 1455, 285, false);
    for (QLineEdit* box : {start_, end_})
        boxColour(box, Colours::Notice);
    // A BoxWatcher is created over both range boxes; it is not kept in a member.
    new BoxWatcher(this, {start_, end_});

    // Only GroupNoms sets infos, so cmdInfos stays null in the number and date windows.
    if (kind_.infos) {
        auto* infos = new QToolButton(this);
        infos->setObjectName(QStringLiteral("cmdInfos"));
        infos->setText(QStringLiteral("Infos"));
        infos->setIcon(informationIcon());
        infos->setIconSize(QSize(24, 24));
        infos->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ui::placeTwips(infos, 1725, 3975, 615, 765);
        connect(infos, &QToolButton::clicked, this, &GroupReport::Infos);
        cmdInfos = infos;
    }
    cmdImprimeReport = makeButton(this, "cmdImprimeReport", QStringLiteral("Imprimer l'état "),
                                  1050, 4800, 1965, 495);
    cmdFermer = makeButton(this, "cmdFermer", QStringLiteral("&Fermer"), 1350, 5400, 1365, 390);
    cmdImprimeReport->setFont(regular);
    cmdFermer->setFont(regular);

    List1 = new QListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(regular);
    List1->setUniformItemSizes(true);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::setColour(List1, QPalette::Base, Colours::List);
    ui::placeTwips(List1, 4200, 375, 4215, 4905);
    List1->setModel(&lines_);

    // Empty until a successful print gives it the kind's count heading.
    Label4 = whiteLabel("Label4", QString(), 5955, 75);
    Text1 = makeBox(this, "Text1", 4200, 5550, 615, 285, false);
    Text2 = makeBox(this, "Text2", 6450, 5550, 615, 285, false);
    for (QLineEdit* count : {Text1, Text2}) {
        count->setFont(regular);
        // GroupNoms and GroupNum centre the two counts; GroupDates sets countsCentred to false and
        // aligns them left.
        count->setAlignment(kind_.countsCentred ? Qt::AlignCenter : Qt::AlignLeft);
        ui::keepCountInView(count);
    }
    // Only GroupDates swaps them. The texts keep their places ("enregistrements" right of Text1,
    // "trouvés" right of Text2); only the object names trade places.
    const bool swapped = kind_.labelsSwapped;
    whiteLabel(swapped ? "Label10" : "Label11", QStringLiteral("enregistrements"), 4875, 5625);
    whiteLabel(swapped ? "Label11" : "Label10", QStringLiteral("trouvés"), 7125, 5625);

    Report1 = new common::ReportEngine(this);
    Report1->setObjectName(QStringLiteral("Report1"));

    // The tab order is start, end, the explanation button where there is one, then print, close,
    // the three output boxes, the list and the two counts. Each pair is chained in turn, and a
    // null cmdInfos is simply left out so the chain has no gap.
    QList<QWidget*> order{start_, end_};
    if (cmdInfos)
        order << cmdInfos;
    order << cmdImprimeReport << cmdFermer << OutputList << OutputFileName << OutputFileType
          << List1 << Text1 << Text2;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(cmdImprimeReport, &QPushButton::clicked, this, &GroupReport::Imprimer);
    connect(cmdFermer, &QPushButton::clicked, this, &GroupReport::Fermer);

    std::vector<ui::Tip> tips{
        {start_, kind_.startTip},
        {end_, kind_.endTip},
        {OutputList, QStringLiteral("Destination d'enregistrement de la recherche.")},
        {OutputFileType, QStringLiteral("Support d'enregistrement de la recherche.")},
        {OutputFileName, QStringLiteral("Nom du fichier de destination.")},
        {cmdImprimeReport, QStringLiteral("Imprime dans un fichier le résultat de la recherche.")},
        {cmdFermer, QStringLiteral("Ferme cette fenêtre.")},
        {List1, QStringLiteral("Affiche les enregistrements recherchés trouvés.")},
        {Text1, QStringLiteral("Affiche le nombre d'enregistrements dans la base de données.")},
        {Text2, QStringLiteral("Affiche le nombre d'enregistrements recherchés trouvés.")},
    };
    // Only the names' report has the explanation button.
    if (cmdInfos)
        tips.emplace_back(cmdInfos, QStringLiteral("Petite explication sur l'utilisation de la "
                                                   "lettre \"z\" avant le caractère générique."));
    // Each tip goes to the frame's tip display through setTip rather than to a tooltip.
    new ui::TipsFilter(this, tips, {this}, [this](const QString& tip) { frame_.setTip(tip); });
}

// Bold is used only for the "writing in progress" status; every other status is regular.
void GroupReport::setStatus(const QString& text, bool bold) {
    Label1->setFont(ui::sansSerif(8.25, bold));
    Label1->setText(text);
}

// The counts are cleared here so a reopened window shows none from an earlier print.
void GroupReport::load() {
    setStatus(kind_.status, false);
    frame_.placeChild(this, 8600, 6350);
    setWindowTitle(kind_.caption);
    Text1->clear();
    Text2->clear();
    // database_ is assigned only after openTable succeeds. If either step throws, the local
    // database is dropped, comm_ stays unopened, and Imprimer later leaves the log count empty.
    const QString path = storage::callLogPath(frame_.services().programFolder);
    try {
        auto database = storage::Database::open(path);
        comm_ = database->openTable(common::commTable());
        database_ = std::move(database);
    } catch (const storage::EngineError& error) {
        // The window stays open: the print reports on its own what the engine finds.
        frame_.services().prompter->message(
            common::messageLines({QStringLiteral("Le journal des appels %1 ne peut pas être lu :")
                                      .arg(QDir::toNativeSeparators(path)),
                                  error.message()}),
            platform::Buttons::Ok, platform::Icon::Exclamation,
            QStringLiteral("Erreur de lecture !..."));
    }
    OutputList->setText(QStringLiteral("Fichier "));
    OutputFileType->setText(QStringLiteral("Format texte"));
    OutputFileName->setText(kind_.outputFile);
    start_->setText(kind_.startText);
    end_->setText(kind_.endText);
    // Focus goes to the start box with its text selected, so typing replaces the default range
    // start at once.
    start_->setFocus();
    start_->selectAll();
}

// Asks first, sets up the engine, runs it, then reads back what it wrote. The counts and status
// change only after a successful read-back.
void GroupReport::Imprimer() {
    platform::Services& services = frame_.services();
    const QString& folder = services.programFolder;
    const QString output = storage::printPath(folder, kind_.outputFile);
    // A Refused answer stops before the engine is touched; any other target is kept for the
    // failure message.
    const common::ExportTarget target = common::askBeforeExport(*services.prompter, output);
    if (target == common::ExportTarget::Refused)
        return;

    // For the names report this sorts by name, then by number; for the numbers report, by number,
    // then by name.
    Report1->setSortField(0, kind_.sortField0);
    Report1->setSortField(1, kind_.sortField1);
    Report1->setDataFile(0, storage::callLogPath(folder));
    Report1->setReportFileName(storage::templatePath(folder, kind_.templateFile));
    Report1->setPrintFileName(output);
    Report1->setDestination(common::ReportEngine::ToFile);
    Report1->setPrintFileType(common::ReportEngine::TextFile);
    // The formula is built from the boxes as they stand now. With the names defaults "A*" and
    // "Zz*" it reads field in 'A*' to 'Zz*Z*'.
    Report1->setSelectionFormula(selectionFormula(kind_, start_->text(), end_->text()));
    setStatus(QStringLiteral("En cours d'écriture..."), true);
    // Drawn now: the run holds the window until it returns.
    Label1->repaint();

    // Both flags start false, so a throw-free failure at either step reaches the error path below
    // with the right message.
    bool written = false;
    bool readBack = false;
    QString unread;
    {
        // A large log takes a moment to print and to read back.
        const ui::BusyCursor busy;
        // The busy cursor lasts only for the engine run and the read-back, so it is gone before
        // any message box appears.
        written = Report1->setAction(1) == common::ReportOk;
        // The read-back is tried only when the engine reported ReportOk; on failure it puts the
        // reason into unread.
        readBack = written && lines_.read(output, unread);
    }
    // written tells the two failures apart: true means the file exists but could not be read back,
    // false means the engine failed and its own last error is shown.
    if (!readBack) {
        lines_.clear();
        Label4->clear();
        Text1->clear();
        Text2->clear();
        setStatus(QStringLiteral("Échec de l'écriture."), false);
        const QString shown = QDir::toNativeSeparators(output);
        services.prompter->message(
            written
                ? common::messageLines(
                      {QStringLiteral("Le fichier %1 ne peut pas être relu :").arg(shown), unread})
                : common::exportFailureMessage(
                      {QStringLiteral("Le fichier %1 n'a pas pu être écrit :").arg(shown),
                       Report1->lastErrorMessage()},
                      target),
            platform::Buttons::Ok, platform::Icon::Exclamation,
            QStringLiteral("Erreur d'écriture..."));
        return;
    }
    // The list's ruler is applied only once there are report lines to show.
    ui::applyListRuler(this, List1, ui::LongRuler);
    Label4->setText(kind_.countHeading);
    Label4->adjustSize();
    // In a face wider than the window's own, the heading would pass the window's edge: it then
    // ends where the list ends.
    const int listRight = List1->geometry().right();
    // geometry().right() is x + width − 1. With the list ending at 560 and a 120-pixel heading
    // ending at 600, the heading moves to x = 441 and so ends at 560.
    if (Label4->geometry().right() > listRight)
        Label4->move(listRight - Label4->width() + 1, Label4->y());
    Text1->clear();
    // The table is not open when load could not read the log; Text1 then stays empty.
    if (comm_.isOpen()) {
        try {
            Text1->setText(QString::number(comm_.recordCount()));
        } catch (const storage::EngineError&) {
            // The print has just read the same file whole, so only a passing failure comes
            // here; the box then stays empty rather than show a wrong count, and the report,
            // already written and shown, does not depend on it.
        }
    }
    // Eight template lines are not calls: 20 report lines give 12 calls, and 5 lines give 0.
    Text2->setText(QString::number(callsInReport(lines_.count())));
    setStatus(QStringLiteral("Fichier créé."), false);
}

void GroupReport::Infos() {
    // A fixed indent of 31 blanks goes before the "de" and "à" lines of the message.
    const QString indent(31, QLatin1Char(' '));
    frame_.services().prompter->message(
        common::messageLines(
            {QStringLiteral("Il est nécessaire de mettre :"), indent + QStringLiteral("de"),
             QStringLiteral("Groupe de Noms"),
             indent + QStringLiteral("à  Z 'z' ' et ' * ' après les lettres recherchées"),
             QStringLiteral("pour pouvoir afficher la correspondance,"),
             QStringLiteral("sinon, cela affichera jusque la lettre précédente.")}),
        platform::Buttons::Ok, platform::Icon::Information,
        QStringLiteral("Additif à la recherche !..."));
}

// The frame is taken into a local before closeChild, so no member is read once the window is
// handed back. The table is closed before the database that holds it is dropped.
void GroupReport::Fermer() {
    ui::MainFrame& frame = frame_;
    comm_.close();
    database_.reset();
    frame.closeChild(this);
}

// GroupNoms and GroupNum set enterPrints; in the date window Enter goes on to
// QWidget::keyPressEvent like any other key.
void GroupReport::keyPressEvent(QKeyEvent* event) {
    // The print button is the default button of two of the windows; a button with the focus
    // keeps Enter for itself.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && kind_.enterPrints && !qobject_cast<QPushButton*>(focusWidget())) {
        cmdImprimeReport->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace calllog
