#pragma once

#include "common/CommFields.h"

#include <QString>
#include <QtGlobal>

#include <iterator>
#include <optional>

namespace storage {
class Database;
class KeptRecords;
class Recordset;
} // namespace storage

// The records the windows exchange. A null QString is a field without a value; an empty one is
// an empty text.
namespace common {

// One counted call of the call log, fields in their stored order (CommField).
struct Comm {
    qint64 Idx = 0; // numbered by the engine when stored; 0 before
    QString Num;    // the number dialled
    QString Noms;   // the correspondent
    QString Dates;  // "dd/mm/yy", the day of the counter
    QString Heures; // "HH:MM:SS", when the counter started
    QString Durees; // "HH:MM:SS", the elapsed time
    QString Tarifs; // "Plein" or "Réduit"
};

// The member of Comm that holds each text field, by its CommField; Idx, the key, is no text.
inline constexpr QString Comm::*CommTexts[] = {
    nullptr, &Comm::Num, &Comm::Noms, &Comm::Dates, &Comm::Heures, &Comm::Durees, &Comm::Tarifs};
static_assert(std::size(CommTexts) == CommFieldCount, "every field of the call log has a member");

// A field of a call as text: Idx in decimal, a text as stored (null without a value).
QString commText(const Comm& call, CommField field);

// One correspondent of the directory.
struct Agenda {
    QString Num;
    QString Noms;
};

// The current record of a set over the fields of Comm in their order, read by position: its
// fields from Idx through `last` (at most those the set has). A field not read, such as Tarifs
// for a set that stops before it, is left without a value.
Comm commFromRecord(const storage::Recordset& record, CommField last = CommField::Tarifs);
// The same, from the record at that position of a set's opening read (which has those fields).
Comm commFromRead(const storage::KeptRecords& read, int position, CommField last);
// The call that `select` (over all the fields of Comm, its one value the Idx) finds, read now;
// nothing when it is no longer in the log, also when it was deleted between the query and the
// reading. Throws storage::EngineError when the log cannot be read.
std::optional<Comm> readCall(storage::Database& database, const QString& select, qint64 idx);
// The current record of a set over Num and Noms, in that order, read by position.
Agenda agendaFromRecord(const storage::Recordset& record);

} // namespace common
