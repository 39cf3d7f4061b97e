/*
 * Turns records read through storage into Comm and Agenda values by field position. CommTexts maps
 * each position after Idx to its Comm member. A null value becomes a null QString, so a field
 * without a value stays distinct from an empty text. readCall runs a one-parameter query and turns
 * "no record" into an empty optional, whether the set is empty or the engine reports no current
 * record.
 */
#include "common/Records.h"

#include "storage/Database.h"

#include <algorithm>

namespace common {

namespace {

// A null QVariant maps to a null QString rather than to an empty text.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

QString text(const storage::Recordset& record, int position) {
    return text(record.field(position));
}

} // namespace

QString commText(const Comm& call, CommField field) {
    // Idx's entry in CommTexts is null, so the key is formatted as a number instead of being read
    // through a member pointer.
    return field == CommField::Idx ? QString::number(call.Idx) : call.*CommTexts[field];
}

Comm commFromRecord(const storage::Recordset& record, CommField last) {
    Comm call;
    call.Idx = record.field(CommField::Idx).toLongLong();
    // Example: last = Durees (5) on a set of 4 fields reads positions 1 to 3, leaving Heures,
    // Durees and Tarifs null.
    const int read = std::min(last + 1, record.fieldCount());
    for (int position = CommField::Idx + 1; position < read; ++position)
        call.*CommTexts[position] = text(record, position);
    return call;
}

Comm commFromRead(const storage::KeptRecords& read, int position, CommField last) {
    Comm call;
    // Unlike commFromRecord, this does not clamp to the set's field count, so the opening read
    // must hold every field through last.
    call.Idx = read.key(position);
    for (int field = CommField::Idx + 1; field <= last; ++field)
        call.*CommTexts[field] = text(read.field(position, field));
    return call;
}

std::optional<Comm> readCall(storage::Database& database, const QString& select, qint64 idx) {
    try {
        // The Idx is bound as the query's only parameter.
        const storage::Recordset set = database.openDynaset(select, {QVariant(qlonglong(idx))});
        if (set.eof())
            return std::nullopt;
        return commFromRecord(set);
    } catch (const storage::EngineError& error) {
        // Any other engine error is rethrown to the caller.
        if (error.number() == storage::EngineError::NoCurrentRecord)
            return std::nullopt;
        throw;
    }
}

Agenda agendaFromRecord(const storage::Recordset& record) {
    return Agenda{text(record, 0), text(record, 1)};
}

} // namespace common
