#pragma once

#include <QDate>
#include <QString>

namespace common {

// The four day rules of the tariff, each true exactly when its test holds.
struct DayFlags {
    bool Semaine = false;   // lundi to vendredi
    bool Samedi = false;    // samedi
    bool Dimanche = false;  // dimanche
    bool JourFerie = false; // 1 January or 25 December
};

// The day the counter window took at its load: it dates the calls counted in that window.
struct DayOfCounter {
    QString DateAppel;  // "dd/MM/yy"
    QString DateDuJour; // "dddd dd/MM/yy", the day name in French lower case
    DayFlags flags;
};

// The French day name of a date, "lundi" to "dimanche", whatever the system's locale: the
// tariff's day rules are written against these names.
QString frenchDayName(const QDate& date);

// The day flags from a day name and a day and month "dd/MM"; the name is compared whole.
DayFlags dayFlags(const QString& dayName, const QString& dayAndMonth);

// The day of the counter for a date, always with "/" between day, month and year.
DayOfCounter dayOfCounter(const QDate& date);

} // namespace common
