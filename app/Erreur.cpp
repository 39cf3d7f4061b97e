#include "app/Erreur.h"

#include "platform/TitleBar.h"
#include "ui/Look.h"
#include "ui/OuterSize.h"
#include "ui/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace app {

namespace {

const QString FirstLine = QStringLiteral(" La communication est en cours...");

QLabel* makeLabel(QWidget* parent, const char* name, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(ui::sansSerif(8.25, true));
    ui::setTextColour(label, colour);
    return label;
}

} // namespace

int flashInterval(double rate) {
    // std::nearbyint rounds in the default mode, to nearest with halves to even.
    return static_cast<int>(std::nearbyint(1000.0 / rate));
}

Erreur::Erreur(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Erreur"));
    // The flash empties the title every other tick.
    platform::keepEmptyTitleBar(this);
    setCaption(QStringLiteral("Erreur !..."));
    setModal(true);
    ui::setBackground(this, QColor(255, 0, 0));

    Label1 = makeLabel(this, "Label1", QColor(255, 255, 0));
    Label2 = makeLabel(this, "Label2", Qt::white);
    Label2->setAlignment(Qt::AlignCenter);
    ui::placeTwips(Label2, 0, 525, 4515, 195);
    Label3 = makeLabel(this, "Label3", Qt::white);
    Label3->setAlignment(Qt::AlignCenter);
    ui::placeTwips(Label3, 0, 825, 4605, 195);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    ui::placeTwips(cmdOK, 1650, 1275, 1140, 390);
    // OK only hides: the window stays loaded with its texts and its flashing for the next
    // refusal. Hiding also ends the modal show.
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::hide);

    TmrFlash = new QTimer(this);
    TmrFlash->setObjectName(QStringLiteral("TmrFlash"));
    connect(TmrFlash, &QTimer::timeout, this, &Erreur::TmrFlash_Timer);

    load();
}

void Erreur::load() {
    ui::setOuterSizeCentred(this, ui::twipsSize(4695, 2100), true);
    Label1->setText(FirstLine);
    ui::placeTwips(Label1, 900, 150);
    TmrFlash->stop();
    FrequenceFlash(3);
    ActiverFlash(true);
}

void Erreur::setCaption(const QString& caption) {
    caption_ = caption;
    lit_ = true;
    setWindowTitle(caption_);
}

void Erreur::setMessage(const QString& line2, const QString& line3) {
    Label2->setText(line2);
    Label3->setText(line3);
}

void Erreur::FrequenceFlash(double rate) {
    TmrFlash->setInterval(flashInterval(rate));
}

void Erreur::ActiverFlash(bool active) {
    if (active)
        TmrFlash->start();
    else
        TmrFlash->stop();
}

void Erreur::TmrFlash_Timer() {
    // The title bar is the system's to draw; blinking its text is the visible flash we have.
    lit_ = !lit_;
    setWindowTitle(lit_ ? caption_ : QString());
}

void Erreur::keyPressEvent(QKeyEvent* event) {
    // Escape would close the dialog; only OK and the close box take it away.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Erreur::closeEvent(QCloseEvent* event) {
    closedByBox_ = true;
    QDialog::closeEvent(event);
}

} // namespace app
