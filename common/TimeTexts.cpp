/*
 * Turns a count of seconds into hours, minutes and seconds and into "HH:MM:SS" texts, after
 * holding the count to the range the call log can show.
 */
#include "common/TimeTexts.h"

#include <algorithm>

namespace common {

ElapsedParts splitElapsed(int seconds) {
    // Worked example: -5 becomes 0 and 400000 becomes 359999 (99:59:59), while 3725 splits into 1,
    // 2 and 5, shown as "01:02:05".
    const int s = std::clamp(seconds, 0, MaxElapsedSeconds);
    ElapsedParts parts;
    parts.NbHeures = s / 3600;
    parts.NbMinutes = (s - parts.NbHeures * 3600) / 60;
    parts.NbSecondes = s - parts.NbHeures * 3600 - parts.NbMinutes * 60;
    return parts;
}

QString elapsedText(int seconds) {
    const ElapsedParts parts = splitElapsed(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(parts.NbHeures, 2, 10, QLatin1Char('0'))
        .arg(parts.NbMinutes, 2, 10, QLatin1Char('0'))
        .arg(parts.NbSecondes, 2, 10, QLatin1Char('0'));
}

QString timeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace common
