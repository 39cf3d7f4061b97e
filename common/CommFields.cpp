/*
 * Turns the call log's field positions into the texts that queries and reports use: single names,
 * ordered lists, ascending sort terms and the report engine's braced references, all from
 * storage::CallLogTable's table name and field table.
 */
#include "common/CommFields.h"

namespace common {

QString commTable() {
    return QString::fromLatin1(storage::CallLogTable::Name);
}

QString commFieldName(CommField field) {
    return QString::fromLatin1(storage::CallLogTable::Fields[field].name);
}

QStringList commFieldNames() {
    QStringList names;
    // Positions 0 to CommFieldCount - 1, so the list has one name per field, in stored order.
    for (int field = 0; field < CommFieldCount; ++field)
        names << commFieldName(CommField(field));
    return names;
}

QString commFieldNames(CommField first, CommField last) {
    QStringList names;
    // Includes last; a first greater than last gives an empty string.
    for (int field = first; field <= last; ++field)
        names << commFieldName(CommField(field));
    return names.join(QStringLiteral(", "));
}

QString commAscending(std::initializer_list<CommField> fields, QStringView separator) {
    QStringList order;
    for (CommField field : fields)
        order << commFieldName(field) + QStringLiteral(" ASC");
    return order.join(separator);
}

QString commFieldRef(CommField field) {
    return QLatin1Char('{') + commTable() + QLatin1Char('.') + commFieldName(field) +
           QLatin1Char('}');
}

QString commSortField(CommField field) {
    // The leading '+' is the ascending mark that a report sort field must start with.
    return QLatin1Char('+') + commFieldRef(field);
}

} // namespace common
