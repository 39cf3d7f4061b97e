#pragma once

#include "platform/HelpWindow.h"
#include "platform/Services.h"

#include <QPointer>

namespace platform {

// The program's help viewer over its help file: one help window, opened at the first request
// and brought forward by the next ones. The file is read afresh at each request.
class HelpViewer : public HelpEngine {
public:
    HelpViewer() = default;
    ~HelpViewer() override;
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    void showTopic(const QString& helpFile, const QString& keyword, QWidget* owner) override;
    void searchKeyword(const QString& helpFile, const QString& partial, QWidget* owner) override;

    // The help window, null until the first request.
    HelpWindow* window() const { return window_; }

private:
    HelpWindow* open(QWidget* owner);

    QPointer<HelpWindow> window_;
};

// The program's help viewer over its help file.
std::unique_ptr<HelpEngine> makeHelpViewer();

} // namespace platform
