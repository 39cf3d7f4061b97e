/*
 * Holds the one call in progress and moves it through its steps: newCounter clears it for a day,
 * handOver or start begins a call, tick counts each second, and stop stores the call. Each change
 * is signalled after the state is set, so a window reading the session in its slot sees the new
 * values.
 */
#include "calling/CallSession.h"

#include "ui/BusyCursor.h"

namespace calling {

CallSession::CallSession(QString programFolder, QObject* parent)
    : QObject(parent)
    , programFolder_(std::move(programFolder))
    , recorder_(std::make_unique<CallRecorder>()) {}

CallSession::~CallSession() = default;

void CallSession::newCounter(const common::DayOfCounter& day) {
    // A fresh counter comes first, so nothing from the last call's count survives once the day is
    // set.
    counter_ = CallCounter();
    counter_.setDay(day);
    setCorrespondent(common::Agenda());
    offerStop(true);
}

bool CallSession::correspondentComplete() const {
    return !correspondent_.Noms.isEmpty() && !correspondent_.Num.isEmpty();
}

void CallSession::setCorrespondent(const common::Agenda& correspondent) {
    correspondent_ = correspondent;
    emit correspondentChanged();
}

void CallSession::offerStop(bool offered) {
    emit stopOfferedChanged(offered);
}

void CallSession::handOver(const common::Agenda& correspondent, const QTime& now) {
    setCorrespondent(correspondent);
    offerStop(true);
    start(now);
}

void CallSession::start(const QTime& now) {
    // A call is in progress even when the counter declines to count an incomplete correspondent.
    inProgress_ = true;
    emit callStarted(counter_.start(correspondent_.Noms, correspondent_.Num, now));
}

void CallSession::tick(const QTime& now) {
    counter_.tick(now);
    emit counted();
}

CallRecorder::Outcome CallSession::stop(const QTime& now) {
    counter_.stop(now);
    inProgress_ = false;
    const CallRecorder::Outcome stored = ui::whileBusy([this] {
        return recorder_->record(programFolder_, counter_.record(), counter_.reportEntry());
    });
    emit callEnded();
    emit callStopped(stored);
    offerStop(false);
    return stored;
}

void CallSession::releaseCallLog() {
    // The old recorder goes, along with the call log it kept open; the next record opens the call
    // log again.
    recorder_ = std::make_unique<CallRecorder>();
}

} // namespace calling
