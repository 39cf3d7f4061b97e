#pragma once

#include <QString>

#include <stdexcept>

namespace storage {

// A failure of the database engine: a number and a French message, shown as they stand.
class EngineError : public std::runtime_error {
public:
    enum Code {
        FileNotFound = 3024,    // the database file does not exist
        NotADatabase = 3343,    // the file is not a database (or holds no such table)
        Locked = 3260,          // another handle kept the file locked too long
        DuplicateKey = 3022,    // a unique index would repeat a value
        RequiredField = 3314,   // a required field left empty
        TextTooLong = 3163,     // a text longer than its field
        NoCurrentRecord = 3021, // no record is current
        CannotCreate = 3044,    // the file could not be created
        BadQuery = 3075,        // a query the engine does not understand
        EmptyText = 3315,       // an empty text in a field that refuses one
        ReadOnly = 3027,        // an edit through a read-only record set
        NoEdit = 3020,          // a field set or an update with no addition or change begun
        UnknownField = 3265,    // no field of that name or position
        Closed = 3420,          // a record set used after it was closed
        NotUpdatable = 3164,    // a field the engine fills itself (the auto-numbered key)
        DiskFull = 3026,        // no room left on the disk for a write
        DiskError = 3043,       // the system failed to read or write the file
        CannotOpen = 3051,      // the file (or its journal) cannot be opened: refused, missing…
        Other = 3000,
    };

    // reason: for a failure of the file itself (a full disk, a refused access…), why it failed,
    // as a phrase that a message naming the file in its own way can follow a colon with.
    EngineError(int number, const QString& message, const QString& reason = {});
    int number() const { return number_; }
    const QString& message() const { return message_; }
    const QString& reason() const { return reason_; }

private:
    int number_;
    QString message_;
    QString reason_;
};

} // namespace storage
