#include "storage/Cursor.h"

#include "storage/Connection.h"
#include "storage/FrenchSql.h"
#include "storage/KeyScan.h"
#include "storage/SqliteErrors.h"

namespace storage {

struct Cursor::Impl {
    engine::ScanResult scanned;
    int fieldCount = 0;
    std::size_t next = 0;                    // the position of the record after the current one
    std::vector<const char*> current;        // where each field of the current record starts
    mutable std::vector<QByteArray> numbers; // the text of each field that holds a number

    // The current record's place among the keys; throws when there is none (before the first
    // record, past the last).
    std::size_t currentRecord() const {
        if (next == 0 || next > scanned.keys.size())
            engine::noCurrentRecord();
        return next - 1;
    }

    void checkField(int field) const {
        if (field < 0 || field >= fieldCount)
            throw EngineError(EngineError::UnknownField,
                              QStringLiteral("Ce curseur n'a pas de champ n° %1.").arg(field));
    }
};

Cursor Cursor::open(const engine::Connection& connection, const TableSchema& table,
                    const CursorRequest& request) {
    const auto position = [&](const QString& field) {
        const int found = table.find(field);
        if (found < 0)
            engine::noSuchField(field, table.name);
        return found;
    };
    std::vector<int> fields;
    for (const QString& field : request.fields)
        fields.push_back(position(field));

    engine::ScanRequest scan;
    if (request.range) {
        const FieldSchema& field = table.fields[std::size_t(position(request.range->field))];
        scan.condition = " WHERE " + field.quoted;
        if (field.text)
            scan.condition += QByteArray(" COLLATE ") + engine::FrenchCollation;
        scan.condition += " BETWEEN ?1 AND ?2";
        scan.values = {request.range->first, request.range->last};
    }
    for (const QString& field : request.order)
        scan.order.push_back({position(field), false});

    auto impl = std::make_unique<Impl>();
    impl->scanned = engine::scanKeys(connection.get(), connection.path(), table, scan, &fields);
    impl->fieldCount = int(fields.size());
    Cursor cursor;
    cursor.d = std::move(impl);
    return cursor;
}

Cursor::Cursor() = default;
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::next() {
    if (!d || d->next >= d->scanned.keys.size()) {
        if (d)
            d->next = d->scanned.keys.size() + 1;
        return false;
    }
    ++d->next;
    // The records are read in the cursor's order, scattered in memory: ask for the next ones
    // early.
    const std::vector<const char*>& records = d->scanned.rows->records;
#if defined(__GNUC__)
    if (d->next + 8 < records.size()) {
        __builtin_prefetch(records[d->next + 8]);
        __builtin_prefetch(records[d->next + 8] + 64);
    }
#endif
    // The fields are read in turn: find where each starts once.
    const char* field = records[d->next - 1];
    d->current.resize(std::size_t(d->fieldCount));
    d->numbers.resize(std::size_t(d->fieldCount));
    for (int i = 0; i < d->fieldCount; ++i) {
        d->current[std::size_t(i)] = field;
        field = engine::RowCopy::nextField(field);
    }
    return true;
}

int Cursor::fieldCount() const {
    return d ? d->fieldCount : 0;
}

QVariant Cursor::value(int field) const {
    if (!d)
        engine::noCurrentRecord();
    d->checkField(field);
    const std::size_t record = d->currentRecord();
    return engine::RowCopy::value(d->current[std::size_t(field)], d->scanned.keys[record]);
}

QString Cursor::text(int field) const {
    return QString::fromUtf8(utf8(field));
}

QByteArrayView Cursor::utf8(int field) const {
    if (!d)
        engine::noCurrentRecord();
    d->checkField(field);
    const std::size_t record = d->currentRecord();
    return engine::RowCopy::utf8(d->current[std::size_t(field)], d->scanned.keys[record],
                                 d->numbers[std::size_t(field)]);
}

} // namespace storage
