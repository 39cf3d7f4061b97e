#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace storage {

// One field of a table, as the file declares it.
struct FieldSchema {
    QString name;
    QString declared;  // the declared type, e.g. "TEXT(14)"
    QByteArray quoted; // the name ready for SQL
    // Text affinity: compared and sorted in the French order, regardless of case.
    bool text = false;
    // INTEGER PRIMARY KEY: the record's key itself, numbered by the engine.
    bool recordKey = false;
};

// A table of a database file and its fields in their order.
struct TableSchema {
    QString name;
    QByteArray quoted;
    std::vector<FieldSchema> fields;
    // The fields (positions) of each unique index on plain fields.
    std::vector<std::vector<int>> uniqueIndexes;

    // The position of the field of that name, regardless of case; -1 when none.
    int find(const QString& field) const {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};

} // namespace storage
