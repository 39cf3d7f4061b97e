#pragma once

#include "storage/Schemas.h"

#include <QString>

namespace storage {

// Checks that an existing database file opens and holds its table with every one of its
// fields, reading it as it stands: the file is left untouched, and no file is made beside it.
// Returns normally when all is there; otherwise throws EngineError, whose French message names
// the file and says what is wrong:
//   FileNotFound (3024)  no such file;
//   NotADatabase (3343)  a folder, an empty file, a file that is not a database or is damaged,
//                        or no such table;
//   UnknownField (3265)  fields of the table missing (each one named);
//   CannotOpen (3051), DiskError (3043)  the system would not let it be read.
void checkCallLog(const QString& path);   // table Comm and its seven fields
void checkDirectory(const QString& path); // table Agenda and its two fields
void checkDatabase(const QString& path, const TableLayout& layout);

} // namespace storage
