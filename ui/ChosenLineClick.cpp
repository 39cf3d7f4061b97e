/*
 * Installs an event filter on the list's viewport that notes the chosen row at each mouse press,
 * before the list itself handles the press. The list's clicked signal then passes the row on only
 * when it equals the row noted at press. A click that changed the chosen line therefore calls
 * nothing.
 */
#include "ui/ChosenLineClick.h"

#include <QAbstractItemView>
#include <QEvent>

namespace ui {

namespace {

// Notes the chosen line as each press on the list begins, before the list acts on it.
class PressWatcher : public QObject {
public:
    PressWatcher(QAbstractItemView* list, std::function<int()> chosenRow)
        : QObject(list)
        , chosenRow_(std::move(chosenRow)) {
        // Presses land on the viewport, not on the list widget, so that is where the filter must
        // sit to see them first.
        list->viewport()->installEventFilter(this);
    }

    int rowAtPress() const { return rowAtPress_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            rowAtPress_ = chosenRow_();
        // Returning false lets the list handle every press as usual: the filter only watches.
        return false;
    }

private:
    std::function<int()> chosenRow_;
    int rowAtPress_ = -1;
};

} // namespace

void onClickOnChosenLine(QAbstractItemView* list, std::function<int()> chosenRow,
                         std::function<void(int)> clicked) {
    auto* watcher = new PressWatcher(list, std::move(chosenRow));
    QObject::connect(list, &QAbstractItemView::clicked, watcher,
                     [watcher, clicked = std::move(clicked)](const QModelIndex& index) {
                         if (index.row() == watcher->rowAtPress())
                             clicked(index.row());
                     });
}

} // namespace ui
