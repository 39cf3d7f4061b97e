#pragma once

#include "calling/Agenda.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace testing {

// The enabled states of the directory's fourteen command buttons, "1" for enabled.
inline QString commandStates(const calling::Agenda& agenda) {
    QString states;
    for (QPushButton* command : agenda.commandButtons())
        states += command->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

// The name and number boxes are both locked: the browse state.
inline bool boxesLocked(const calling::Agenda& agenda) {
    return agenda.Text1->isReadOnly() && agenda.Text2->isReadOnly();
}

} // namespace testing
