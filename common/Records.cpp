#include "common/Records.h"

#include "storage/Database.h"

namespace common {

namespace {

QString text(const storage::Recordset& record, int position) {
    const QVariant value = record.field(position);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

Comm commFromRecord(const storage::Recordset& record) {
    Comm call;
    call.Idx = record.field(0).toLongLong();
    call.Num = text(record, 1);
    call.Noms = text(record, 2);
    call.Dates = text(record, 3);
    call.Heures = text(record, 4);
    call.Durees = text(record, 5);
    // The listings' sets stop at Durees.
    if (record.fieldCount() > 6)
        call.Tarifs = text(record, 6);
    return call;
}

Agenda agendaFromRecord(const storage::Recordset& record) {
    return Agenda{text(record, 0), text(record, 1)};
}

} // namespace common
