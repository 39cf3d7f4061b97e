#pragma once

// A bare main window for the counter benchmarks: the real services over a program folder,
// the directory and counter windows as plain child widgets of one host.

#include "support/FakeFrame.h"

#include "calling/Agenda.h"
#include "calling/CallSession.h"
#include "calling/Calvora.h"

#include "platform/Services.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

// The median of some timings.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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
        ++shown;
        return buttons == platform::Buttons::YesNo ? platform::AnswerYes : platform::AnswerOk;
    }
    QString input(const QString&, const QString&) override { return QString(); }

    int shown = 0; // messages shown so far
};

// The test main window's host, with the real services and a prompter that never waits.
class BenchFrame : public testing::HostFrame {
public:
    explicit BenchFrame(std::unique_ptr<platform::Services> services)
        : services_(std::move(services))
        , session(services_->programFolder) {
        services_->prompter = std::make_unique<PrintingPrompter>();
        calling::reopenDirectoryAtStop(*this, session);
    }

    PrintingPrompter& prompter() { return static_cast<PrintingPrompter&>(*services_->prompter); }
    ~BenchFrame() override { deleteChildren(); }

    platform::Services& services() override { return *services_; }

private:
    std::unique_ptr<platform::Services> services_;

public:
    // The call in progress, as the main window owns it.
    calling::CallSession session;
};

} // namespace bench
