#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace storage {
class Database;
class Recordset;
} // namespace storage

// The records the windows exchange. A null QString is a field without a value; an empty one is
// an empty text.
namespace common {

// One counted call of the call log, fields in their stored order.
struct Comm {
    qint64 Idx = 0; // numbered by the engine when stored; 0 before
    QString Num;    // the number dialled
    QString Noms;   // the correspondent
    QString Dates;  // "dd/mm/yy", the day of the counter
    QString Heures; // "HH:MM:SS", when the counter started
    QString Durees; // "HH:MM:SS", the elapsed time
    QString Tarifs; // "Plein" or "Réduit"
};

// One correspondent of the directory.
struct Agenda {
    QString Num;
    QString Noms;
};

// The current record of a set over the fields of Comm in their order, read by position: its
// first `fields` (at most those the set has). A field not read, such as Tarifs for a set that
// stops before it, is left without a value.
Comm commFromRecord(const storage::Recordset& record, int fields = 7);
// The call that `select` (over all the fields of Comm, its one value the Idx) finds, read now;
// nothing when it is no longer in the log, also when it was deleted between the query and the
// reading. Throws storage::EngineError when the log cannot be read.
std::optional<Comm> readCall(storage::Database& database, const QString& select, qint64 idx);
// The current record of a set over Num and Noms, in that order, read by position.
Agenda agendaFromRecord(const storage::Recordset& record);

} // namespace common
