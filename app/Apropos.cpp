/*
 * Builds the about box: a fixed-size pale yellow window with a title, a drawn picture, three
 * captioned links, the product name and version, and an OK button, all placed in twips through the
 * ui helpers. The links are plain labels that the dialog watches through its own event filter. A
 * mouse move over a link switches the window's pointer to handCursor_. A left-button release hands
 * the link's target to the main frame's shell service and turns the link purple. mouseMoveEvent
 * puts the arrow back over bare background, and both OK and reject set the toolbar's Apropos value
 * back to 0 before the box goes.
 */
#include "app/Apropos.h"

#include "platform/Services.h"
#include "storage/Paths.h"
#include "ui/Look.h"
#include "ui/MainFrame.h"
#include "ui/OuterSize.h"
#include "ui/Twips.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

namespace app {

namespace {

// Background of the whole window, set once in the constructor.
const QColor PaleYellow(255, 255, 192);
const QColor LinkBlue(0, 0, 192);
// Colour a link takes once it has been clicked; nothing turns it back to LinkBlue while the box
// lives.
const QColor VisitedPurple(128, 0, 128);

// Same face and size as the plain captions, so a link differs from them only by its underline and
// colour.
QFont linkFont() {
    QFont font = ui::sansSerif(9.75);
    font.setUnderline(true);
    return font;
}

// A small picture of our own: a telephone handset over a dial.
QPixmap drawnPicture() {
    // Transparent first, so only the drawn shapes cover the label's yellow background.
    QPixmap picture(51, 46);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.setBrush(QColor(0, 0, 192));
    painter.drawRoundedRect(QRectF(4, 4, 43, 10), 5, 5);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(QRectF(10, 14, 31, 28), 4, 4);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(25.5, 28), 9, 9);
    painter.setBrush(QColor(0, 0, 128));
    painter.drawEllipse(QPointF(25.5, 28), 2, 2);
    return picture;
}

// The hot spot of a hand picture that points up: the middle of its topmost row of opaque
// pixels; (-1, -1), the picture's centre, when it has none.
QPoint fingertip(const QImage& hand) {
    // Rows are scanned from the top, and the first row with any pixel at least half opaque
    // decides. For example, opaque pixels at x = 10 to 13 in row 3 give (11, 3), the integer
    // division rounding down.
    for (int y = 0; y < hand.height(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < hand.width(); ++x) {
            if (qAlpha(hand.pixel(x, y)) >= 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            return QPoint((first + last) / 2, y);
    }
    return QPoint(-1, -1);
}

} // namespace

// Title, system menu and close box only: the box has no minimise or maximise button.
Apropos::Apropos(ui::MainFrame& frame, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , frame_(frame)
    , handCursor_(Qt::PointingHandCursor) {
    setObjectName(QStringLiteral("Apropos"));
    setWindowTitle(QStringLiteral("A propos"));
    setFont(ui::sansSerif(9.75));
    ui::setBackground(this, PaleYellow);
    // The window follows the mouse itself so the pointer can go back to the arrow.
    setMouseTracking(true);

    Label2 = makeLabel("Label2", QStringLiteral("Gestion des appels téléphoniques"),
                       ui::namedFont(QStringLiteral("Arial"), 13.5));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Image2->setPixmap(drawnPicture());
    // Scaled contents stretch the 51 by 46 drawing to whatever pixel size this twips rectangle
    // gives.
    Image2->setGeometry(ui::twipsRect(2400, 300, 765, 690));

    const QFont labelFont = ui::sansSerif(9.75);
    Label8 = makeLabel("Label8", QStringLiteral("Email auteur :"), labelFont);
    ui::placeTwips(Label8, 975, 1500);
    MailMRV = makeLink("MailMRV", AuthorMail);
    ui::placeTwips(MailMRV, 2850, 1500);
    Label1 = makeLabel("Label1", QStringLiteral("Email Calvora :"), labelFont);
    ui::placeTwips(Label1, 600, 1965);
    MailCV = makeLink("MailCV", ProductMail);
    ui::placeTwips(MailCV, 2835, 1965);
    Label7 = makeLabel("Label7", QStringLiteral("Site Web :"), labelFont);
    ui::placeTwips(Label7, 750, 2415);
    SiteCV = makeLink("SiteCV", ProductSite);
    ui::placeTwips(SiteCV, 2835, 2415);
    // Right-aligned so each caption ends against the link it names.
    for (QLabel* label : {Label8, Label1, Label7})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Label4 = makeLabel("Label4", QStringLiteral("CALVORA"),
                       ui::namedFont(QStringLiteral("Arial"), 18, true));
    ui::setTextColour(Label4, QColor(0, 0, 255));
    Label4->setAlignment(Qt::AlignCenter);
    ui::placeTwips(Label4, 2010, 2775);
    Label6 = makeLabel("Label6", QStringLiteral("Version 4.11"), ui::sansSerif(9.75, true));
    ui::setTextColour(Label6, Qt::black);
    Label6->setAlignment(Qt::AlignCenter);
    ui::placeTwips(Label6, 2250, 3300);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(ui::sansSerif(9.75));
    cmdOK->setGeometry(ui::twipsRect(2175, 3975, 1440, 540));
    // The button shows its own default pointer, whatever the window's.
    cmdOK->setCursor(Qt::ArrowCursor);
    connect(cmdOK, &QPushButton::clicked, this, &Apropos::cmdOK_Click);

    // Image1 stays hidden: it only keeps the loaded hand picture, or nothing when none was found.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(ui::twipsRect(0, 0, 480, 480));
    Image1->hide();

    // load sizes the window, so it must come before anything that reads width().
    load();

    // The rules span the whole window, so they come once its width is known.
    Line1 = makeRule("Line1", 0, 1350, width(), 3);
    // Line3 runs from 1080 to 4560 twips across, one pixel thick. Left and width go in as pixels,
    // while the top stays in twips because makeRule converts it.
    Line3 = makeRule("Line3", ui::toPixels(1080), 1875, ui::toPixels(4560 - 1080), 1);
    Line2 = makeRule("Line2", 0, 2775, width(), 3);
    // The title spans the whole width, so its horizontal centring centres it in the window.
    Label2->setGeometry(0, 0, width(), Label2->sizeHint().height());
}

void Apropos::load() {
    ui::setOuterSizeCentred(this, ui::twipsSize(5835, 4950), true);

    // A missing or unreadable file gives a null image, leaving Image1 empty and handCursor_ at its
    // default.
    const QImage hand(frame_.services().programFolder + QLatin1Char('/') + storage::CursorFile);
    if (!hand.isNull()) {
        const QPixmap picture = QPixmap::fromImage(hand);
        Image1->setPixmap(picture);
        // The pointer clicks where the finger points, not at the picture's centre.
        const QPoint tip = fingertip(hand);
        handCursor_ = QCursor(picture, tip.x(), tip.y());
    }
}

QLabel* Apropos::makeLabel(const char* name, const QString& text, const QFont& font) {
    // Parented to the dialog, so each label goes with it.
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    return label;
}

// Mouse tracking lets moves reach the filter with no button held. Installing the dialog as the
// filter routes the link's events through eventFilter before the label sees them.
QLabel* Apropos::makeLink(const char* name, const QString& text) {
    QLabel* link = makeLabel(name, text, linkFont());
    ui::setTextColour(link, LinkBlue);
    link->setMouseTracking(true);
    link->installEventFilter(this);
    return link;
}

// left, width and thickness are in pixels, while top is in twips and converted here.
QFrame* Apropos::makeRule(const char* name, int left, int top, int width, int thickness) {
    auto* rule = new QFrame(this);
    rule->setObjectName(QLatin1String(name));
    ui::setBackground(rule, Qt::black);
    rule->setGeometry(left, ui::toPixels(top), width, thickness);
    // The mouse passes through a rule to the window's background.
    rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    return rule;
}

// Only the two mail labels get a mailto: target; any other object, SiteCV included, gives the site
// address.
QString Apropos::targetOf(const QObject* link) const {
    if (link == MailMRV)
        return QStringLiteral("mailto:") + AuthorMail;
    if (link == MailCV)
        return QStringLiteral("mailto:") + ProductMail;
    return ProductSite;
}

bool Apropos::eventFilter(QObject* watched, QEvent* event) {
    // Events of every other watched object go to QDialog's default handling.
    if (watched != MailMRV && watched != MailCV && watched != SiteCV)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        setCursor(handCursor_);
        // Consumed here, so the label never handles the move itself.
        return true;
    }
    // Only the release of the left button opens a link; presses and other buttons fall through to
    // the default handling.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OuvrirLien(targetOf(watched));
        // The colour change comes after the shell call, whatever that call did.
        ui::setTextColour(static_cast<QLabel*>(watched), VisitedPurple);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Apropos::mouseMoveEvent(QMouseEvent* event) {
    // A label with no move handler of its own passes the move on to here: the window's pointer
    // stays as it is until the mouse reaches bare background.
    if (!childAt(event->position().toPoint()))
        setCursor(Qt::ArrowCursor);
    QDialog::mouseMoveEvent(event);
}

void Apropos::OuvrirLien(const QString& target) {
    frame_.services().shell->open(target);
}

void Apropos::cmdOK_Click() {
    // The toolbar button is released before accept ends the exec in Menu::commandeApropos.
    frame_.toolbar().setValue(ui::ToolButton::Apropos, 0);
    accept();
}

void Apropos::reject() {
    frame_.toolbar().setValue(ui::ToolButton::Apropos, 0);
    QDialog::reject();
}

} // namespace app
