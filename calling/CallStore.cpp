// Storing stopped calls in the call log and the call-report file, and the repair that makes the
// two agree again (declared in CallStore.h).
//
// Every call this program stores has one number: the Idx of its record, which its block carries.
// A writer of the pair holds the call log's write lock, then the file's own lock, while it looks
// at both and writes: a stop, the repair at a start, the same in a second instance. A stop that
// cannot have the call log's lock still writes the call's block, under the file's lock, with a
// number that neither the call log nor the file has given; the next writer that holds both locks
// stores the record of every such block before anything else, under the block's number. A record
// whose block cannot be written is noted in the call log (storage::OwedBlocksTable) in the same
// transaction, so that the next start finds it without reading the whole file.

#include "calling/CallStore.h"

#include "common/CommFields.h"
#include "platform/LockedFile.h"
#include "storage/Database.h"
#include "storage/Paths.h"
#include "storage/Schemas.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace calling {

namespace {

// As long as the call log waits for its own lock.
constexpr int FileLockWaitMs = 10000;
// A block whose number lies further than this past the call log's last one was not numbered by
// this program: its record is not stored.
constexpr qint64 MaxNumbersPassedOver = 1000;

const QByteArray BlockStart = QByteArrayLiteral(" CALVORA - ");
constexpr int RuleLength = 47;
// A block has eleven lines: ten end before its rule.
constexpr int EndedLinesBeforeRule = 10;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Where the next line starts after the line end at `end` (CR LF, LF or CR); the text's size when
// `end` is there.
qsizetype afterLineEnd(QByteArrayView text, qsizetype end) {
    if (end >= text.size())
        return text.size();
    return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

bool isRuleLine(QByteArrayView line) {
    return line.size() >= RuleLength &&
           std::all_of(line.begin(), line.begin() + RuleLength, [](char c) { return c == '*'; });
}

// Where c is next, from at on; size when nowhere.
qsizetype nextByte(const char* data, qsizetype at, qsizetype size, char c) {
    const void* found = std::memchr(data + at, c, std::size_t(size - at));
    return found ? static_cast<const char*>(found) - data : size;
}

// Whether what follows the last closing rule is what a stop cut off leaves: the start of a
// numbered block, whose first line begins with the banner up to the number, or is a part of it
// with nothing after. Anything else there (a line the user added) was not written by a stop.
bool isBlockCutShort(QByteArrayView tail) {
    static const QByteArray start = numberedBannerStart();
    return !tail.isEmpty() && (tail.startsWith(start) || QByteArrayView(start).startsWith(tail));
}

struct NumberedBlock {
    qint64 number;
    qsizetype start; // where its first line starts
};

// What the stop and the repair need to know of the file's text. Lines may end in CR LF, LF or
// CR: the file may have been edited on another system.
struct ReportScan {
    // Where the text ends without a block cut short at its end: its first line's start (or a
    // part of it) after the last closing rule, with fewer lines than a whole block.
    qsizetype wholeEnd = 0;
    std::vector<NumberedBlock> numbered; // before wholeEnd, in the file's order
    qint64 highest = 0;                  // the highest number a block carries; 0 when none
};

ReportScan scanReport(QByteArrayView text) {
    ReportScan scan;
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype afterRule = 0; // where the line after the last closing rule starts
    int endedLinesAfterRule = 0;
    // The next CR and the next LF, each looked for again only once passed, so that a file with
    // one kind of line end is read once.
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    for (qsizetype start = 0; start < size;) {
        if (nextCr < start)
            nextCr = nextByte(data, start, size, '\r');
        if (nextLf < start)
            nextLf = nextByte(data, start, size, '\n');
        const qsizetype end = std::min(nextCr, nextLf);
        const qsizetype next = afterLineEnd(text, end);
        const QByteArrayView line(data + start, end - start);
        if (isRuleLine(line)) {
            afterRule = next;
            endedLinesAfterRule = 0;
        } else {
            if (line.startsWith(BlockStart)) {
                if (const qint64 number = bannerNumber(line))
                    scan.numbered.push_back({number, start});
            }
            if (end < size)
                ++endedLinesAfterRule;
        }
        start = next;
    }
    const bool cutShort =
        endedLinesAfterRule <= EndedLinesBeforeRule && isBlockCutShort(text.sliced(afterRule));
    scan.wholeEnd = cutShort ? afterRule : size;
    std::erase_if(scan.numbered,
                  [&scan](const NumberedBlock& block) { return block.start >= scan.wholeEnd; });
    for (const NumberedBlock& block : scan.numbered)
        scan.highest = std::max(scan.highest, block.number);
    return scan;
}

// The eleven lines of the block that starts at start, each in its own encoding; fewer at the end
// of the text.
QStringList blockLines(QByteArrayView text, qsizetype start) {
    QStringList lines;
    while (lines.size() < 11 && start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        lines << decodeReportText(text.sliced(start, end - start).toByteArray());
        start = afterLineEnd(text, end);
    }
    return lines;
}

// How far back from its end a writer reads the call-report file. Blocks are appended in the
// order of their numbers, so what a writer must see lies after the last whole block of a number
// it already knows: a stop and a start cost the same whatever the years of calls before them.
struct ReadBack {
    enum Kind {
        Whole,           // the whole file
        ToNumberedBlock, // back to a whole block of any number
        ToBlockUpTo,     // back to a whole block numbered `upTo` or less
    };
    Kind kind = Whole;
    qint64 upTo = 0;

    static ReadBack whole() { return {Whole, 0}; }
    static ReadBack toNumberedBlock() { return {ToNumberedBlock, 0}; }
    static ReadBack toBlockUpTo(qint64 number) { return {ToBlockUpTo, number}; }
};

// The call-report file, opened and locked against every other writer of it (a stop or a repair
// of this program or of a second instance) for as long as this lives, read back from its end as
// far as a writer must see it.
class LockedReport {
public:
    using Access = platform::LockedFile::Access;

    // Opens the file, waits for its lock (bounded), reads it back from its end as far as asked
    // and takes off a block cut short at its end, which nobody is still writing (a look only
    // sees it). False with the system's reason on failure.
    bool open(const QString& path, Access access, QString& error, ReadBack readBack) {
        if (!file_.open(path, access, FileLockWaitMs, error))
            return false;
        const qint64 size = file_.size();
        for (qint64 length = readBack.kind == ReadBack::Whole ? size : TailStep;; length *= 2) {
            base_ = std::max<qint64>(0, size - length);
            if (!file_.readFrom(base_, bytes_, error))
                return false;
            if (base_ > 0 && !startOnALine())
                continue; // no line starts in what was read
            scan_ = scanReport(bytes_);
            if (base_ == 0 || holdsWholeBlock(readBack))
                break;
        }
        if (scan_.wholeEnd < bytes_.size()) {
            fragmentCut_ = true;
            if (access == Access::Look)
                return true;
            if (!file_.cutBack(base_ + scan_.wholeEnd, error))
                return false;
            bytes_.truncate(scan_.wholeEnd);
        }
        return true;
    }

    QByteArrayView text() const { return bytes_; }
    const ReportScan& scan() const { return scan_; }
    // A block cut short was at the end of the file: taken off, or only seen by a look.
    bool fragmentCut() const { return fragmentCut_; }

    // Appends blocks on a line of their own and makes them durable, whole or not at all.
    bool append(const QByteArray& blocks, QString& error) {
        // The last line of an edited file may lack its line end, or its LF. A CR then an LF is
        // one line end whatever the file's own.
        QByteArray bytes;
        if (!bytes_.isEmpty() && bytes_.back() == '\r')
            bytes = "\n";
        else if (!bytes_.isEmpty() && bytes_.back() != '\n')
            bytes = "\r\n";
        bytes += blocks;
        if (!file_.appendWhole(bytes, error))
            return false;
        bytes_ += bytes;
        return true;
    }

private:
    // The first length read back from the end of the file; doubled while it is not enough.
    static constexpr qint64 TailStep = 64 * 1024;

    // Drops what precedes the first line that starts in bytes_ (read from base_ > 0): that line
    // began before. False when no line starts in it.
    bool startOnALine() {
        const auto end = std::find_if(bytes_.cbegin(), bytes_.cend(), isLineEnd);
        if (end == bytes_.cend())
            return false;
        const qsizetype start = afterLineEnd(bytes_, end - bytes_.cbegin());
        base_ += start;
        bytes_.remove(0, start);
        return true;
    }

    // Whether what was read reaches back as far as asked.
    bool holdsWholeBlock(ReadBack readBack) const {
        return readBack.kind != ReadBack::Whole &&
               std::any_of(scan_.numbered.begin(), scan_.numbered.end(),
                           [readBack](const NumberedBlock& block) {
                               return readBack.kind == ReadBack::ToNumberedBlock ||
                                      block.number <= readBack.upTo;
                           });
    }

    platform::LockedFile file_;
    qint64 base_ = 0; // where bytes_ starts in the file
    QByteArray bytes_;
    ReportScan scan_;
    bool fragmentCut_ = false;
};

QString shownError(const storage::EngineError& failure) {
    return QStringLiteral("Erreur %1 : %2").arg(failure.number()).arg(failure.message());
}

// Adds the call as a new record of the set; the engine numbers it.
void addCall(storage::Recordset& comm, const common::Comm& call) {
    comm.addNew();
    // The call log refuses an empty text: a field with nothing to say (no name after a start
    // without one) is left without a value rather than losing the whole record.
    using common::CommField;
    for (CommField field : {CommField::Noms, CommField::Num, CommField::Dates, CommField::Heures,
                            CommField::Durees, CommField::Tarifs}) {
        const QString& text = call.*common::CommTexts[field];
        if (!text.isEmpty())
            comm.setField(common::commFieldName(field), text);
    }
    comm.update();
}

// Makes the engine give the next number to nobody: a record added and removed at once.
void passOverNumber(storage::Database& database, storage::Recordset& comm) {
    comm.addNew();
    comm.update();
    storage::Recordset added = database.openDynaset(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(common::commTable(), common::commFieldName(common::CommField::Idx)),
        {database.lastAddedKey()});
    added.remove();
}

// Stores the record of every block whose number the call log never gave (its stop was cut off,
// or could not store it), in the order of their numbers and under them. A block that does not
// read back as a call still has its number passed over, so that no other call takes it.
// Inside the call log's write transaction and the file's lock. Returns how many were stored.
int storeRecordsOfBlocks(storage::Database& database, storage::Recordset& comm,
                         const LockedReport& report) {
    qint64 given = database.highestKeyGiven(common::commTable());
    std::vector<NumberedBlock> waiting;
    for (const NumberedBlock& block : report.scan().numbered) {
        if (block.number > given)
            waiting.push_back(block);
    }
    std::stable_sort(
        waiting.begin(), waiting.end(),
        [](const NumberedBlock& a, const NumberedBlock& b) { return a.number < b.number; });
    int stored = 0;
    for (const NumberedBlock& block : waiting) {
        if (block.number <= given) // a second block with the same number
            continue;
        if (block.number - given > MaxNumbersPassedOver)
            break;
        while (given + 1 < block.number) {
            passOverNumber(database, comm);
            ++given;
        }
        if (const std::optional<common::Comm> call =
                callOfBlock(blockLines(report.text(), block.start), block.number)) {
            addCall(comm, *call);
            ++stored;
        } else {
            passOverNumber(database, comm);
        }
        given = database.lastAddedKey();
        if (given != block.number)
            break;
    }
    return stored;
}

storage::Cursor commCursor(storage::Database& database, const QStringList& fields, qint64 first,
                           qint64 last) {
    storage::CursorRequest request;
    request.fields = fields;
    const QString idx = common::commFieldName(common::CommField::Idx);
    request.range = storage::CursorRequest::Range{idx, first, last};
    request.order = QStringList{idx};
    return database.openCursor(common::commTable(), request);
}

common::Comm callAt(const storage::Cursor& cursor) {
    const auto text = [&cursor](int field) {
        const QVariant value = cursor.value(field);
        return value.isNull() ? QString() : value.toString();
    };
    common::Comm call;
    call.Idx = cursor.value(common::CommField::Idx).toLongLong();
    for (int field = common::CommField::Idx + 1; field < common::CommFieldCount; ++field)
        call.*common::CommTexts[field] = text(field);
    return call;
}

// The records, numbered after `after`, that no block read carries the number of.
std::vector<qint64> recordsWithoutBlockAfter(storage::Database& database, qint64 after,
                                             const std::vector<qint64>& numbers) {
    std::vector<qint64> missing;
    storage::Cursor keys = commCursor(database, {common::commFieldName(common::CommField::Idx)},
                                      after + 1, std::numeric_limits<qint64>::max());
    while (keys.next()) {
        const qint64 idx = keys.value(0).toLongLong();
        if (!std::binary_search(numbers.begin(), numbers.end(), idx))
            missing.push_back(idx);
    }
    return missing;
}

// The call numbered idx; none when the call log no longer holds it (the user deleted it).
std::optional<common::Comm> storedCall(storage::Database& database, qint64 idx) {
    storage::Cursor record = commCursor(database, common::commFieldNames(), idx, idx);
    if (!record.next())
        return std::nullopt;
    return callAt(record);
}

storage::KeyTable owedBlocks(storage::Database& database) {
    return storage::KeyTable(database, QString::fromLatin1(storage::OwedBlocksTable::Name));
}

// Notes that the call numbered idx still lacks its block, with its record, in the same
// transaction. A call log made by an older installation has no note: the next start then looks
// at the whole file.
void noteOwedBlock(storage::Database& database, qint64 idx) {
    storage::KeyTable owed = owedBlocks(database);
    if (owed.exists())
        owed.add(idx);
}

qint64 highestKeyGivenOrNone(storage::Database* database) {
    if (!database)
        return 0;
    try {
        return database->highestKeyGiven(common::commTable());
    } catch (const storage::EngineError&) {
        return 0;
    }
}

} // namespace

bool appendReportBlock(const QString& path, const QStringList& lines, QString* error) {
    QString reason;
    LockedReport report;
    const bool appended = report.open(path, LockedReport::Access::WriteOrCreate, reason,
                                      ReadBack::toNumberedBlock()) &&
                          report.append(reportBlockBytes(lines), reason);
    if (!appended && error)
        *error = reason;
    return appended;
}

CallRecorder::CallRecorder() = default;
CallRecorder::~CallRecorder() = default;

void CallRecorder::forgetCallLog() {
    comm_.reset();
    callLog_.reset();
}

CallRecorder::Outcome CallRecorder::record(const QString& programFolder, const common::Comm& call,
                                           const CallReportEntry& entry) {
    Outcome outcome;
    std::shared_ptr<storage::Database> database;
    std::optional<storage::WriteTransaction> transaction;
    try {
        const QString path = storage::callLogPath(programFolder);
        const std::optional<std::pair<quint64, quint64>> file = platform::fileIdentity(path);
        if (!callLog_ || path != callLogPath_ || file != callLogFile_) {
            database = storage::Database::open(path);
            comm_.reset();
            callLog_ = database;
            comm_ = std::make_unique<storage::Recordset>(database->openTable(common::commTable()));
            callLogPath_ = path;
            callLogFile_ = platform::fileIdentity(path).value_or(std::pair<quint64, quint64>());
        }
        database = callLog_;
        // The call log's lock first, the file's second, as every writer of the pair takes them.
        transaction.emplace(*database);
    } catch (const storage::EngineError& failure) {
        outcome.recordError = shownError(failure);
    }

    LockedReport report;
    const bool reportOpen =
        report.open(storage::reportTextPath(programFolder), LockedReport::Access::WriteOrCreate,
                    outcome.blockError,
                    transaction ? ReadBack::toBlockUpTo(highestKeyGivenOrNone(database.get()))
                                : ReadBack::toNumberedBlock());
    if (transaction) {
        try {
            // Blocks whose record is missing keep their numbers: the engine must not give them
            // to this call.
            if (reportOpen)
                storeRecordsOfBlocks(*database, *comm_, report);
            addCall(*comm_, call);
            outcome.idx = database->lastAddedKey();
        } catch (const storage::EngineError& failure) {
            outcome.recordError = shownError(failure);
            transaction.reset();
            forgetCallLog();
        }
    }
    // The record is committed once its block is on disk, or once it is known that the block
    // cannot be written.
    if (reportOpen) {
        // A call whose record cannot be stored now takes a number that neither the call log nor
        // the file has given yet; the next stop or start stores its record under it.
        const qint64 number =
            outcome.idx > 0
                ? outcome.idx
                : std::max(highestKeyGivenOrNone(database.get()), report.scan().highest) + 1;
        report.append(reportBlockBytes(reportBlockLines(entry, number)), outcome.blockError);
    }
    if (transaction) {
        try {
            // A block that could not be written is noted with its record, so that the next
            // start writes it even once later blocks follow in the file.
            if (outcome.idx > 0 && !outcome.blockError.isEmpty())
                noteOwedBlock(*database, outcome.idx);
            transaction->commit();
        } catch (const storage::EngineError& failure) {
            outcome.recordError = shownError(failure);
            outcome.idx = 0;
            forgetCallLog();
        }
    }
    return outcome;
}

ReportRepair repairCallReport(const QString& programFolder) {
    ReportRepair repair;
    const QString path = storage::reportTextPath(programFolder);
    if (!QFileInfo::exists(path))
        return repair;
    // A first look, without locks and read only, back to a numbered block: a file without one
    // (none yet, or an older installation's) and without a block cut short needs nothing, and
    // never the call log.
    bool numbered = false;
    {
        LockedReport look;
        if (!look.open(path, LockedReport::Access::Look, repair.error, ReadBack::toNumberedBlock()))
            return repair;
        if (look.scan().numbered.empty() && !look.fragmentCut())
            return repair;
        numbered = !look.scan().numbered.empty();
    }

    try {
        std::shared_ptr<storage::Database> database;
        std::optional<storage::WriteTransaction> transaction;
        std::optional<storage::Recordset> comm;
        std::optional<storage::KeyTable> owed;
        bool noted = false;          // the call log notes the blocks it is owed
        std::vector<qint64> owedIdx; // those it notes
        ReadBack readBack = ReadBack::toNumberedBlock();
        if (numbered) {
            // The call log's lock first, the file's second, as every writer of the pair.
            database = storage::Database::open(storage::callLogPath(programFolder));
            comm.emplace(database->openTable(common::commTable()));
            transaction.emplace(*database);
            owed.emplace(owedBlocks(*database));
            noted = owed->exists();
            // Without the note (a call log of an older installation), only the whole file tells
            // which records lack their block. With it, the file's end back to the last block the
            // call log holds, and back to the first block noted (which a start cut off may have
            // written already).
            if (noted)
                owedIdx = owed->keys();
            const qint64 given = database->highestKeyGiven(common::commTable());
            readBack = !noted            ? ReadBack::whole()
                       : owedIdx.empty() ? ReadBack::toBlockUpTo(given)
                                         : ReadBack::toBlockUpTo(std::min(given, owedIdx.front()));
        }
        LockedReport report;
        if (!report.open(path, LockedReport::Access::Write, repair.error, readBack))
            return repair;
        repair.fragmentCut = report.fragmentCut();
        if (!database)
            return repair;
        repair.recordRestored = storeRecordsOfBlocks(*database, *comm, report) > 0;

        std::vector<qint64> numbers;
        for (const NumberedBlock& block : report.scan().numbered)
            numbers.push_back(block.number);
        std::sort(numbers.begin(), numbers.end());
        // The records after the last block the call log holds have theirs after it. Without
        // such a block in what was read (the whole file then), the records after the file's
        // lowest number; those before it were stored before the file began (an older
        // installation, a file removed).
        const qint64 given = database->highestKeyGiven(common::commTable());
        const auto upToGiven = std::upper_bound(numbers.begin(), numbers.end(), given);
        std::vector<qint64> unwritten;
        if (noted && upToGiven != numbers.begin())
            unwritten = recordsWithoutBlockAfter(*database, *(upToGiven - 1), numbers);
        else if (!numbers.empty())
            unwritten = recordsWithoutBlockAfter(*database, numbers.front(), numbers);
        for (const qint64 idx : owedIdx) {
            if (!std::binary_search(numbers.begin(), numbers.end(), idx))
                unwritten.push_back(idx);
        }
        std::sort(unwritten.begin(), unwritten.end());
        unwritten.erase(std::unique(unwritten.begin(), unwritten.end()), unwritten.end());

        QByteArray blocks;
        int calls = 0;
        for (const qint64 idx : unwritten) {
            if (const std::optional<common::Comm> call = storedCall(*database, idx)) {
                blocks += reportBlockBytes(reportBlockLines(reportEntryOf(*call), idx));
                ++calls;
            }
        }
        const bool written = blocks.isEmpty() || report.append(blocks, repair.error);
        if (written)
            repair.blocksAppended = calls;
        // From now on the call log notes every block it is owed, a file's whole look done.
        if (!noted)
            owed->create();
        for (const qint64 idx : owedIdx)
            owed->remove(idx);
        if (!written) {
            for (const qint64 idx : unwritten)
                owed->add(idx);
        }
        transaction->commit();
    } catch (const storage::EngineError& failure) {
        repair.error = shownError(failure);
        repair.recordRestored = false;
    }
    return repair;
}

} // namespace calling
