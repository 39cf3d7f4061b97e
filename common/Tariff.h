#pragma once

#include "common/DayOfCounter.h"

#include <QColor>
#include <QString>
#include <QTime>

namespace common {

// The tariff band of a moment; None when no day rule applies.
enum class Tariff { None, Plein, Reduit };

// Seconds since midnight with their fraction (milliseconds).
double secondsSinceMidnight(const QTime& time);

// The band at t seconds since midnight on a day with these flags. The rules run in order and
// the last one that applies wins: weekdays Plein strictly between 08:00 and 19:00, Saturdays
// strictly between 08:00 and 12:00, otherwise Réduit; Sundays and holidays Réduit all day.
Tariff tariffAt(const DayFlags& flags, double t);

// The word stored in the call record: "Plein" or "Réduit" ("" for None).
QString tariffWord(Tariff tariff);
// The band as shown: "Tarif Plein" or "Tarif Réduit" ("" for None).
QString tariffLabel(Tariff tariff);
// The band's background: red for Plein, blue for Réduit (invalid for None).
QColor tariffColour(Tariff tariff);

} // namespace common
