// The kept reads of the call log, in the orders the listings and the selection use and through a
// search's LIKE, over a call log whose texts come from the input. It stops when a read's order or
// any of its values differs from the plain answer: the records read through SQLite itself, sorted
// one pair at a time by the French comparison (std::stable_sort, the keys' order for ties), or
// matched by a pattern over their folded texts.

#include "common/CommFields.h"
#include "storage/Database.h"
#include "storage/FrenchText.h"
#include "storage/KeptRecords.h"
#include "storage/Schemas.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using common::CommField;

constexpr int TextFieldCount = 5; // Num, Noms, Dates, Heures, Durees: the fields filled
constexpr int MaxRecords = 200;

// One record as SQLite gives it.
struct Row {
    qint64 idx = 0;
    std::optional<QString> text[common::CommFieldCount]; // by CommField; none for NULL
};

// The input, byte by byte; zeros once it is spent.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool spent() const { return at >= size; }
    unsigned next() { return at < size ? data[at++] : 0; }
};

// Words that make long texts, equal letters in several spellings, letters outside Latin-1.
const char* const Words[] = {"Martin",   "MARTIN", "Émile", "émile", "EMILE",  "œuf",
                             "Œ",        "ß",      "þorn",  "€",     "d'Arcy", "0102030405",
                             "12/05/98", "😀",      "ﬁ",     "İ",     "Ça",     "ça va"};

// One character or word from one byte: ASCII (no NUL), Latin-1 letters, Latin Extended-A,
// combining accents, or a word.
QString piece(unsigned byte) {
    if (byte == 0)
        return QStringLiteral("a");
    if (byte < 0x80)
        return QString(QChar(byte));
    if (byte < 0xC0)
        return QString(QChar(0xC0 + (byte - 0x80)));
    if (byte < 0xE0)
        return QString(QChar(0x100 + (byte - 0xC0) * 4));
    if (byte < 0xEC)
        return QString(QChar(0x300 + (byte - 0xE0)));
    return QString::fromUtf8(Words[(byte - 0xEC) % std::size(Words)]);
}

// A text of the input, cut to size characters as the schema counts them; none when empty.
std::optional<QString> textOf(Input& in, int pieces, int size) {
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += piece(in.next());
    const QList<uint> points = text.toUcs4();
    if (points.size() > size)
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), size);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A field's value: no value, the value of an earlier record (as it is or in another case), or a
// new text.
std::optional<QString> valueOf(Input& in, const std::vector<Row>& rows, int field) {
    const int size = storage::CallLogTable::Fields[field].size;
    const unsigned kind = in.next();
    if (kind % 8 == 0)
        return std::nullopt;
    if (kind % 8 <= 2 && !rows.empty()) {
        std::optional<QString> earlier = rows[in.next() % rows.size()].text[field];
        if (earlier && kind % 8 == 2)
            earlier = (kind & 8) ? earlier->toUpper() : earlier->toLower();
        if (earlier && earlier->toUcs4().size() > size)
            return std::nullopt;
        return earlier;
    }
    return textOf(in, int(in.next() % 40), size);
}

struct CallLog {
    CallLog()
        : dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/calvora-XXXXXX")
                                                        : QDir::tempPath() + "/calvora-XXXXXX") {
        path = dir.filePath(QStringLiteral("Calvora.mdb"));
        storage::createCallLog(path);
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            std::abort();
    }
    void exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
    // Writes the rows in one transaction, each given its key by the engine; the rows the
    // schema refuses are left out.
    std::vector<Row> write(std::vector<Row> rows) const {
        exec("BEGIN; DELETE FROM Comm; DELETE FROM sqlite_sequence");
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO Comm (Num, Noms, Dates, Heures, Durees) "
                               "VALUES (?, ?, ?, ?, ?)",
                               -1, &insert, nullptr) != SQLITE_OK)
            std::abort();
        std::vector<Row> written;
        for (Row& row : rows) {
            for (int f = 0; f < TextFieldCount; ++f) {
                const std::optional<QString>& text = row.text[CommField::Num + f];
                if (text) {
                    const QByteArray utf8 = text->toUtf8();
                    sqlite3_bind_text(insert, f + 1, utf8.constData(), int(utf8.size()),
                                      SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(insert, f + 1);
                }
            }
            if (sqlite3_step(insert) == SQLITE_DONE) {
                row.idx = sqlite3_last_insert_rowid(db);
                written.push_back(row);
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
        return written;
    }
    QTemporaryDir dir;
    QString path;
    sqlite3* db = nullptr;
};

// A read's SELECT: its fields, its sort fields, and the text.
struct Read {
    std::vector<int> fields;
    std::vector<int> order;
    QString select;
};

Read readOf(std::vector<int> fields, std::vector<int> order) {
    QStringList names;
    for (int field : fields)
        names << common::commFieldName(CommField(field));
    QStringList sorts;
    for (int field : order)
        sorts << common::commFieldName(CommField(field)) + QStringLiteral(" ASC");
    QString select =
        QStringLiteral("SELECT %1 FROM %2").arg(names.join(u", "), common::commTable());
    if (!order.empty())
        select += QStringLiteral(" ORDER BY ") + sorts.join(u", ");
    return {std::move(fields), std::move(order), select};
}

// The reads of the five listings' loads (Idx and the fields each line shows, in the listing's
// order), of the selection's list, and one that keeps every field by its value's id.
const std::vector<Read>& reads() {
    using F = CommField;
    static const std::vector<Read> all{
        readOf({F::Idx, F::Num, F::Noms}, {F::Idx, F::Num, F::Noms}),
        readOf({F::Idx, F::Num, F::Noms}, {F::Num, F::Noms, F::Idx}),
        readOf({F::Idx, F::Num, F::Noms}, {F::Noms, F::Num, F::Idx}),
        readOf({F::Idx, F::Num, F::Noms, F::Dates}, {F::Dates, F::Num, F::Noms, F::Heures}),
        readOf({F::Idx, F::Num, F::Noms, F::Heures, F::Durees},
               {F::Heures, F::Num, F::Noms, F::Idx}),
        readOf({F::Idx, F::Num, F::Noms}, {F::Num, F::Idx, F::Noms}),
        readOf({F::Idx, F::Num, F::Noms, F::Dates, F::Heures},
               {F::Heures, F::Dates, F::Noms, F::Num}),
    };
    return all;
}

// Negative, zero or positive as a's field sorts before, with or after b's: no value first.
int compareField(const Row& a, const Row& b, int field) {
    if (field == CommField::Idx)
        return a.idx < b.idx ? -1 : (a.idx > b.idx ? 1 : 0);
    const std::optional<QString>& x = a.text[field];
    const std::optional<QString>& y = b.text[field];
    if (!x || !y)
        return int(bool(x)) - int(bool(y));
    return storage::french::compare(*x, *y);
}

// Whether the kept records are the rows, in that order, each field as stored.
void check(const storage::KeptRecords& kept, const std::vector<const Row*>& rows,
           const std::vector<int>& fields) {
    if (kept.count() != int(rows.size()))
        std::abort();
    for (int i = 0; i < kept.count(); ++i) {
        const Row& row = *rows[std::size_t(i)];
        if (kept.key(i) != row.idx)
            std::abort();
        for (int k = 0; k < int(fields.size()); ++k) {
            const QVariant value = kept.field(i, k);
            if (fields[std::size_t(k)] == CommField::Idx) {
                if (value != QVariant(qlonglong(row.idx)) || !kept.fieldUtf8(i, k).isNull())
                    std::abort();
                continue;
            }
            const std::optional<QString>& text = row.text[fields[std::size_t(k)]];
            const QByteArrayView utf8 = kept.fieldUtf8(i, k);
            if (!text) {
                if (!value.isNull() || !utf8.isNull())
                    std::abort();
            } else if (value != QVariant(*text) || utf8 != text->toUtf8()) {
                std::abort();
            }
        }
    }
}

// Whether the folded text matches the folded pattern: "*" any run, "?" one character.
bool naiveLike(const QList<uint>& pattern, const QList<uint>& text) {
    // matched[t]: whether the pattern's first p characters match the text's first t.
    std::vector<char> matched(std::size_t(text.size()) + 1, 0);
    matched[0] = 1;
    for (const uint ch : pattern) {
        std::vector<char> next(matched.size(), 0);
        for (std::size_t t = 0; t < matched.size(); ++t) {
            if (ch == '*')
                next[t] = matched[t] || (t > 0 && next[t - 1]);
            else if (t > 0)
                next[t] = matched[t - 1] && (ch == '?' || ch == text[qsizetype(t - 1)]);
        }
        matched.swap(next);
    }
    return matched.back();
}

QList<uint> folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toCaseFolded().toUcs4();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CallLog log;
    Input in{data, size};
    // First a search: its field and pattern, then the records.
    const int likeField = CommField::Num + int(in.next() % 4);
    const QString pattern = textOf(in, int(in.next() % 12), 64).value_or(QString());
    std::vector<Row> rows;
    while (!in.spent() && int(rows.size()) < MaxRecords) {
        Row row;
        for (int f = 0; f < TextFieldCount; ++f)
            row.text[CommField::Num + f] = valueOf(in, rows, CommField::Num + f);
        rows.push_back(std::move(row));
    }
    rows = log.write(std::move(rows)); // in the keys' order

    auto database = storage::Database::open(log.path);
    for (const Read& read : reads()) {
        std::vector<const Row*> sorted;
        for (const Row& row : rows)
            sorted.push_back(&row);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Row* a, const Row* b) {
            for (int field : read.order)
                if (const int c = compareField(*a, *b, field))
                    return c < 0;
            return false;
        });
        check(*database->readKept(read.select), sorted, read.fields);
    }

    const Read search = readOf(
        {CommField::Idx, CommField::Num, CommField::Noms, CommField::Dates, CommField::Heures}, {});
    const QList<uint> foldedPattern = folded(pattern);
    std::vector<const Row*> found;
    for (const Row& row : rows)
        if (row.text[likeField] && naiveLike(foldedPattern, folded(*row.text[likeField])))
            found.push_back(&row);
    check(*database->readKept(search.select + QStringLiteral(" WHERE %1 LIKE ?")
                                                  .arg(common::commFieldName(CommField(likeField))),
                              {pattern}),
          found, search.fields);
    return 0;
}
