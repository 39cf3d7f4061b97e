/*
 * Keeps one help window, built at the first request and centred on the requester's window; each
 * request reloads the file, shows the topic or index when it reads, and brings the window forward.
 * A window destroyed elsewhere nulls the QPointer and is rebuilt.
 */
#include "platform/HelpViewer.h"

namespace platform {

// The window has no parent, so the viewer deletes it; a window already gone leaves data() null.
HelpViewer::~HelpViewer() {
    delete window_.data();
}

HelpWindow* HelpViewer::open(QWidget* owner) {
    if (!window_) {
        window_ = new HelpWindow;
        if (owner) {
            QRect place = window_->frameGeometry();
            place.moveCenter(owner->window()->frameGeometry().center());
            window_->move(place.topLeft());
        }
    }
    return window_;
}

namespace {

// A minimised or covered help window comes back in front.
void bringUp(HelpWindow* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void HelpViewer::showTopic(const QString& helpFile, const QString& keyword, QWidget* owner) {
    HelpWindow* window = open(owner);
    if (window->load(helpFile))
        window->showKeyword(keyword);
    bringUp(window);
}

void HelpViewer::searchKeyword(const QString& helpFile, const QString& partial, QWidget* owner) {
    HelpWindow* window = open(owner);
    if (window->load(helpFile))
        window->showSearch(partial);
    bringUp(window);
}

std::unique_ptr<HelpEngine> makeHelpViewer() {
    return std::make_unique<HelpViewer>();
}

} // namespace platform
