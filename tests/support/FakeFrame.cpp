#include "FakeFrame.h"

#include "calling/Agenda.h"
#include "calling/Calvora.h"
#include "common/Twips.h"

namespace testing {

HostFrame::HostFrame() {
    host.resize(common::toPixels(client.width()), common::toPixels(client.height()));
    host.show();
}

HostFrame::~HostFrame() {
    deleteChildren();
}

void HostFrame::deleteChildren() {
    delete agenda_.data();
    delete compteur_.data();
}

calling::Agenda& HostFrame::agenda() {
    if (agenda_.isNull()) {
        agenda_ = new calling::Agenda(*this, &host);
        ++agendaLoads;
        agenda_->load();
        showChild(agenda_);
    }
    return *agenda_;
}

calling::Calvora& HostFrame::compteur() {
    if (compteur_.isNull()) {
        compteur_ = new calling::Calvora(*this, &host);
        ++compteurLoads;
        compteur_->load();
        showChild(compteur_);
    }
    return *compteur_;
}

void HostFrame::placeChild(QWidget* child, int widthTwips, int heightTwips) {
    const int left = (client.width() - widthTwips) / 2;
    const int top = (client.height() - heightTwips) / 2;
    child->setGeometry(common::twipsRect(left, top, widthTwips, heightTwips));
}

void HostFrame::showChild(QWidget* child) {
    child->show();
    child->raise();
}

void HostFrame::hideChild(QWidget* child) {
    child->hide();
}

void HostFrame::closeChild(QWidget* child) {
    child->hide();
    if (child == agenda_.data())
        agenda_.clear();
    if (child == compteur_.data())
        compteur_.clear();
    child->deleteLater();
}

} // namespace testing
