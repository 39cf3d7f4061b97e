#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace storage {

// A database's table and its fields, in their order.
struct TableLayout {
    QString table;
    QStringList fields;
};

TableLayout callLogLayout();   // Comm: the fields of CallLogTable
TableLayout directoryLayout(); // Agenda: Num, Noms

// Creates a new, empty database file at path (never over an existing file or folder), holding
// table Comm and its index "PrimaryKey" (the call log) or table Agenda and its index "Index"
// (the directory). Throws EngineError CannotCreate, leaving no file behind, when it cannot.
// The call log also holds an empty table of the blocks owed to the call-report file
// (OwedBlocksTable, a KeyTable).
void createCallLog(const QString& path);
void createDirectory(const QString& path);

// The field of a KeyTable, and the SQL that makes one when the file holds none.
inline constexpr const char* KeyTableField = "Idx";
QByteArray keyTableSchema(const QString& table);

} // namespace storage
