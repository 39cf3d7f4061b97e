#pragma once

#include <QString>
#include <QTime>

namespace common {

// The longest count the elapsed text can show, 99:59:59: a call log field holds eight
// characters, so the count stays there rather than growing a third hour digit.
constexpr int MaxElapsedSeconds = 99 * 3600 + 59 * 60 + 59;

// Hours, minutes and seconds of an elapsed count.
struct ElapsedParts {
    int NbHeures = 0;
    int NbMinutes = 0;
    int NbSecondes = 0;
};

// Splits a count of seconds (held to 0..MaxElapsedSeconds) into its parts.
ElapsedParts splitElapsed(int seconds);

// An elapsed count as "HH:MM:SS"; the hours go past 23 ("25:04:10") up to 99.
QString elapsedText(int seconds);

// A time of day as "HH:MM:SS" on the 24-hour clock.
QString timeText(const QTime& time);

} // namespace common
