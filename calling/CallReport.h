#pragma once

#include "common/Records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace storage {
class Database;
class Recordset;
} // namespace storage

namespace calling {

// What one stopped call writes into the call-report file, as the call report panel shows it.
struct CallReportEntry {
    QString telephone;    // the number dialled
    QString destinataire; // the correspondent's name
    QString dateAppel;    // the day of the counter in capitals, "MARDI 03/01/00"
    QString heureAppel;   // the start time, "HH:MM:SS"
    QString duree;        // the elapsed time, "HH:MM:SS"
    QString libelle;      // the band as shown, "Tarif Plein" or "Tarif Réduit"
};

// The text the tariff band shows before any band is known.
inline const QString NoBandLabel = QStringLiteral("Libellé du Tarif");

// The block's values for a stored call: its day in capitals with the day name, its band as
// shown.
CallReportEntry reportEntryOf(const common::Comm& call);
// The call a block holds, numbered idx; nothing when the lines are not a whole block.
std::optional<common::Comm> callOfBlock(const QStringList& lines, qint64 idx);

// The first line of every block, before the call's number.
extern const QString ReportBanner;
// The line that closes every block: 47 asterisks.
extern const QString ReportRule;

// The first line of the block of call record idx: the banner, then the record's number, so
// that the file tells which records have their block. Without a record (idx 0), the banner
// alone.
QString reportBanner(qint64 idx);
// The record number a first line carries; 0 when it carries none.
qint64 bannerNumber(QByteArrayView line);
// The first line of a numbered block up to its number, in UTF-8 as the file holds it.
QByteArray numberedBannerStart();

// The eleven lines of one call's block, without line ends. A control character in a value is
// written as a blank, so that a block is always eleven lines.
QStringList reportBlockLines(const CallReportEntry& entry, qint64 idx = 0);

// The bytes appended for a block: each line in UTF-8 followed by CR LF.
QByteArray reportBlockBytes(const QStringList& lines);

// Appends a block to the call-report file (created when missing), on a line of its own, and
// makes it durable before returning. The block goes in whole or not at all: on failure the file
// is cut back to its length before the append, and the function returns false and, when asked,
// the system's reason. It waits (at most 10 s) for a stop or a repair that holds the file.
bool appendReportBlock(const QString& path, const QStringList& lines, QString* error = nullptr);

// Stores stopped calls: each one's record in the call log and its block, numbered with the
// record's Idx, in the call-report file. It holds the call log's write lock and the file's own
// lock while it looks at both and writes, as the repair does, so that two programs never store
// one call twice. The record is committed only once its block is on disk, so that a crash at any
// moment leaves either both, or neither, or a whole block whose record the next stop or start
// stores. Nothing is shown: the caller tells the user what failed.
class CallRecorder {
public:
    CallRecorder();
    ~CallRecorder();

    struct Outcome {
        qint64 idx = 0;      // the record's Idx; 0 when it was not stored
        QString recordError; // the engine's error as shown to the user; "" when stored
        QString blockError;  // the system's reason; "" when the block was appended
    };
    // Stores what it can of the two. When the record cannot be stored (the call log locked by
    // another program beyond the engine's wait, a full disk, no call log), the block still
    // carries a number of its own, and the next stop or start stores the record under it; when
    // the block cannot be written, the record is stored, noted as owed its block, and the next
    // start writes the block.
    Outcome record(const QString& programFolder, const common::Comm& call,
                   const CallReportEntry& entry);

private:
    // The call log handle and record set of the last call stored, used again for the next call
    // while the path still names the file they were opened on (a new handle costs a sync of the
    // folder at its first write). A call log moved aside or replaced gets a new handle, opened
    // before the old one is released: closing the file's last handle would checkpoint its
    // journal.
    // After a failed write the next call starts from a new handle.
    void forgetCallLog();

    std::shared_ptr<storage::Database> callLog_;
    std::unique_ptr<storage::Recordset> comm_;
    QString callLogPath_;
    std::pair<quint64, quint64> callLogFile_{}; // the file's device and inode
};

// What repairCallReport did.
struct ReportRepair {
    bool fragmentCut = false;    // a block cut short at the end of the file was taken off
    bool recordRestored = false; // blocks whose record was never committed got it
    int blocksAppended = 0;      // blocks written for records that had none
    QString error;               // why the pair could not be checked or mended; "" when done
};

// Makes the call log and the call-report file of a program folder agree again after a crash
// or a failed write, under the same locks as a stop. A block whose number the call log never
// gave gets its record, under that number; a record whose number no block carries gets its block
// appended: one after the last block the call log holds, or one the call log notes as owed (its
// block could not be written, and later blocks may follow); a block cut short at the end of the
// file (fewer lines than a block after the last closing rule, whatever the line ends) is taken
// off. The file is read back from its end only, as far as these need, so that a start costs the
// same after years of calls; a call log made by an older installation, which has no note of the
// blocks it is owed, has the whole file looked at once, and the note from then on. A file that
// holds no numbered block (none yet, or written by an older installation) keeps its blocks, and
// the records stored before the file's lowest number are left as they are.
ReportRepair repairCallReport(const QString& programFolder);

// The items of a call-report file, read by the file's reading rule: an item ends at a comma or
// at the end of a line, blanks at its start are dropped, an empty line gives one empty item.
// Quotation marks and blanks at the end of an item are kept as they stand. Line ends may be
// CR LF, LF or CR. The text is UTF-8, or Windows-1252 for each line that is not valid UTF-8
// (lines written by an older installation, before or among the blocks appended since).
//
// The file's bytes are kept with where every sixteenth line starts: an item becomes text only
// when it is asked for, so that a file of a million lines takes little more than its own size.
class ReportItems {
public:
    ReportItems() = default;
    explicit ReportItems(QByteArray bytes);

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Item i, 0 <= i < size(): found from the nearest mark, a few lines before it.
    QString at(qsizetype i) const;
    // "" beyond the last item.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    // Each item in order, until take returns false.
    void forEach(const std::function<bool(const QString&)>& take) const;
    QStringList toList() const;

private:
    // Where every LinesPerMark-th line starts, and the number of its first item.
    static constexpr int LinesPerMark = 16;
    struct Mark {
        qsizetype lineStart;
        qsizetype firstItem;
    };
    QByteArray bytes_;
    qsizetype count_ = 0;
    std::vector<Mark> marks_;
};

// The items of a text, by the reading rule above.
QStringList reportItems(const QString& text);

// The file's bytes as text: UTF-8, or Windows-1252 for each line that is not valid UTF-8.
QString decodeReportText(const QByteArray& bytes);

// The call-report file read back into its items.
struct ReportFileItems {
    enum Status {
        Read,       // items holds the whole file
        Missing,    // no such file
        Unreadable, // it exists but could not be read (a folder, no permission, too large...)
    };
    Status status = Missing;
    ReportItems items;
    QString error; // the system's reason when Unreadable
};
ReportFileItems readReportFile(const QString& path);

} // namespace calling
