#include "storage/KeptRecords.h"

#include "storage/EngineError.h"
#include "storage/FieldValues.h"
#include "storage/KeyScan.h"
#include "storage/RecordOrder.h"
#include "storage/SqliteErrors.h"
#include "storage/Statement.h"

#include <sqlite3.h>

#include <limits>
#include <string>

namespace storage {

using engine::FieldValues;
using engine::SortKey;
using engine::SortValue;

namespace {

// Each array in the order given (order[i]: the place before of what comes i-th), one at a time.
template <typename T>
void putInOrder(std::vector<T>& values, const std::vector<std::uint32_t>& order) {
    std::vector<T> ordered;
    ordered.reserve(values.size());
    for (std::uint32_t from : order)
        ordered.push_back(values[from]);
    values.swap(ordered);
}

} // namespace

KeptRecords::KeptRecords() = default;
KeptRecords::~KeptRecords() = default;

QByteArrayView KeptRecords::fieldUtf8(int position, int field) const {
    const Column& column = columns_[std::size_t(field)];
    if (column.key)
        return {};
    const SortValue value = column.values->value(column.ids[std::size_t(position)]);
    if (value.type != SortValue::Type::Text)
        return {};
    return QByteArrayView(value.bytes.data(), qsizetype(value.bytes.size()));
}

QVariant KeptRecords::field(int position, int field) const {
    const Column& column = columns_[std::size_t(field)];
    if (column.key)
        return QVariant(qlonglong(key(position)));
    const SortValue value = column.values->value(column.ids[std::size_t(position)]);
    switch (value.type) {
    case SortValue::Type::Integer:
        return QVariant(qlonglong(value.integer));
    case SortValue::Type::Real:
        return QVariant(value.real);
    case SortValue::Type::Text:
        return QString::fromUtf8(value.bytes.data(), qsizetype(value.bytes.size()));
    case SortValue::Type::Blob:
        return QByteArray(value.bytes.data(), qsizetype(value.bytes.size()));
    case SortValue::Type::Null:
        break;
    }
    return {};
}

std::shared_ptr<const KeptRecords> KeptRecords::read(sqlite3* db, const QString& path,
                                                     const TableSchema& table,
                                                     const std::vector<int>& fields,
                                                     const engine::ScanRequest& request) {
    bool keyDescending = false;
    const std::vector<SortKey> order = engine::orderBeforeKey(table, request.order, keyDescending);

    // One result column per field of the SELECT but the key, then one per sort field that is
    // not among them; each column gets its distinct values.
    auto kept = std::make_shared<KeptRecords>();
    std::vector<Column> columns;
    QByteArray sql = "SELECT rowid";
    for (int field : fields) {
        Column column;
        column.key = table.fields[std::size_t(field)].recordKey;
        if (!column.key) {
            column.values = std::make_unique<FieldValues>();
            sql += ", " + table.fields[std::size_t(field)].quoted;
        }
        columns.push_back(std::move(column));
    }
    std::vector<std::size_t> sortColumns; // the column of each sort field
    for (const SortKey& key : order) {
        std::size_t found = 0;
        while (found < fields.size() && fields[found] != key.field)
            ++found;
        if (found == fields.size()) {
            Column column;
            column.values = std::make_unique<FieldValues>();
            sql += ", " + table.fields[std::size_t(key.field)].quoted;
            columns.push_back(std::move(column));
            found = columns.size() - 1;
        }
        sortColumns.push_back(found);
    }
    sql += " FROM " + table.quoted + request.condition + " ORDER BY rowid";

    engine::Statement statement(db, sql, path);
    for (int i = 0; i < request.values.size(); ++i)
        engine::bindValue(statement.get(), i + 1, request.values[i]);
    std::vector<Column*> read; // the columns read, in their order in the result
    for (Column& column : columns)
        if (!column.key)
            read.push_back(&column);
    const std::size_t expected = engine::expectedRecords(db, path, table);
    kept->keys_.reserve(expected);
    for (Column* column : read)
        column->ids.reserve(expected);
    // The rows are taken in batches, their texts copied aside, so that each column looks its
    // values up together.
    constexpr std::size_t Batch = 256;
    std::vector<std::vector<SortValue>> batch(read.size());
    std::vector<std::vector<std::size_t>> starts(read.size()); // of the bytes in aside
    std::string aside;
    std::size_t pending = 0;
    auto lookUpBatch = [&] {
        for (std::size_t c = 0; c < read.size(); ++c) {
            std::vector<SortValue>& values = batch[c];
            for (std::size_t r = 0; r < pending; ++r)
                values[r].bytes =
                    std::string_view(aside).substr(starts[c][r], values[r].bytes.size());
            std::vector<std::uint32_t>& ids = read[c]->ids;
            ids.resize(ids.size() + pending);
            read[c]->values->addAll(values.data(), pending, ids.data() + ids.size() - pending);
            values.clear();
            starts[c].clear();
        }
        aside.clear();
        pending = 0;
    };
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        kept->keys_.push_back(sqlite3_column_int64(statement.get(), 0));
        for (std::size_t c = 0; c < read.size(); ++c) {
            SortValue value = engine::columnValue(statement.get(), int(c) + 1);
            starts[c].push_back(aside.size());
            aside.append(value.bytes);
            // Pointed into aside once the batch is whole: aside may move until then.
            value.bytes = std::string_view(aside.data(), value.bytes.size());
            batch[c].push_back(value);
        }
        if (++pending == Batch)
            lookUpBatch();
    }
    lookUpBatch();
    if (rc != SQLITE_DONE)
        throw engine::engineError(db, rc, path);
    statement.finalize();
    for (Column* column : read)
        column->values->endAdding();
    const std::size_t count = kept->keys_.size();
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw EngineError(
            EngineError::Other,
            QStringLiteral("Trop d'enregistrements dans la table « %1 ».").arg(table.name));
    // A search finds far fewer records than the table holds.
    if (count < kept->keys_.capacity() / 2) {
        kept->keys_.shrink_to_fit();
        for (Column* column : read)
            column->ids.shrink_to_fit();
    }

    if (!order.empty() || keyDescending) {
        std::vector<const std::vector<std::uint32_t>*> ids;
        std::vector<std::vector<std::uint32_t>> ranks;
        std::vector<std::uint32_t> maxRanks;
        std::vector<bool> descending;
        for (std::size_t k = 0; k < order.size(); ++k) {
            Column& column = columns[sortColumns[k]];
            maxRanks.push_back(0);
            ranks.push_back(column.values->ranks(maxRanks.back()));
            ids.push_back(&column.ids);
            descending.push_back(order[k].descending);
        }
        // The columns read for the order alone go once the ranks are packed.
        const std::vector<std::uint32_t> places = engine::RecordOrder::sortByRanks(
            count, ids, std::move(ranks), maxRanks, descending, keyDescending, [&] {
                for (std::size_t c = fields.size(); c < columns.size(); ++c)
                    columns[c] = Column();
            });
        putInOrder(kept->keys_, places);
        for (std::size_t c = 0; c < fields.size(); ++c)
            if (!columns[c].key)
                putInOrder(columns[c].ids, places);
    }
    columns.resize(fields.size());
    kept->columns_ = std::move(columns);
    return kept;
}

} // namespace storage
