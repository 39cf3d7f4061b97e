#include "storage/Database.h"

#include "storage/EngineSupport.h"
#include "storage/FrenchText.h"
#include "storage/SelectText.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace storage {

using engine::Column;
using engine::Statement;
using engine::Table;

struct Database::Schema {
    std::map<QString, std::shared_ptr<const Table>> tables; // by lower-case name
};

namespace {

// Every write through any handle of this process moves this on, so that a record set reads a
// record again rather than serve what it read before the write.
std::atomic<quint64> writeGeneration{0};

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void noCurrentRecord() {
    throw EngineError(EngineError::NoCurrentRecord,
                      QStringLiteral("Aucun enregistrement en cours."));
}

// The record set's state, or the error of a set closed or never opened.
template <typename Impl> Impl& opened(const std::unique_ptr<Impl>& d) {
    if (!d)
        throw EngineError(EngineError::Closed,
                          QStringLiteral("Ce jeu d'enregistrements est fermé ou n'a pas été "
                                         "ouvert."));
    return *d;
}

// --- values -------------------------------------------------------------------------------------

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        // An empty text stays a text (which the schemas refuse); only a null QVariant is NULL.
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray utf8 = value.toString().toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// One stored value of the current record, copied out of SQLite so that no statement stays open
// (an open statement would hold a read lock on the file).
struct Cell {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;
};

void readCell(sqlite3_stmt* statement, int column, Cell& cell) {
    cell.type = sqlite3_column_type(statement, column);
    switch (cell.type) {
    case SQLITE_INTEGER:
        cell.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        cell.bytes.assign(text, std::size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
        cell.bytes.assign(blob ? blob : "", std::size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    default:
        break;
    }
}

QVariant cellValue(const Cell& cell) {
    switch (cell.type) {
    case SQLITE_INTEGER:
        if (cell.integer >= std::numeric_limits<int>::min() &&
            cell.integer <= std::numeric_limits<int>::max())
            return QVariant(int(cell.integer));
        return QVariant(qlonglong(cell.integer));
    case SQLITE_FLOAT:
        return QVariant(cell.real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size())));
    case SQLITE_BLOB:
        return QVariant(QByteArray(cell.bytes.data(), qsizetype(cell.bytes.size())));
    default:
        return QVariant();
    }
}

// --- ordering the keys --------------------------------------------------------------------------

struct SortKey {
    int column;
    bool descending;
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// The distinct values met in one sort column, then their ranks in SQLite's order of types
// (NULL, numbers, texts, blobs) with texts in the French order.
class ColumnRanker {
public:
    std::uint32_t add(sqlite3_stmt* statement, int column) {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: {
            const qint64 value = sqlite3_column_int64(statement, column);
            auto [it, added] = integers_.try_emplace(value, nextId());
            if (added)
                values_.push_back({SQLITE_INTEGER, value, 0, nullptr});
            return it->second;
        }
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(statement, column);
            auto [it, added] = reals_.try_emplace(value, nextId());
            if (added)
                values_.push_back({SQLITE_FLOAT, 0, value, nullptr});
            return it->second;
        }
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const std::string_view view(text, std::size_t(sqlite3_column_bytes(statement, column)));
            return lookUp(texts_, view, SQLITE_TEXT);
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
            const std::string_view view(blob ? blob : "",
                                        std::size_t(sqlite3_column_bytes(statement, column)));
            return lookUp(blobs_, view, SQLITE_BLOB);
        }
        default:
            return 0;
        }
    }

    // rank[id], NULL (id 0) ranking first; maxRank receives the greatest rank.
    std::vector<std::uint32_t> ranks(std::uint32_t& maxRank) const {
        std::vector<std::uint32_t> rank(values_.size() + 1, 0);
        std::uint32_t next = 1;
        std::vector<std::uint32_t> numbers, texts, blobs;
        for (std::uint32_t id = 1; id <= values_.size(); ++id) {
            const int type = values_[id - 1].type;
            (type == SQLITE_TEXT ? texts : type == SQLITE_BLOB ? blobs : numbers).push_back(id);
        }
        auto numberLess = [&](std::uint32_t x, std::uint32_t y) {
            const Value& a = values_[x - 1];
            const Value& b = values_[y - 1];
            if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
                return a.integer < b.integer;
            const long double u = a.type == SQLITE_INTEGER ? (long double)a.integer : a.real;
            const long double v = b.type == SQLITE_INTEGER ? (long double)b.integer : b.real;
            return u < v;
        };
        assignRanks(numbers, numberLess, rank, next);

        std::vector<std::string_view> views;
        views.reserve(texts.size());
        for (std::uint32_t id : texts)
            views.push_back(*values_[id - 1].bytes);
        std::uint32_t textRanks = 0;
        const std::vector<std::uint32_t> french = french::rankTexts(views, &textRanks);
        for (std::size_t i = 0; i < texts.size(); ++i)
            rank[texts[i]] = next + french[i];
        next += textRanks;

        auto blobLess = [&](std::uint32_t x, std::uint32_t y) {
            return *values_[x - 1].bytes < *values_[y - 1].bytes;
        };
        assignRanks(blobs, blobLess, rank, next);
        maxRank = next - 1;
        return rank;
    }

private:
    struct Value {
        int type;
        qint64 integer;
        double real;
        const std::string* bytes;
    };
    using TextMap = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

    std::uint32_t nextId() const { return std::uint32_t(values_.size() + 1); }

    std::uint32_t lookUp(TextMap& map, std::string_view view, int type) {
        const auto found = map.find(view);
        if (found != map.end())
            return found->second;
        const auto [it, added] = map.emplace(std::string(view), nextId());
        values_.push_back({type, 0, 0, &it->first});
        return it->second;
    }

    template <typename Less>
    static void assignRanks(std::vector<std::uint32_t>& ids, Less less,
                            std::vector<std::uint32_t>& rank, std::uint32_t& next) {
        std::sort(ids.begin(), ids.end(), less);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && less(ids[i - 1], ids[i]))
                ++next;
            rank[ids[i]] = next;
        }
        if (!ids.empty())
            ++next;
    }

    TextMap texts_;
    TextMap blobs_;
    std::unordered_map<qint64, std::uint32_t> integers_;
    std::unordered_map<double, std::uint32_t> reals_;
    std::vector<Value> values_; // by id - 1
};

void shiftIn(std::uint64_t& high, std::uint64_t& low, int bits, std::uint64_t value) {
    if (bits == 0)
        return;
    high = (high << bits) | (low >> (64 - bits));
    low = (low << bits) | value;
}

constexpr std::uint64_t SignBit = std::uint64_t(1) << 63;

// The fields of the records as the opening scan read them, each record encoded in one block:
// per field a tag, then 8 bytes for a number, or a length and the bytes for a text or a blob.
// The record's key is not copied: it is the set's key.
class RowCopy {
public:
    enum Tag : char { Null, Integer, Real, Text, Blob, Key };
    static constexpr int MaxFields = 64;

    // Copies the result columns firstColumn.. of the statement's current row; a column listed in
    // keyColumns (the rowid itself) is only tagged.
    const char* append(sqlite3_stmt* statement, int firstColumn, int count,
                       const std::vector<bool>& keyColumns) {
        struct Read {
            int type;
            const void* bytes;
            std::uint32_t length;
        };
        Read reads[MaxFields];
        std::size_t size = 0;
        for (int i = 0; i < count; ++i) {
            const int c = firstColumn + i;
            Read& read = reads[i];
            read.type = keyColumns[std::size_t(i)] ? -1 : sqlite3_column_type(statement, c);
            size += 1;
            if (read.type == SQLITE_INTEGER || read.type == SQLITE_FLOAT) {
                size += 8;
            } else if (read.type == SQLITE_TEXT || read.type == SQLITE_BLOB) {
                read.bytes = read.type == SQLITE_TEXT
                                 ? static_cast<const void*>(sqlite3_column_text(statement, c))
                                 : sqlite3_column_blob(statement, c);
                read.length = std::uint32_t(sqlite3_column_bytes(statement, c));
                size += 5 + read.length;
            }
        }
        char* out = reserve(size);
        const char* record = out;
        for (int i = 0; i < count; ++i) {
            const Read& read = reads[i];
            switch (read.type) {
            case -1:
                *out++ = Key;
                break;
            case SQLITE_INTEGER: {
                *out++ = Integer;
                const qint64 value = sqlite3_column_int64(statement, firstColumn + i);
                std::memcpy(out, &value, 8);
                out += 8;
                break;
            }
            case SQLITE_FLOAT: {
                *out++ = Real;
                const double value = sqlite3_column_double(statement, firstColumn + i);
                std::memcpy(out, &value, 8);
                out += 8;
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                *out++ = read.type == SQLITE_TEXT ? Text : Blob;
                out = writeLength(out, read.length);
                if (read.length)
                    std::memcpy(out, read.bytes, read.length);
                out += read.length;
                break;
            default:
                *out++ = Null;
                break;
            }
        }
        used_ += std::size_t(out - record);
        return record;
    }

    static QVariant field(const char* record, int index, qint64 key) {
        for (int i = 0; i < index; ++i)
            record = skip(record);
        const char tag = *record++;
        switch (tag) {
        case Key:
        case Integer: {
            qint64 value = key;
            if (tag == Integer)
                std::memcpy(&value, record, 8);
            if (value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max())
                return QVariant(int(value));
            return QVariant(qlonglong(value));
        }
        case Real: {
            double value;
            std::memcpy(&value, record, 8);
            return QVariant(value);
        }
        case Text:
        case Blob: {
            std::uint32_t length = 0;
            record = readLength(record, length);
            if (tag == Text)
                return QVariant(QString::fromUtf8(record, qsizetype(length)));
            return QVariant(QByteArray(record, qsizetype(length)));
        }
        default:
            return QVariant();
        }
    }

    // A text field's bytes, not copied; a null view for any other value.
    static QByteArrayView text(const char* record, int index) {
        for (int i = 0; i < index; ++i)
            record = skip(record);
        if (*record++ != Text)
            return {};
        std::uint32_t length = 0;
        record = readLength(record, length);
        return QByteArrayView(record, qsizetype(length));
    }

    std::vector<const char*> records; // by set position

private:
    static constexpr std::size_t ChunkSize = std::size_t(8) << 20;

    struct FreeChunk {
        void operator()(char* chunk) const { std::free(chunk); }
    };

    char* reserve(std::size_t size) {
        if (chunks_.empty() || capacity_ - used_ < size) {
            capacity_ = std::max(ChunkSize, size);
            chunks_.emplace_back(allocateChunk(capacity_));
            used_ = 0;
        }
        return chunks_.back().get() + used_;
    }

    static char* allocateChunk(std::size_t size) {
#ifdef __linux__
        // Large pages where the system offers them: far fewer page faults on a big copy.
        constexpr std::size_t Page = std::size_t(2) << 20;
        void* chunk = std::aligned_alloc(Page, (size + Page - 1) / Page * Page);
        if (chunk)
            madvise(chunk, size, MADV_HUGEPAGE);
#else
        void* chunk = std::malloc(size);
#endif
        if (!chunk)
            throw std::bad_alloc();
        return static_cast<char*>(chunk);
    }

    static char* writeLength(char* out, std::uint32_t length) {
        while (length >= 0x80) {
            *out++ = char((length & 0x7f) | 0x80);
            length >>= 7;
        }
        *out++ = char(length);
        return out;
    }

    static const char* readLength(const char* in, std::uint32_t& length) {
        length = 0;
        int shift = 0;
        for (;;) {
            const auto byte = static_cast<unsigned char>(*in++);
            length |= std::uint32_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return in;
            shift += 7;
        }
    }

    static const char* skip(const char* record) {
        const char tag = *record++;
        if (tag == Integer || tag == Real)
            return record + 8;
        if (tag == Text || tag == Blob) {
            std::uint32_t length = 0;
            record = readLength(record, length);
            return record + length;
        }
        return record;
    }

    std::vector<std::unique_ptr<char, FreeChunk>> chunks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

// Reads over many records go through memory-mapped pages and a larger page cache, set up on a
// handle's first such read: a handle that only stores a record does without them.
void prepareLargeReads(sqlite3* db) {
    sqlite3_int64 mapped = -1; // asks for the current size without changing it
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_MMAP_SIZE, &mapped) == SQLITE_OK &&
        mapped > 0)
        return;
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
}

struct ScanResult {
    std::vector<qint64> keys;
    std::unique_ptr<RowCopy> rows; // when the fields were asked for
};

// An upper bound of the number of records, to size the scan's arrays at once (untouched
// capacity costs nothing).
std::size_t expectedRecords(sqlite3* db, const Table& table) {
    sqlite3_stmt* statement = nullptr;
    // Each bound in a query of its own: SQLite reads one end of the table for a lone min() or
    // max(), but scans the whole table for both in one.
    const QByteArray sql = "SELECT (SELECT max(rowid) FROM " + table.quoted +
                           ") - (SELECT min(rowid) FROM " + table.quoted + ") + 1";
    std::size_t expected = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        expected = std::size_t(std::clamp<qint64>(sqlite3_column_int64(statement, 0), 0, 1 << 26));
    sqlite3_finalize(statement);
    return expected;
}

// Sorts the records' entries and gives the records' scan positions in that order.
template <typename Entry, typename Fill, typename PositionOf>
std::vector<std::uint32_t> sortedPositions(std::size_t count, Fill fill, PositionOf positionOf) {
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t r = 0; r < count; ++r)
        entries.push_back(fill(r));
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> positions;
    positions.reserve(count);
    for (const Entry& entry : entries)
        positions.push_back(positionOf(entry));
    return positions;
}

// The keys (rowids) of the records that the condition admits, in the order asked, and, when
// fields is given, a copy of those fields. Sorting is done here rather than by SQLite: one scan
// reads each sort value, the distinct values are ranked once in the French order, and the
// records are sorted on packed integer ranks.
ScanResult scanSet(sqlite3* db, const QString& path, const Table& table,
                   const QByteArray& condition, const QVariantList& values,
                   std::vector<SortKey> order, const std::vector<int>* fields) {
    // After the rowid every record differs: later sort fields change nothing.
    bool keyDescending = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (table.columns[std::size_t(order[i].column)].rowidAlias) {
            keyDescending = order[i].descending;
            order.resize(i);
            break;
        }
    }

    QByteArray sql = "SELECT rowid";
    const int fieldCount = fields ? int(fields->size()) : 0;
    std::vector<bool> keyColumns;
    if (fields) {
        for (int field : *fields) {
            const Column& column = table.columns[std::size_t(field)];
            sql += ", " + (column.rowidAlias ? QByteArray("NULL") : column.quoted);
            keyColumns.push_back(column.rowidAlias);
        }
    }
    std::vector<int> sortColumns; // the result column of each sort key
    int nextColumn = 1 + fieldCount;
    for (const SortKey& key : order) {
        const auto found = fields ? std::find(fields->begin(), fields->end(), key.column)
                                  : std::vector<int>::const_iterator();
        if (fields && found != fields->end()) {
            sortColumns.push_back(1 + int(found - fields->begin()));
        } else {
            sql += ", " + table.columns[std::size_t(key.column)].quoted;
            sortColumns.push_back(nextColumn++);
        }
    }
    sql += " FROM " + table.quoted + condition + " ORDER BY rowid";
    Statement statement(db, sql, path);
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement.get(), i + 1, values[i]);

    const std::size_t width = order.size();
    const std::size_t expected = expectedRecords(db, table);
    ScanResult result;
    std::vector<qint64>& rowids = result.keys;
    rowids.reserve(expected);
    std::vector<const char*> records;
    if (fields) {
        result.rows = std::make_unique<RowCopy>();
        records.reserve(expected);
    }
    std::vector<std::uint32_t> ids;
    ids.reserve(expected * width);
    std::vector<ColumnRanker> rankers(width);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        rowids.push_back(sqlite3_column_int64(statement.get(), 0));
        if (fields)
            records.push_back(result.rows->append(statement.get(), 1, fieldCount, keyColumns));
        for (std::size_t k = 0; k < width; ++k)
            ids.push_back(rankers[k].add(statement.get(), sortColumns[k]));
    }
    if (rc != SQLITE_DONE)
        throw engine::engineError(db, rc, path);
    statement.reset();
    if (rowids.size() > std::numeric_limits<std::uint32_t>::max())
        throw EngineError(
            EngineError::Other,
            QStringLiteral("Trop d'enregistrements dans la table « %1 ».").arg(table.name));

    // The arrays were sized for the whole table: a search finds far fewer.
    if (rowids.size() < rowids.capacity() / 2) {
        rowids.shrink_to_fit();
        records.shrink_to_fit();
        ids.shrink_to_fit();
    }
    if (width == 0 && !keyDescending) {
        if (fields)
            result.rows->records = std::move(records);
        return result;
    }

    std::vector<std::vector<std::uint32_t>> ranks(width);
    std::vector<std::uint32_t> maxRanks(width, 0);
    int totalBits = 0;
    std::vector<int> bits(width, 0);
    for (std::size_t k = 0; k < width; ++k) {
        ranks[k] = rankers[k].ranks(maxRanks[k]);
        bits[k] = int(std::bit_width(maxRanks[k]));
        totalBits += bits[k];
        rankers[k] = ColumnRanker(); // free the distinct values early
    }

    const std::size_t count = rowids.size();
    const int positionBits = int(std::bit_width(count));
    // The ranks of record r packed into one number, first sort field highest.
    auto packed = [&](std::size_t r, std::uint64_t& high, std::uint64_t& low) {
        high = low = 0;
        for (std::size_t k = 0; k < width; ++k) {
            std::uint32_t rank = ranks[k][ids[r * width + k]];
            if (order[k].descending)
                rank = maxRanks[k] - rank;
            shiftIn(high, low, bits[k], rank);
        }
    };
    // The scan runs in rowid order, so when records tie their scan position stands for their
    // rowid: it breaks the tie.
    auto tieBreak = [&](std::size_t r) {
        return std::uint32_t(keyDescending ? count - 1 - r : r);
    };
    auto untie = [&](std::uint32_t t) {
        return std::uint32_t(keyDescending ? count - 1 - t : t);
    };

    std::vector<std::uint32_t> positions;
    if (totalBits + positionBits <= 64) {
        // The usual case: the ranks and the tie-break in one 64-bit number.
        const std::uint64_t mask = (std::uint64_t(1) << positionBits) - 1;
        positions = sortedPositions<std::uint64_t>(
            count,
            [&](std::size_t r) {
                std::uint64_t high, low;
                packed(r, high, low);
                return (low << positionBits) | tieBreak(r);
            },
            [&](std::uint64_t value) { return untie(std::uint32_t(value & mask)); });
    } else {
        struct Entry {
            std::uint64_t high, low;
            std::uint32_t tie;
            bool operator<(const Entry& other) const {
                if (high != other.high)
                    return high < other.high;
                if (low != other.low)
                    return low < other.low;
                return tie < other.tie;
            }
        };
        positions = sortedPositions<Entry>(
            count,
            [&](std::size_t r) {
                Entry entry;
                packed(r, entry.high, entry.low);
                entry.tie = tieBreak(r);
                return entry;
            },
            [&](const Entry& entry) { return untie(entry.tie); });
    }
    std::vector<std::uint32_t>().swap(ids);
    ranks.clear();

    std::vector<qint64> sortedKeys;
    sortedKeys.reserve(count);
    for (std::uint32_t p : positions)
        sortedKeys.push_back(rowids[p]);
    rowids.swap(sortedKeys);
    if (fields) {
        result.rows->records.reserve(count);
        for (std::uint32_t p : positions)
            result.rows->records.push_back(records[p]);
    }
    return result;
}

// --- schema -------------------------------------------------------------------------------------

QByteArray quoted(const QString& name) {
    QByteArray utf8 = name.toUtf8();
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

bool isTextType(const QString& declared) {
    const QString upper = declared.toUpper();
    return upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
           upper.contains(QLatin1String("TEXT"));
}

[[noreturn]] void noSuchTable(const QString& path, const QString& name) {
    throw EngineError(EngineError::NotADatabase,
                      QStringLiteral("La base de données « %1 » ne contient pas de table « %2 ».")
                          .arg(shown(path), name));
}

// The table's fields, taken from the schema the handle read when it opened: no statement runs
// on the file.
std::shared_ptr<const Table> loadTable(sqlite3* db, const QString& path, Database::Schema& schema,
                                       const QString& name) {
    const QString lookup = name.toLower();
    const auto known = schema.tables.find(lookup);
    if (known != schema.tables.end())
        return known->second;

    // A table of the file, whatever the case of its name; neither a view nor SQLite's own.
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        noSuchTable(path, name);
    const QByteArray nameUtf8 = name.toUtf8();
    int rc = sqlite3_table_column_metadata(db, "main", nameUtf8.constData(), nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
    if (rc == SQLITE_ERROR)
        noSuchTable(path, name);
    if (rc != SQLITE_OK)
        throw engine::engineError(db, rc, path);

    // Prepared, never run: its result columns are the table's fields.
    Statement all(db, "SELECT * FROM main." + quoted(name), path);
    sqlite3_stmt* statement = all.get();
    auto table = std::make_shared<Table>();
    table->name = QString::fromUtf8(sqlite3_column_table_name(statement, 0));
    table->quoted = quoted(table->name);
    const QByteArray tableUtf8 = table->name.toUtf8();
    int keyColumns = 0;
    int keyColumn = -1;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const char* columnName = sqlite3_column_origin_name(statement, i);
        const char* declared = sqlite3_column_decltype(statement, i);
        Column column;
        column.name = QString::fromUtf8(columnName);
        column.declared = QString::fromUtf8(declared ? declared : "");
        column.quoted = quoted(column.name);
        column.text = isTextType(column.declared);
        int primaryKey = 0;
        rc = sqlite3_table_column_metadata(db, "main", tableUtf8.constData(), columnName, nullptr,
                                           nullptr, nullptr, &primaryKey, nullptr);
        if (rc != SQLITE_OK)
            throw engine::engineError(db, rc, path);
        if (primaryKey) {
            ++keyColumns;
            keyColumn = int(table->columns.size());
        }
        table->columns.push_back(column);
    }
    if (keyColumns == 1 && table->columns[std::size_t(keyColumn)].declared.compare(
                               QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        table->columns[std::size_t(keyColumn)].rowidAlias = true;

    schema.tables[lookup] = table;
    return table;
}

int columnOf(const Table& table, const QString& field, const QString& select) {
    const int column = table.find(field);
    if (column < 0)
        throw EngineError(EngineError::BadQuery,
                          QStringLiteral("Requête incorrecte : la table « %1 » n'a pas de champ "
                                         "« %2 » dans « %3 ».")
                              .arg(table.name, field, select.simplified()));
    return column;
}

} // namespace

// --- EngineError --------------------------------------------------------------------------------

EngineError::EngineError(int number, const QString& message)
    : std::runtime_error(message.toStdString())
    , number_(number)
    , message_(message) {}

// --- Database -----------------------------------------------------------------------------------

Database::Database(sqlite3* db, QString path)
    : db_(db)
    , path_(std::move(path))
    , schema_(std::make_unique<Schema>()) {}

Database::~Database() {
    sqlite3_close_v2(db_);
}

std::shared_ptr<Database> Database::open(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw EngineError(EngineError::FileNotFound,
                          QStringLiteral("Le fichier « %1 » est introuvable.").arg(shown(path)));
    if (!info.isFile() || info.size() == 0)
        throw engine::notADatabase(path);

    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        engine::fileLayer());
    if (rc != SQLITE_OK) {
        const EngineError error = engine::engineError(db, rc, path);
        sqlite3_close_v2(db);
        throw error;
    }
    std::shared_ptr<Database> database(new Database(db, path));
    engine::prepareHandle(db);

    // The first statement reads the file's header and schema: this is where a file that is not
    // a database shows itself. It also tells the journal mode the file is in.
    Statement mode(db, "PRAGMA journal_mode", path);
    const int step = sqlite3_step(mode.get());
    if (step != SQLITE_ROW)
        throw engine::engineError(db, step, path);
    const bool writeAhead =
        sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "wal") ==
        0;
    mode.reset();

    // Write-ahead journal: readers and the writer do not block each other. Full synchronisation:
    // a record is on disk when update() returns. A file on read-only media keeps its mode. The
    // mode stays in the file: only a file not yet in it is switched.
    if (!writeAhead)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return database;
}

// --- Recordset ----------------------------------------------------------------------------------

struct Recordset::Impl {
    enum class Kind { Table, Dynaset, Snapshot };
    // Where the set stands: before the first record, on one, past the last, both ends (empty,
    // or nothing reached since), or on the gap a deleted record left.
    enum class Where { Bof, On, Eof, BofEof, Gap };
    enum class Pending { None, Add, Edit };

    std::shared_ptr<Database> database;
    std::shared_ptr<const Table> table;
    Kind kind = Kind::Dynaset;
    std::vector<int> fields; // the table column of each field of the set

    std::vector<qint64> keys;
    bool keysLoaded = false;
    Where where = Where::BofEof;
    std::size_t position = 0;

    // The records read last: a window of the set around the current record, read in one
    // statement (one read transaction) and kept while nothing was written through this process
    // and for a short while only, since another process may write too.
    struct Window {
        std::size_t first = 0;     // the set position of its first record
        std::vector<qint64> keys;  // its keys, in the set's order
        std::vector<bool> present; // false: deleted since the set was opened
        std::vector<Cell> cells;   // fields.size() cells per record
        quint64 generation = 0;
        std::chrono::steady_clock::time_point taken;
        bool valid = false;
    };
    static constexpr std::size_t WindowSize = 128;
    static constexpr std::chrono::milliseconds Freshness{50};
    Statement windowStatement;
    Window window;
    std::size_t slot = 0;  // the current record's place in the window
    bool backward = false; // the last move went towards the first record

    // The fields copied by the opening scan, used while the file is known unchanged since: no
    // write through this process, and the file's data version the same (checked again after
    // Freshness at the latest).
    std::unique_ptr<RowCopy> copy;
    quint64 copyGeneration = 0;
    qint64 copyDataVersion = 0;
    std::chrono::steady_clock::time_point copyChecked;
    std::size_t copyCheckedPosition = std::size_t(-1);
    int readsSinceCheck = 0;
    Statement versionStatement;

    Pending pending = Pending::None;
    qint64 editKey = 0;
    std::vector<std::optional<QVariant>> values; // by table column
    QByteArray textRead;                         // a pending text, as text() last gave it

    sqlite3* db() const { return database->handle(); }
    const QString& path() const { return database->path(); }

    [[noreturn]] void fail(int rc) const {
        throw engine::engineError(db(), rc, path(), table.get());
    }

    void placeAtStart() {
        where = keys.empty() ? Where::BofEof : Where::On;
        position = 0;
    }

    void ensureKeys() {
        if (keysLoaded)
            return;
        prepareLargeReads(db());
        keys = scanSet(db(), path(), *table, {}, {}, {}, nullptr).keys;
        keysLoaded = true;
        placeAtStart();
    }

    void dropPending() {
        pending = Pending::None;
        values.assign(table->columns.size(), std::nullopt);
    }

    void requireWritable() const {
        if (kind == Kind::Snapshot)
            throw EngineError(EngineError::ReadOnly,
                              QStringLiteral("Modification impossible : ce jeu d'enregistrements "
                                             "est en lecture seule."));
    }

    qint64 current() {
        ensureKeys();
        if (where != Where::On)
            noCurrentRecord();
        return keys[position];
    }

    int fieldIndex(const QString& name) const {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (table->columns[std::size_t(fields[i])].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        throw EngineError(EngineError::UnknownField,
                          QStringLiteral("Le champ « %1 » n'existe pas dans ce jeu "
                                         "d'enregistrements.")
                              .arg(name));
    }

    void checkPosition(int index) const {
        if (index < 0 || std::size_t(index) >= fields.size())
            throw EngineError(
                EngineError::UnknownField,
                QStringLiteral("Ce jeu d'enregistrements n'a pas de champ n° %1.").arg(index));
    }

    // Makes the current record's stored fields available in the window.
    void loadRow() {
        const qint64 key = current();
        const quint64 generation = writeGeneration.load(std::memory_order_acquire);
        const auto now = std::chrono::steady_clock::now();
        if (window.valid && window.generation == generation && now - window.taken < Freshness &&
            position >= window.first && position - window.first < window.keys.size() &&
            window.keys[position - window.first] == key) {
            slot = position - window.first;
            return;
        }
        // Read ahead in the direction of the moves.
        const std::size_t size = std::min(WindowSize, keys.size());
        std::size_t first = position;
        if (backward)
            first = position + 1 >= size ? position + 1 - size : 0;
        else if (first + size > keys.size())
            first = keys.size() - size;
        readWindow(first, size, generation, now);
        slot = position - window.first;
    }

    void readWindow(std::size_t first, std::size_t size, quint64 generation,
                    std::chrono::steady_clock::time_point now) {
        const std::size_t width = fields.size();
        if (!windowStatement) {
            QByteArray sql = "SELECT rowid";
            for (int field : fields)
                sql += ", " + table->columns[std::size_t(field)].quoted;
            sql += " FROM " + table->quoted + " WHERE rowid IN (";
            for (std::size_t i = 0; i < WindowSize; ++i)
                sql += (i ? ", ?" : "?") + QByteArray::number(qulonglong(i + 1));
            sql += ")";
            windowStatement = Statement(db(), sql, path(), true);
        }
        window.valid = false;
        window.first = first;
        window.keys.assign(keys.begin() + std::ptrdiff_t(first),
                           keys.begin() + std::ptrdiff_t(first + size));
        window.present.assign(size, false);
        if (window.cells.size() < size * width)
            window.cells.resize(size * width);

        // The rows come back in the file's order: find each one's place by its key.
        std::vector<std::pair<qint64, std::size_t>> places(size);
        for (std::size_t i = 0; i < size; ++i)
            places[i] = {window.keys[i], i};
        std::sort(places.begin(), places.end());

        sqlite3_stmt* statement = windowStatement.get();
        for (std::size_t i = 0; i < WindowSize; ++i) {
            if (i < size)
                sqlite3_bind_int64(statement, int(i + 1), window.keys[i]);
            else
                sqlite3_bind_null(statement, int(i + 1));
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(statement, 0);
            const auto found = std::lower_bound(places.begin(), places.end(),
                                                std::make_pair(rowid, std::size_t(0)));
            if (found == places.end() || found->first != rowid)
                continue;
            const std::size_t at = found->second;
            window.present[at] = true;
            for (std::size_t f = 0; f < width; ++f)
                readCell(statement, int(f + 1), window.cells[at * width + f]);
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            fail(rc);
        window.generation = generation;
        window.taken = now;
        window.valid = true;
    }

    qint64 dataVersion() {
        if (!versionStatement)
            versionStatement = Statement(db(), "PRAGMA data_version", path(), true);
        const int rc = sqlite3_step(versionStatement.get());
        const qint64 version =
            rc == SQLITE_ROW ? sqlite3_column_int64(versionStatement.get(), 0) : -1;
        sqlite3_reset(versionStatement.get());
        if (rc != SQLITE_ROW)
            fail(rc);
        return version;
    }

    bool copyUsable() {
        if (!copy)
            return false;
        if (copyGeneration != writeGeneration.load(std::memory_order_acquire)) {
            copy.reset();
            return false;
        }
        // Looking at the clock once per record (and now and then on one record) is enough.
        if (position == copyCheckedPosition && ++readsSinceCheck < 16)
            return true;
        copyCheckedPosition = position;
        readsSinceCheck = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - copyChecked >= Freshness) {
            if (dataVersion() != copyDataVersion) {
                copy.reset();
                return false;
            }
            copyChecked = now;
        }
        return true;
    }

    QVariant field(int index) {
        checkPosition(index);
        const std::size_t column = std::size_t(fields[std::size_t(index)]);
        if (pending == Pending::Add)
            return values[column].value_or(QVariant());
        if (pending == Pending::Edit && values[column])
            return *values[column];
        current();
        if (copyUsable()) {
            // Records are read in the set's order, scattered in memory: ask for the next ones
            // early.
#if defined(__GNUC__)
            if (position + 4 < copy->records.size())
                __builtin_prefetch(copy->records[position + 4]);
#endif
            return RowCopy::field(copy->records[position], index, keys[position]);
        }
        loadRow();
        if (!window.present[slot])
            noCurrentRecord(); // deleted through another handle
        return cellValue(window.cells[slot * fields.size() + std::size_t(index)]);
    }

    QByteArrayView text(int index) {
        checkPosition(index);
        const std::size_t column = std::size_t(fields[std::size_t(index)]);
        if (pending == Pending::Add || (pending == Pending::Edit && values[column])) {
            const QVariant value = field(index);
            if (value.typeId() != QMetaType::QString)
                return {};
            textRead = value.toString().toUtf8();
            return QByteArrayView(textRead.constData(), textRead.size());
        }
        current();
        if (copyUsable())
            return RowCopy::text(copy->records[position], index);
        loadRow();
        if (!window.present[slot])
            noCurrentRecord(); // deleted through another handle
        const Cell& cell = window.cells[slot * fields.size() + std::size_t(index)];
        if (cell.type != SQLITE_TEXT)
            return {};
        return QByteArrayView(cell.bytes.data(), qsizetype(cell.bytes.size()));
    }

    bool bof() {
        ensureKeys();
        return where == Where::Bof || where == Where::BofEof;
    }

    bool eof() {
        ensureKeys();
        return where == Where::Eof || where == Where::BofEof;
    }

    void addNew() {
        requireWritable();
        dropPending();
        pending = Pending::Add;
    }

    void edit() {
        requireWritable();
        dropPending();
        editKey = current();
        pending = Pending::Edit;
    }

    void setField(const QString& name, const QVariant& value) {
        requireWritable();
        const int index = fieldIndex(name);
        if (pending == Pending::None)
            throw EngineError(EngineError::NoEdit,
                              QStringLiteral("Le champ « %1 » ne peut être changé qu'après un "
                                             "ajout ou une modification commencés.")
                                  .arg(name));
        values[std::size_t(fields[std::size_t(index)])] = value;
    }

    void requireRecords() {
        ensureKeys();
        dropPending();
        if (keys.empty())
            noCurrentRecord();
    }

    void moveFirst() {
        requireRecords();
        backward = false;
        where = Where::On;
        position = 0;
    }

    void moveLast() {
        requireRecords();
        backward = true;
        where = Where::On;
        position = keys.size() - 1;
    }

    void moveNext() {
        requireRecords();
        backward = false;
        std::size_t next = 0;
        switch (where) {
        case Where::On:
            next = position + 1;
            break;
        case Where::Gap:
            next = position; // the record after the deleted one took its place
            break;
        case Where::Bof:
        case Where::BofEof:
            next = 0;
            break;
        case Where::Eof:
            noCurrentRecord();
        }
        if (next < keys.size()) {
            where = Where::On;
            position = next;
        } else {
            where = Where::Eof;
        }
    }

    void movePrevious() {
        requireRecords();
        backward = true;
        switch (where) {
        case Where::On:
        case Where::Gap:
            if (position > 0) {
                where = Where::On;
                position = std::min(position - 1, keys.size() - 1);
            } else {
                where = Where::Bof;
            }
            return;
        case Where::Eof:
        case Where::BofEof:
            where = Where::On;
            position = keys.size() - 1;
            return;
        case Where::Bof:
            noCurrentRecord();
        }
    }

    bool findFirst(const QString& name, const QVariant& value) {
        const int column = table->find(name);
        if (column < 0)
            throw EngineError(EngineError::UnknownField,
                              QStringLiteral("Le champ « %1 » n'existe pas dans la table « %2 ».")
                                  .arg(name, table->name));
        ensureKeys();
        dropPending();
        if (keys.empty())
            return false;
        prepareLargeReads(db());
        const Column& field = table->columns[std::size_t(column)];
        QByteArray sql = "SELECT rowid FROM " + table->quoted + " WHERE " + field.quoted + " IS ?1";
        if (field.text)
            sql += QByteArray(" COLLATE ") + FrenchCollation;
        Statement statement(db(), sql, path());
        bindValue(statement.get(), 1, value);
        std::unordered_set<qint64> matching;
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
            matching.insert(sqlite3_column_int64(statement.get(), 0));
        if (rc != SQLITE_DONE)
            fail(rc);
        if (matching.empty())
            return false;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (matching.count(keys[i])) {
                where = Where::On;
                position = i;
                return true;
            }
        }
        return false;
    }

    void update() {
        requireWritable();
        if (pending == Pending::None)
            throw EngineError(EngineError::NoEdit,
                              QStringLiteral("Mise à jour impossible : aucun ajout ni aucune "
                                             "modification n'est en cours."));
        // Whatever the outcome, the pending addition or change ends here.
        const Pending was = pending;
        const qint64 key = editKey;
        const std::vector<std::optional<QVariant>> given = values;
        dropPending();
        copy.reset();

        std::vector<std::size_t> set;
        for (std::size_t c = 0; c < given.size(); ++c)
            if (given[c])
                set.push_back(c);

        QByteArray sql;
        if (was == Pending::Add) {
            if (set.empty()) {
                sql = "INSERT INTO " + table->quoted + " DEFAULT VALUES";
            } else {
                QByteArray names, marks;
                for (std::size_t i = 0; i < set.size(); ++i) {
                    names += (i ? ", " : "") + table->columns[set[i]].quoted;
                    marks += (i ? ", ?" : "?") + QByteArray::number(qulonglong(i + 1));
                }
                sql = "INSERT INTO " + table->quoted + " (" + names + ") VALUES (" + marks + ")";
            }
        } else if (set.empty()) {
            sql = "UPDATE " + table->quoted + " SET rowid = rowid WHERE rowid = ?1";
        } else {
            QByteArray assignments;
            for (std::size_t i = 0; i < set.size(); ++i)
                assignments += (i ? ", " : "") + table->columns[set[i]].quoted + " = ?" +
                               QByteArray::number(qulonglong(i + 1));
            sql = "UPDATE " + table->quoted + " SET " + assignments + " WHERE rowid = ?" +
                  QByteArray::number(qulonglong(set.size() + 1));
        }
        Statement statement(db(), sql, path());
        for (std::size_t i = 0; i < set.size(); ++i)
            bindValue(statement.get(), int(i + 1), *given[set[i]]);
        if (was == Pending::Edit)
            sqlite3_bind_int64(statement.get(), int(set.size() + 1), key);
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE)
            fail(rc);
        if (was == Pending::Edit && sqlite3_changes(db()) == 0)
            noCurrentRecord(); // deleted through another handle meanwhile
        writeGeneration.fetch_add(1, std::memory_order_acq_rel);
        if (was == Pending::Add && keysLoaded)
            keys.push_back(sqlite3_last_insert_rowid(db())); // last until the set is reopened
    }

    void remove() {
        requireWritable();
        dropPending();
        const qint64 key = current();
        copy.reset();
        Statement statement(db(), "DELETE FROM " + table->quoted + " WHERE rowid = ?1", path());
        sqlite3_bind_int64(statement.get(), 1, key);
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE)
            fail(rc);
        if (sqlite3_changes(db()) == 0)
            noCurrentRecord();
        writeGeneration.fetch_add(1, std::memory_order_acq_rel);
        keys.erase(keys.begin() + std::ptrdiff_t(position));
        where = Where::Gap;
    }

    int count() {
        if (kind != Kind::Table)
            return int(keys.size());
        prepareLargeReads(db());
        Statement statement(db(), "SELECT count(*) FROM " + table->quoted, path());
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW)
            fail(rc);
        return sqlite3_column_int(statement.get(), 0);
    }
};

Recordset Database::openTable(const QString& name) {
    auto impl = std::make_unique<Recordset::Impl>();
    impl->database = shared_from_this();
    impl->table = loadTable(db_, path_, *schema_, name);
    impl->kind = Recordset::Impl::Kind::Table;
    for (std::size_t c = 0; c < impl->table->columns.size(); ++c)
        impl->fields.push_back(int(c));
    impl->dropPending();
    Recordset set;
    set.d = std::move(impl);
    return set;
}

Recordset Database::openDynaset(const QString& select, const QVariantList& values) {
    return openSelect(select, values, false);
}

Recordset Database::openSnapshot(const QString& select, const QVariantList& values) {
    return openSelect(select, values, true);
}

Recordset Database::openSelect(const QString& select, const QVariantList& values, bool readOnly) {
    const SelectText parsed = parseSelect(select);
    auto impl = std::make_unique<Recordset::Impl>();
    impl->database = shared_from_this();
    impl->table = loadTable(db_, path_, *schema_, parsed.table);
    impl->kind = readOnly ? Recordset::Impl::Kind::Snapshot : Recordset::Impl::Kind::Dynaset;
    const Table& table = *impl->table;

    if (parsed.allFields) {
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            impl->fields.push_back(int(c));
    } else {
        for (const QString& field : parsed.fields)
            impl->fields.push_back(columnOf(table, field, select));
    }

    QByteArray condition;
    QVariantList bound;
    const int marks = parsed.conditionBound ? 1 : 0;
    if (values.size() != marks)
        throw EngineError(EngineError::BadQuery,
                          QStringLiteral("Requête incorrecte : %1 valeur(s) attendue(s), %2 "
                                         "donnée(s) pour « %3 ».")
                              .arg(marks)
                              .arg(values.size())
                              .arg(select.simplified()));
    if (parsed.condition != SelectText::Condition::None) {
        const Column& field =
            table.columns[std::size_t(columnOf(table, parsed.conditionField, select))];
        bound << (parsed.conditionBound ? values.first() : QVariant(parsed.conditionNumber));
        if (parsed.condition == SelectText::Condition::Equal) {
            condition = " WHERE " + field.quoted + " = ?1";
            if (field.text)
                condition += QByteArray(" COLLATE ") + FrenchCollation;
        } else {
            condition = " WHERE " + engine::LikeFunction + "(" + field.quoted + ", ?1)";
        }
    }

    std::vector<SortKey> order;
    for (const SelectText::Order& item : parsed.order)
        order.push_back({columnOf(table, item.field, select), item.descending});

    prepareLargeReads(db_);
    // The scan and the data version in one read transaction, so that the copy of the fields is
    // known to match that version.
    const bool copying = impl->fields.size() <= RowCopy::MaxFields && sqlite3_get_autocommit(db_) &&
                         sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    impl->copyGeneration = writeGeneration.load(std::memory_order_acquire);
    try {
        ScanResult scanned =
            scanSet(db_, path_, table, condition, bound, order, copying ? &impl->fields : nullptr);
        impl->keys = std::move(scanned.keys);
        if (copying) {
            impl->copyDataVersion = impl->dataVersion();
            impl->copy = std::move(scanned.rows);
            impl->copyChecked = std::chrono::steady_clock::now();
        }
    } catch (...) {
        if (copying)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (copying)
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    impl->keysLoaded = true;
    impl->placeAtStart();
    impl->dropPending();
    Recordset set;
    set.d = std::move(impl);
    return set;
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

bool Recordset::isOpen() const {
    return d != nullptr;
}

void Recordset::close() {
    d.reset();
}

bool Recordset::bof() const {
    return opened(d).bof();
}

bool Recordset::eof() const {
    return opened(d).eof();
}

int Recordset::recordCount() const {
    return opened(d).count();
}

void Recordset::moveFirst() {
    opened(d).moveFirst();
}

void Recordset::moveLast() {
    opened(d).moveLast();
}

void Recordset::moveNext() {
    opened(d).moveNext();
}

void Recordset::movePrevious() {
    opened(d).movePrevious();
}

bool Recordset::findFirst(const QString& field, const QVariant& value) {
    return opened(d).findFirst(field, value);
}

QVariant Recordset::field(int position) const {
    return opened(d).field(position);
}

QByteArrayView Recordset::fieldUtf8(int position) const {
    return opened(d).text(position);
}

QVariant Recordset::field(const QString& name) const {
    Impl& impl = opened(d);
    return impl.field(impl.fieldIndex(name));
}

int Recordset::fieldCount() const {
    return int(opened(d).fields.size());
}

void Recordset::addNew() {
    opened(d).addNew();
}

void Recordset::edit() {
    opened(d).edit();
}

void Recordset::setField(const QString& name, const QVariant& value) {
    opened(d).setField(name, value);
}

void Recordset::update() {
    opened(d).update();
}

void Recordset::cancelUpdate() {
    opened(d).dropPending();
}

void Recordset::remove() {
    opened(d).remove();
}

qint64 Recordset::currentKey() const {
    return opened(d).current();
}

} // namespace storage
