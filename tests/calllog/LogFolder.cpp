/*
 * Builds a call log in a test folder and reads it back. The constructor writes each given call
 * with add, addCall writes one Comm row, and stored reads all rows in Idx order.
 */
#include "LogFolder.h"

#include "storage/Database.h"
#include "storage/Paths.h"

namespace testing {

// The time and duration are fixed, so the calls differ only by index, number, name, date and rate.
common::Comm call(qint64 idx, const QString& num, const QString& noms, const QString& dates,
                  const QString& tarifs) {
    return {idx, num, noms, dates, QStringLiteral("14:05:09"), QStringLiteral("00:01:30"), tarifs};
}

LogFolder::LogFolder(const QList<common::Comm>& calls) {
    for (const common::Comm& call : calls)
        add(call);
}

QString LogFolder::callLog() const {
    return storage::callLogPath(path());
}

void addCall(const QString& callLog, const common::Comm& call) {
    auto database = storage::Database::open(callLog);
    storage::Recordset table = database->openTable(QStringLiteral("Comm"));
    table.addNew();
    // An Idx of 0 is not written to the record; any other value is stored as given.
    if (call.Idx != 0)
        table.setField(QStringLiteral("Idx"), call.Idx);
    const std::pair<const char*, const QString*> texts[] = {
        {"Num", &call.Num},       {"Noms", &call.Noms},     {"Dates", &call.Dates},
        {"Heures", &call.Heures}, {"Durees", &call.Durees}, {"Tarifs", &call.Tarifs}};
    for (const auto& [field, value] : texts) {
        // Left out, the field stays without value.
        if (!value->isNull())
            table.setField(QLatin1String(field), *value);
    }
    table.update();
}

QList<common::Comm> LogFolder::stored() const {
    QList<common::Comm> found;
    auto database = storage::Database::open(callLog());
    storage::Recordset set =
        database->openSnapshot(QStringLiteral("SELECT * FROM Comm ORDER BY Idx"));
    while (!set.eof()) {
        found << common::commFromRecord(set);
        set.moveNext();
    }
    return found;
}

} // namespace testing
