#include "calling/Agenda.h"

#include "common/MainFrame.h"

#include <QLineEdit>
#include <QPushButton>

namespace calling {

Agenda::Agenda(common::MainFrame& frame, QWidget* parent)
    : QWidget(parent)
    , frame_(frame) {
    setObjectName(QStringLiteral("Agenda"));
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    cmdAjouter = new QPushButton(this);
    cmdEnregistrer = new QPushButton(this);
    cmdSupprimer = new QPushButton(this);
    cmdModifier = new QPushButton(this);
    cmdAnnuler = new QPushButton(this);
    CmdMAJ = new QPushButton(this);
    cmdComposer = new QPushButton(this);
    cmdFermer = new QPushButton(this);
}

void Agenda::load() {}

} // namespace calling
