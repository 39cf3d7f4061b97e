#pragma once

#include "calling/CallCounter.h"
#include "calling/CallStore.h"
#include "common/DayOfCounter.h"
#include "common/Records.h"

#include <QObject>
#include <QString>
#include <QTime>

namespace calling {

// The call in progress, owned by the main window's side and given to the calling windows as
// they are made: who is called, the counter (start, seconds, tariff band), whether a call is in
// progress, and the offer of its stop. The windows show it and ask it to start or stop a call;
// they learn of each change through its signals, and none of them holds a copy of its own.
class CallSession : public QObject {
    Q_OBJECT
public:
    explicit CallSession(QString programFolder, QObject* parent = nullptr);
    ~CallSession() override;

    // The counter as the counter window's load begins it: the day of the counter, no
    // correspondent, nothing counted, the stop offered.
    void newCounter(const common::DayOfCounter& day);

    // The day the counter window last loaded; empty texts before its first load.
    const common::DayOfCounter& day() const { return counter_.day(); }
    const CallCounter& counter() const { return counter_; }
    // The directory's record the call goes to.
    const common::Agenda& correspondent() const { return correspondent_; }
    // Both the name and the number are known.
    bool correspondentComplete() const;
    // From a start until the next stop.
    bool inProgress() const { return inProgress_; }
    void setCorrespondent(const common::Agenda& correspondent);
    // Offers or withdraws the counter's Stop.
    void offerStop(bool offered);

    // What the dial does once the modem has answered: the correspondent, the stop offered,
    // then the start.
    void handOver(const common::Agenda& correspondent, const QTime& now);
    // The start: a call is in progress from now on; it is counted only when the correspondent
    // has both a name and a number.
    void start(const QTime& now);
    // One second of the counter.
    void tick(const QTime& now);
    // The stop: the count ends and the call is stored, its record and its block, before any
    // window hears of it, so that nothing a window shows can stand between the stop and the
    // disk. The busy cursor shows while it stores (a locked call log makes a write wait).
    CallRecorder::Outcome stop(const QTime& now);

    // Lets the call log go until the next stop.
    void releaseCallLog();

signals:
    void correspondentChanged();
    void stopOfferedChanged(bool offered);
    // counting: the correspondent is complete and the seconds run.
    void callStarted(bool counting);
    void counted();
    // A stop has stored its call. Comes before callStopped, so that a window opened on it
    // hears callStopped too.
    void callEnded();
    void callStopped(const calling::CallRecorder::Outcome& stored);

private:
    QString programFolder_;
    CallCounter counter_;
    common::Agenda correspondent_;
    bool inProgress_ = false;
    // Keeps the call log open from one stop to the next.
    std::unique_ptr<CallRecorder> recorder_;
};

} // namespace calling
