#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace storage {

class Database;
struct TableSchema;

namespace engine {
class Connection;
}

// What a cursor reads from one table. Names match the table's fields regardless of case.
struct CursorRequest {
    // The records whose field lies between first and last, both included, in the engine's order
    // (texts alphabetically, regardless of case). The two values are bound, never spliced.
    struct Range {
        QString field;
        QVariant first;
        QVariant last;
    };

    QStringList fields; // the fields read, in this order (a field may come twice)
    std::optional<Range> range;
    QStringList order; // ascending; records that tie come in the order of their keys
};

// A read-only pass over records, from the first to the last, once. It reads them all at its
// opening (one read of the file), so what is written meanwhile does not show.
class Cursor {
public:
    Cursor();
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;

    // Moves to the next record (to the first at the first call); false when none is left.
    bool next();
    int fieldCount() const;
    // The current record's field: its value (null when it has none), or as a text (a number
    // written in decimal; no value gives an empty text).
    QVariant value(int field) const;
    QString text(int field) const;
    // The text in UTF-8, without a copy: valid until the next move.
    QByteArrayView utf8(int field) const;

private:
    friend class Database;
    struct Impl;
    static Cursor open(const engine::Connection& connection, const TableSchema& table,
                       const CursorRequest& request);
    std::unique_ptr<Impl> d;
};

} // namespace storage
