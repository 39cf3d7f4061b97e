#pragma once

#include "calling/CallReport.h"
#include "common/DayOfCounter.h"
#include "common/Records.h"
#include "common/Tariff.h"

#include <QString>
#include <QTime>

namespace calling {

// One call as the counter counts it: the correspondent, when it started, the seconds counted
// and the tariff band. The counter window shows it; the stop stores the record it builds.
class CallCounter {
public:
    // The day of the counter: it dates the calls and chooses the tariff's day rules.
    void setDay(const common::DayOfCounter& day) { day_ = day; }
    const common::DayOfCounter& day() const { return day_; }

    // A new call. It is counted only when both the name and the number are given (returns
    // true): then the count restarts from 0 and the start time is noted at now.
    bool start(const QString& name, const QString& number, const QTime& now);
    // One second: the band of now, then one more second unless the call is stopped.
    void tick(const QTime& now);
    // The end of the count. A call stopped before its first tick lasted no counted second, and
    // its band is the one of now rather than whatever an earlier call left.
    void stop(const QTime& now);

    // 1 after a stop, 0 from a start on.
    int compteurArrete() const { return stopped_ ? 1 : 0; }
    const QString& name() const { return name_; }
    const QString& number() const { return number_; }
    // "HH:MM:SS", empty until a counted start.
    const QString& startTime() const { return startTime_; }
    int elapsedSeconds() const { return seconds_; }
    QString elapsedText() const;
    common::Tariff band() const { return band_; }
    // "Tarif Plein" or "Tarif Réduit", NoBandLabel while no band is known.
    QString bandLabel() const;

    // The call record to store; a text with nothing in it is a field without a value.
    common::Comm record() const;
    // The values of the call's block in the call-report file.
    CallReportEntry reportEntry() const;

private:
    void takeBand(const QTime& now);

    common::DayOfCounter day_;
    QString name_;
    QString number_;
    QString startTime_;
    int seconds_ = 0;
    common::Tariff band_ = common::Tariff::None;
    bool stopped_ = false;
    // Set by a start, cleared by the first tick.
    bool awaitingFirstTick_ = false;
};

} // namespace calling
