/*
 * Builds the splash window: a tool window with only a title bar, a blue background, four bold
 * labels placed in twips, and the program picture painted at its top-left corner. The constructor
 * does not size the window; sizeAndCentre gives it an outer size of 3060 by 2025 twips and centres
 * it.
 */
#include "app/WaitForm.h"

#include "app/Pictures.h"
#include "ui/Look.h"
#include "ui/OuterSize.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QPainter>

namespace app {

namespace {

// Every label starts bold and centred at its twips position; callers that want left alignment
// reset it afterwards, as for Label1 and Label4.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour,
                  qreal points, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(ui::sansSerif(points, true));
    ui::setTextColour(label, colour);
    label->setAlignment(Qt::AlignCenter);
    ui::placeTwips(label, left, top);
    return label;
}

} // namespace

WaitForm::WaitForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , picture_(programPicture()) {
    setObjectName(QStringLiteral("WaitForm"));
    setWindowTitle(QStringLiteral("Initialisation "));
    ui::setBackground(this, QColor(0, 0, 255));

    Label2 =
        makeLabel(this, "Label2", QStringLiteral("CALVORA"), QColor(255, 255, 0), 12, 900, 150);
    Label3 =
        makeLabel(this, "Label3", QStringLiteral("Gestion des appels"), Qt::white, 8.25, 225, 600);
    Label1 = makeLabel(this, "Label1", QStringLiteral("Chargement en cours..."), Qt::white, 8.25,
                       450, 900);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Veuillez patienter !..."), Qt::white, 8.25,
                       600, 1275);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void WaitForm::sizeAndCentre() {
    ui::setOuterSizeCentred(this, ui::twipsSize(3060, 2025), false);
}

// Draws the picture unscaled from the window's top-left corner at each paint.
void WaitForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace app
