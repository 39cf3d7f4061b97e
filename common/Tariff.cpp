/*
 * Works out the tariff band of a moment from the day's flags and the seconds since midnight, and
 * gives each band's stored word, shown label and colour. The word, label and colour all come from
 * the Tariff value that tariffAt returns.
 */
#include "common/Tariff.h"

namespace common {

double secondsSinceMidnight(const QTime& time) {
    // Worked example: 08:00:00.500 gives 28800.5, which is past the strict 28800 bound, so it is
    // Plein on a weekday.
    return time.msecsSinceStartOfDay() / 1000.0;
}

Tariff tariffAt(const DayFlags& flags, double t) {
    Tariff band = Tariff::None;
    if (flags.Semaine)
        band = (t > 28800 && t < 68400) ? Tariff::Plein : Tariff::Reduit;
    if (flags.Samedi)
        band = (t > 28800 && t < 43200) ? Tariff::Plein : Tariff::Reduit;
    // This check comes last, so a day flagged both weekday and holiday is Réduit. With no flags
    // set the band stays None.
    if (flags.Dimanche || flags.JourFerie)
        band = Tariff::Reduit;
    return band;
}

QString tariffWord(Tariff tariff) {
    switch (tariff) {
    case Tariff::Plein:
        return QStringLiteral("Plein");
    case Tariff::Reduit:
        return QStringLiteral("Réduit");
    case Tariff::None:
        break;
    }
    return QString();
}

QString tariffLabel(Tariff tariff) {
    return tariff == Tariff::None ? QString() : QStringLiteral("Tarif ") + tariffWord(tariff);
}

QColor tariffColour(Tariff tariff) {
    switch (tariff) {
    case Tariff::Plein:
        return QColor(255, 0, 0);
    case Tariff::Reduit:
        return QColor(0, 0, 255);
    case Tariff::None:
        break;
    }
    return QColor();
}

} // namespace common
