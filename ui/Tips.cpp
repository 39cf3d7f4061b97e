#include "ui/Tips.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>

namespace ui {

TipsFilter::TipsFilter(QWidget* window, const std::vector<Tip>& tips,
                       const std::vector<QWidget*>& backgrounds, Writer writer)
    : QObject(window)
    , writer_(std::move(writer)) {
    for (const auto& [control, tip] : tips) {
        if (!control)
            qFatal("TipsFilter: a tip of %s for a control never made: %s",
                   qPrintable(window->objectName()), qPrintable(tip));
        watch(control, tip);
    }
    for (QWidget* background : backgrounds) {
        background->setMouseTracking(true);
        background->installEventFilter(this);
        backgrounds_.insert(background, true);
    }
}

void TipsFilter::watch(QWidget* widget, const QString& tip) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    tips_.insert(widget, tip);
    // Lists and text areas receive the mouse on their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        watch(area->viewport(), tip);
}

bool TipsFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only a real move writes a tip: a window appearing under a still mouse says nothing.
    if (event->type() != QEvent::MouseMove)
        return false;
    if (auto found = tips_.constFind(watched); found != tips_.constEnd()) {
        writer_(*found);
        // A plain move over a control stops here, so that its window's background does not
        // clear the tip again; a drag goes on to the control.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            event->accept();
            return true;
        }
        return false;
    }
    if (backgrounds_.contains(watched))
        writer_(QString());
    return false;
}

} // namespace ui
