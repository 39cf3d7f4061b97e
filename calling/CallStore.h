#pragma once

// Storing stopped calls in the call log and the call-report file, and the start-up's repair
// that makes the two agree again. The blocks' format and their reading back are CallReport.h.

#include "calling/CallReport.h"
#include "common/Records.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace storage {
class Database;
class Recordset;
} // namespace storage

namespace calling {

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

} // namespace calling
