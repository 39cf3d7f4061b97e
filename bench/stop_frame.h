#pragma once

// A bare main window for the counter benchmarks: the real services over a program folder,
// the directory and counter windows as plain child widgets of one host.

#include "calling/Agenda.h"
#include "calling/Calvora.h"
#include "common/MainFrame.h"
#include "common/Twips.h"
#include "platform/Services.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QDir>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace bench {

// Makes the data folders and the two empty databases under a program folder.
inline void makeProgramFolder(const QString& folder) {
    for (const QString& sub : storage::DataFolders)
        QDir(folder).mkpath(sub);
    if (!QFile::exists(storage::callLogPath(folder)))
        storage::createCallLog(storage::callLogPath(folder));
    if (!QFile::exists(storage::directoryPath(folder)))
        storage::createDirectory(storage::directoryPath(folder));
}

// Message boxes would wait for a user: a benchmark prints them and answers at once.
class PrintingPrompter : public platform::Prompter {
public:
    int message(const QString& text, platform::Buttons buttons, platform::Icon,
                const QString& title) override {
        std::fprintf(stderr, "[message] %s: %s\n", qPrintable(title), qPrintable(text));
        return buttons == platform::Buttons::YesNo ? platform::AnswerYes : platform::AnswerOk;
    }
    QString input(const QString&, const QString&) override { return QString(); }
};

class BenchFrame : public common::MainFrame {
public:
    explicit BenchFrame(std::unique_ptr<platform::Services> services)
        : services_(std::move(services)) {
        services_->prompter = std::make_unique<PrintingPrompter>();
        host_.resize(common::toPixels(client_.width()), common::toPixels(client_.height()));
    }
    ~BenchFrame() override {
        delete agenda_.data();
        delete compteur_.data();
    }

    platform::Services& services() override { return *services_; }
    QWidget* window() override { return &host_; }
    void setTip(const QString& tip) override { tip_ = tip; }
    QString tip() const override { return tip_; }
    bool communicationEnCours() const override { return enCours_; }
    void setCommunicationEnCours(bool enCours) override { enCours_ = enCours; }
    int portNumber() const override { return 2; }
    int buttonValue(int button) const override { return buttons_.value(button, 0); }
    void setButtonValue(int button, int value) override { buttons_[button] = value; }
    QSize scaleSize() const override { return client_; }
    QString dateDuJour() const override { return dateDuJour_; }
    void setDateDuJour(const QString& day) override { dateDuJour_ = day; }
    bool& etatFlash() override { return etatFlash_; }
    calling::Agenda& agenda() override {
        if (agenda_.isNull()) {
            agenda_ = new calling::Agenda(*this, &host_);
            agenda_->load();
            showChild(agenda_);
        }
        return *agenda_;
    }
    calling::Calvora& compteur() override {
        if (compteur_.isNull()) {
            compteur_ = new calling::Calvora(*this, &host_);
            compteur_->load();
            showChild(compteur_);
        }
        return *compteur_;
    }
    bool isAgendaOpen() const override { return !agenda_.isNull(); }
    bool isCompteurOpen() const override { return !compteur_.isNull(); }
    void placeChild(QWidget* child, int widthTwips, int heightTwips) override {
        child->setGeometry(common::twipsRect((client_.width() - widthTwips) / 2,
                                             (client_.height() - heightTwips) / 2, widthTwips,
                                             heightTwips));
    }
    void showChild(QWidget* child) override {
        child->show();
        child->raise();
    }
    void hideChild(QWidget* child) override { child->hide(); }
    void closeChild(QWidget* child) override {
        child->hide();
        child->deleteLater();
    }

private:
    std::unique_ptr<platform::Services> services_;
    QWidget host_;
    QSize client_{8740, 7065};
    QString tip_;
    bool enCours_ = false;
    QMap<int, int> buttons_;
    QString dateDuJour_;
    bool etatFlash_ = false;
    QPointer<calling::Agenda> agenda_;
    QPointer<calling::Calvora> compteur_;
};

} // namespace bench
