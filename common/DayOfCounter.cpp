/*
 * Gives a date's French day name, the tariff's day flags and the counter's date strings, whatever
 * the system's locale. Day names come from fixed lists, and the flags come from comparing those
 * names and a "dd/MM" text.
 */
#include "common/DayOfCounter.h"

#include <QStringList>

namespace common {

QString frenchDayName(const QDate& date) {
    static const QStringList names{QStringLiteral("lundi"),    QStringLiteral("mardi"),
                                   QStringLiteral("mercredi"), QStringLiteral("jeudi"),
                                   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                                   QStringLiteral("dimanche")};
    const int day = date.dayOfWeek(); // 1 is Monday, 0 for an invalid date
    // An invalid date gives an empty name, and dayFlags then sets none of Semaine, Samedi or
    // Dimanche.
    return day >= 1 && day <= 7 ? names.at(day - 1) : QString();
}

DayFlags dayFlags(const QString& dayName, const QString& dayAndMonth) {
    static const QStringList weekdays{QStringLiteral("lundi"), QStringLiteral("mardi"),
                                      QStringLiteral("mercredi"), QStringLiteral("jeudi"),
                                      QStringLiteral("vendredi")};
    DayFlags flags;
    // Compared exactly and case-sensitively, so a capitalised name sets no flag.
    flags.Semaine = weekdays.contains(dayName);
    flags.Samedi = dayName == QLatin1String("samedi");
    flags.Dimanche = dayName == QLatin1String("dimanche");
    // Only these two days count; the year plays no part, since the test is on the "dd/MM" text
    // alone.
    flags.JourFerie =
        dayAndMonth == QLatin1String("01/01") || dayAndMonth == QLatin1String("25/12");
    return flags;
}

DayOfCounter dayOfCounter(const QDate& date) {
    // Formats with QDate's own (C locale) digits: only the day name is French.
    DayOfCounter day;
    day.DateAppel = date.toString(QStringLiteral("dd/MM/yy"));
    const QString name = frenchDayName(date);
    // Example: a 25 December that falls on a Monday gives DateAppel "25/12/yy", DateDuJour "lundi
    // 25/12/yy", and both Semaine and JourFerie set.
    day.DateDuJour = name + QLatin1Char(' ') + day.DateAppel;
    day.flags = dayFlags(name, date.toString(QStringLiteral("dd/MM")));
    return day;
}

} // namespace common
