#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace ui {

// A control of a window and its tip.
using Tip = std::pair<QWidget*, QString>;

// Writes the tip of the control under the mouse into the main window's tips line, and clears
// the line when the mouse is over one of the window's background widgets.
class TipsFilter : public QObject {
public:
    using Writer = std::function<void(const QString&)>;

    // tips: each control with its tip; a control not yet made (null) is a fault of the window,
    // which stops the program. backgrounds: the window itself and any panels whose bare surface
    // clears the line.
    TipsFilter(QWidget* window, const std::vector<Tip>& tips,
               const std::vector<QWidget*>& backgrounds, Writer writer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget, const QString& tip);

    QHash<QObject*, QString> tips_;
    QHash<QObject*, bool> backgrounds_;
    Writer writer_;
};

} // namespace ui
