/*
 * Gives the test main window a visible host widget sized to the client area and keeps the child
 * windows as that host's children. It counts each window class as it is adopted and centres each
 * child in the client area, measured in twips.
 */
#include "FakeFrame.h"

#include "ui/Twips.h"

namespace testing {

HostFrame::HostFrame() {
    host.resize(ui::toPixels(client.width()), ui::toPixels(client.height()));
    host.show();
}

HostFrame::~HostFrame() {
    deleteChildren();
}

void HostFrame::deleteChildren() {
    // The host's children are the child windows, whatever closed them last.
    qDeleteAll(host.findChildren<ui::ChildWindow*>(Qt::FindDirectChildrenOnly));
}

void HostFrame::adoptChild(ui::ChildWindow* child) {
    child->setParent(&host);
    // typeid of the dereferenced pointer counts the dynamic class, so loads<Window>() sees the
    // concrete window.
    ++made_[typeid(*child)];
    if (onMade)
        onMade(*child);
}

void HostFrame::discardChild(QWidget* child) {
    child->hide();
    child->deleteLater();
}

void HostFrame::placeChild(QWidget* child, int widthTwips, int heightTwips) {
    // A child 4000 twips wide gets left (8740 - 4000) / 2 = 2370.
    const int left = (client.width() - widthTwips) / 2;
    const int top = (client.height() - heightTwips) / 2;
    child->setGeometry(ui::twipsRect(left, top, widthTwips, heightTwips));
}

void HostFrame::showChild(QWidget* child) {
    child->show();
    child->raise();
}

void HostFrame::hideChild(QWidget* child) {
    child->hide();
}

} // namespace testing
