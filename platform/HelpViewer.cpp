#include "platform/HelpViewer.h"

namespace platform {

namespace {
// Placeholder until the viewer lands: shows nothing.
class NoHelp : public HelpEngine {
public:
    void showTopic(const QString&, const QString&, QWidget*) override {}
    void searchKeyword(const QString&, const QString&, QWidget*) override {}
};
} // namespace

std::unique_ptr<HelpEngine> makeHelpViewer() {
    return std::make_unique<NoHelp>();
}

} // namespace platform
