#pragma once

#include "FakeFrame.h"

#include "calling/Agenda.h"
#include "calling/CallSession.h"

namespace testing {

// The main window of the calling windows' tests: the test frame with the call in progress that
// the main window owns and hands to the calling windows as they are made, and the main window's
// part at a stop.
class CallingFrame : public FakeFrame {
public:
    explicit CallingFrame(const QString& programFolder)
        : FakeFrame(programFolder)
        , session(programFolder) {
        calling::reopenDirectoryAtStop(*this, session);
    }
    // The windows go while the session they show still stands.
    ~CallingFrame() override { deleteChildren(); }

    calling::CallSession session;
};

} // namespace testing
