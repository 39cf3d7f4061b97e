#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace storage {

class Database;

namespace engine {
class Connection;
class RowCopy;
struct SetRequest;
} // namespace engine

// The records of a set as its opening read them, in the set's order then. It stays as it is,
// whatever the set or the file become since, for as long as it is held.
class OpeningRead {
public:
    int count() const { return int(keys_.size()); }
    qint64 key(int position) const { return keys_[std::size_t(position)]; }
    // A text field of the record at that position, as UTF-8; null when the field has no value
    // or holds no text.
    QByteArrayView fieldUtf8(int position, int field) const;
    // A field of the record at that position as the set's field() gives it.
    QVariant field(int position, int field) const;

private:
    friend class Recordset;
    std::shared_ptr<const engine::RowCopy> rows_;
    std::vector<qint64> keys_;
};

// A record set: keys in query order, fields read when asked so that what another handle stored
// shows (at once for a handle of this program, within 50 ms for another process); a record
// deleted meanwhile reads as no current record. Moves and edits throw EngineError on failure.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    bool isOpen() const;
    void close();

    // BOF: before the first record; EOF: past the last. Both when empty.
    bool bof() const;
    bool eof() const;
    // 0 exactly when empty. A dynaset or snapshot fetches every key at its opening, so its count
    // is full at once, one less after a delete, one more after an add; a table's is the table's.
    int recordCount() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // Makes current the first record, in the set's order, whose field equals value. Returns
    // false (and leaves the current record) when none does.
    bool findFirst(const QString& field, const QVariant& value);

    // The current record's field by position or name; a null QVariant when it has no value.
    QVariant field(int position) const;
    QVariant field(const QString& name) const;
    // The current record's text field by position as UTF-8, read without a copy, for a long pass
    // over a set. The view holds until the next read of a field, move or close; it is null when
    // the field has no value or holds no text.
    QByteArrayView fieldUtf8(int position) const;
    int fieldCount() const;

    void addNew();
    void edit();
    // Refuses (NotUpdatable) the record's key that the engine numbers itself (Idx).
    void setField(const QString& name, const QVariant& value);
    // Stores the pending record; throws (and abandons it) on a refused write. An added record
    // comes last in the set until it is opened again; the record current before stays current,
    // or, in a set that was empty, the added one becomes current.
    void update();
    void cancelUpdate();
    // Removes the current record; no record is current until the next move.
    void remove();

    // The Idx (or rowid) of the current record.
    qint64 currentKey() const;

    // The records as the opening read them, to keep without a copy of their fields. Null for a
    // table, for a set opened inside a write transaction of its handle (it reads each record
    // from the file), and once the set reads the file again (after a write through it, or a
    // change by another process).
    std::shared_ptr<const OpeningRead> openingRead() const;

private:
    friend class Database;
    struct Impl;
    static Recordset open(std::shared_ptr<const engine::Connection> connection,
                          engine::SetRequest request);
    // A set over these records, in this order, read from the file when asked.
    static Recordset openOver(std::shared_ptr<const engine::Connection> connection,
                              engine::SetRequest request, std::vector<qint64> keys);
    std::unique_ptr<Impl> d;
};

} // namespace storage
