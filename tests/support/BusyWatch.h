#pragma once

#include "TestServices.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCursor>
#include <QList>

namespace testing {

// The cursor over the program: the override cursor's shape, or the arrow when there is none.
inline Qt::CursorShape shownCursor() {
    const QCursor* shown = QApplication::overrideCursor();
    return shown ? shown->shape() : Qt::ArrowCursor;
}

// Notes the cursor shown each time the model takes rows: a list filled under the busy cursor
// notes Qt::WaitCursor. shapes must outlive the model.
inline void noteCursorOnFill(const QAbstractItemModel* model, QList<Qt::CursorShape>& shapes) {
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [&shapes] { shapes << shownCursor(); });
}

// Notes the cursor shown under each message the prompter shows: the usual one, Qt::ArrowCursor,
// when the busy cursor was let go first.
inline void noteCursorUnderMessages(ScriptedPrompter& prompter, QList<Qt::CursorShape>& shapes) {
    prompter.onMessage = [&shapes](const ShownMessage&) {
        shapes << shownCursor();
    };
}

} // namespace testing
