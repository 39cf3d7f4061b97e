/*
 * Counts one call and turns it into what is stored. A start notes the correspondent and the start
 * time, each tick takes the tariff band of the moment and adds a second, and a stop ends the
 * count. The counter then builds the stored record and the call-report block from this state and
 * the counter's day.
 */
#include "calling/CallCounter.h"

#include "common/TimeTexts.h"

#include <algorithm>

namespace calling {

namespace {

// An empty text becomes a null QString, so a record field with nothing in it has no value.
QString valueOrNull(const QString& text) {
    return text.isEmpty() ? QString() : text;
}

} // namespace

bool CallCounter::start(const QString& name, const QString& number, const QTime& now) {
    name_ = name;
    number_ = number;
    awaitingFirstTick_ = true;
    // A refused start still keeps the name and number and waits for a first tick, but leaves the
    // seconds, the stop and the start time as they were.
    if (name.isEmpty() || number.isEmpty())
        return false;
    seconds_ = 0;
    stopped_ = false;
    startTime_ = common::timeText(now);
    return true;
}

void CallCounter::takeBand(const QTime& now) {
    const common::Tariff band = common::tariffAt(day_.flags, common::secondsSinceMidnight(now));
    // When no day rule applies, the band stays as it was.
    if (band != common::Tariff::None)
        band_ = band;
}

void CallCounter::tick(const QTime& now) {
    takeBand(now);
    awaitingFirstTick_ = false;
    if (stopped_)
        return;
    // Capped at MaxElapsedSeconds, so a very long call stays at that ceiling.
    seconds_ = std::min(seconds_ + 1, common::MaxElapsedSeconds);
}

void CallCounter::stop(const QTime& now) {
    stopped_ = true;
    if (awaitingFirstTick_) {
        awaitingFirstTick_ = false;
        takeBand(now);
        seconds_ = 0;
    }
}

QString CallCounter::elapsedText() const {
    return common::elapsedText(seconds_);
}

QString CallCounter::bandLabel() const {
    return band_ == common::Tariff::None ? NoBandLabel : common::tariffLabel(band_);
}

common::Comm CallCounter::record() const {
    common::Comm call;
    call.Num = valueOrNull(number_);
    call.Noms = valueOrNull(name_);
    call.Dates = valueOrNull(day_.DateAppel);
    call.Heures = valueOrNull(startTime_);
    call.Durees = elapsedText();
    call.Tarifs = valueOrNull(common::tariffWord(band_));
    return call;
}

CallReportEntry CallCounter::reportEntry() const {
    CallReportEntry entry = reportEntryOf(record());
    // The date line uses the counter's own day name in capitals, not the one reportEntryOf derives
    // from the record's date.
    entry.dateAppel = day_.DateDuJour.toUpper();
    return entry;
}

} // namespace calling
