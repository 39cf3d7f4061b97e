#include "ui/MainFrame.h"

namespace ui {

ChildWindow& MainFrame::openChild(std::type_index type, const std::function<ChildWindow*()>& make) {
    if (ChildWindow* open = openedChild(type))
        return *open;
    ChildWindow* window = make();
    adoptChild(window);
    // Known as open before its load, so that a window its load opens or uses finds this one.
    children_[type] = window;
    window->load();
    // A load may close its own window.
    if (openedChild(type) == window)
        showChild(window);
    return *window;
}

ChildWindow* MainFrame::openedChild(std::type_index type) const {
    const auto found = children_.find(type);
    return found == children_.end() ? nullptr : found->second.data();
}

void MainFrame::closeChild(QWidget* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->second.data() == child) {
            children_.erase(it);
            break;
        }
    }
    discardChild(child);
}

} // namespace ui
