#include "calling/Calvora.h"

#include "common/MainFrame.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace calling {

Calvora::Calvora(common::MainFrame& frame, QWidget* parent)
    : QWidget(parent)
    , frame_(frame) {
    setObjectName(QStringLiteral("Calvora"));
    setWindowTitle(QStringLiteral("Compteur de Téléphone"));
    Picture2 = new QWidget(this);
    Picture3 = new QWidget(this);
    Picture4 = new QWidget(this);
    Dest = new QLabel(Picture2);
    Tel = new QLabel(Picture2);
    Label30 = new QLabel(Picture2);
    Label1 = new QLabel(Picture2);
    Heure = new QLabel(Picture2);
    cmdGo = new QPushButton(Picture2);
    cmdStop = new QPushButton(Picture2);
    cmdFermer = new QPushButton(this);
    List1 = new QListWidget(Picture4);
}

void Calvora::load() {}

void Calvora::bringForward(QWidget* panel) {
    panel->raise();
}

} // namespace calling
