#pragma once

#include "storage/CallLogTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

// The call log's fields as the windows name them: one table, storage::CallLogTable, which the
// schema is made from. Every query, record read and report reference takes its names and
// positions from here.
namespace common {

// A field of Comm; its value is the field's position in a record of the whole table.
using CommField = storage::CallLogTable::Field;
inline constexpr int CommFieldCount = storage::CallLogTable::FieldCount;

// "Comm".
QString commTable();
QString commFieldName(CommField field);
// Every field's name, in their stored order.
QStringList commFieldNames();
// The names from first through last, in their stored order, joined by ", ": a SELECT list
// whose positions are the fields' own when first is Idx.
QString commFieldNames(CommField first, CommField last);
// The fields, each ascending, joined by the separator: "Num ASC, Noms ASC".
QString commAscending(std::initializer_list<CommField> fields, QStringView separator = u", ");
// A field as the report engine names it, "{Comm.Noms}", and as a sort field, "+{Comm.Noms}".
QString commFieldRef(CommField field);
QString commSortField(CommField field);

} // namespace common
