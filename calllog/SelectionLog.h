#pragma once

#include "common/Records.h"
#include "storage/Database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace calllog {

class CallLines;

// The line of a call in the selection window's full list: the number, its Idx and the name.
QString selectionLine(const common::Comm& call);

// The seven boxes' texts for a call, Idx first; a field without value gives an empty text.
QStringList boxTexts(const common::Comm& call);

// One of the three searches: the field it matches and the line it lists for each call found.
struct SearchKind {
    QString caption;
    QString promptLine; // the first line of the input box's prompt
    QString field;
    QString (*line)(const common::Comm& call);
    // The same line from the search's opening read (fields Idx to Dates).
    QString (*lineOfRead)(const storage::KeptRecords& read, int position);
};

// By name, by number, by date.
extern const std::array<SearchKind, 3> Searches;

// What a search found.
struct SearchOutcome {
    enum Status { Found, NotFound, Refused } status = NotFound;
    int found = 0;
    QString error; // the engine's text when Refused
};

// What a line's record read gave.
enum class LineRead { Found, Gone, Failed };

// The selection window's hold on the call log: its own handle, the navigation set RsSelection
// (every call by number, Idx and name) and the search set RsComm. Opening, reading, storing and
// deleting tell their failures; the moves, which read nothing from the file, have none to tell.
class SelectionLog {
public:
    // Opens the handle and RsSelection on its first record. Returns "" or a French message
    // naming the file and the engine's error.
    QString open(const QString& programFolder);
    void close();
    bool isOpen() const { return database_ != nullptr; }

    // RsSelection's count; 0 when the log could not be opened.
    int count() const;

    // Fills the lines with every call in the navigation set's order, as the opening read them;
    // returns the count of the calls listed. Once after each opening.
    int fillLines(CallLines& lines);

    // Reads afresh the call whose Idx a line holds.
    LineRead readLine(qint64 idx, common::Comm& call, QString& error);

    // RsSelection's current call, as far as it can be read: nothing when there is none.
    std::optional<common::Comm> current() const;

    // Moves of RsSelection; a move past an end comes back to that end. A move on an empty set
    // or on a log that could not be opened does nothing.
    void first();
    void last();
    void next();
    void previous();

    // Stores the number and name into the current call. Returns the engine's text when it
    // refuses; the stored values then stand.
    std::optional<QString> save(const QString& num, const QString& noms);
    // Deletes the current call. Returns the engine's text when it refuses; the call then stays.
    std::optional<QString> remove();

    // Opens RsComm on the calls whose field matches the pattern ("*" for any run of
    // characters); the pattern is bound, never spliced. Nothing found reopens RsComm on the
    // whole table.
    SearchOutcome search(const SearchKind& kind, const QString& pattern);
    // Lists the calls the last search found, in the engine's order, with the search's lines;
    // returns how many. Once after each search.
    int fillFound(const SearchKind& kind, CallLines& lines);

private:
    QString failure(const storage::EngineError& error) const;

    QString path_;
    std::shared_ptr<storage::Database> database_;
    std::shared_ptr<const storage::KeptRecords> listed_; // the opening's read, until listed
    storage::Recordset RsSelection;
    storage::Recordset RsComm;
    std::shared_ptr<const storage::KeptRecords> found_; // the last search's read, until listed
};

} // namespace calllog
