#pragma once

#include "common/Records.h"
#include "storage/Database.h"

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calling {

// What a command on the directory came to: nothing when it succeeded, else the engine's error
// (its number and its French text).
using DirectoryError = std::optional<storage::EngineError>;

// The directory of correspondents as its window works on it: the file's handle, the ordered set
// of its records (in name order, French collation), the record that is current and the lines of
// the name list. No widget: the window shows this state and decides how to show the errors.
//
// A line is one correspondent's name and leads to that correspondent's own record, by its key,
// whatever other records share its name. The lines follow the set as the file was read: a
// correspondent added becomes the last line (and the last record of the set) until the next
// reload; a deleted one keeps its line, which then leads nowhere, until the next reload.
class Directory {
public:
    explicit Directory(QString path);
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    Directory(Directory&&) noexcept;
    Directory& operator=(Directory&&) noexcept;

    // Opens the file again, replacing the handle held, and reads it in name order: one line per
    // correspondent, the first one current. When the file cannot be read the directory stays
    // closed and empty, and each later command returns that same error until a reload succeeds.
    [[nodiscard]] DirectoryError reload();
    // Releases the handle and the ordered set.
    void close();
    bool isOpen() const;

    // The correspondents in the ordered set: one more after an addition, one less after a
    // deletion; 0 when closed.
    int count() const;

    int lineCount() const { return int(lines_.size()); }
    QString lineText(int line) const { return record(line).Noms; }

    // The current record, or nothing when the set stands on none (an empty directory, just after
    // a deletion). A field without a value is a null QString.
    std::optional<common::Agenda> current() const;
    // The line of the current record; -1 when there is none.
    int currentLine() const;
    // The set holds no record to stand on and was moved onto none since it was read.
    bool standsNowhere() const;

    // Moves among the records in name order. A move past either end stays on that end's
    // record; any move fails (NoCurrentRecord) when the set is empty.
    [[nodiscard]] DirectoryError first();
    [[nodiscard]] DirectoryError last();
    [[nodiscard]] DirectoryError next();
    [[nodiscard]] DirectoryError previous();

    // Makes the line's own record current. Fails (NoCurrentRecord) for the line of a deleted
    // correspondent, leaving the current record as it was.
    [[nodiscard]] DirectoryError selectLine(int line);

    // Stores a new correspondent. It becomes the last record of the set, current, and its name
    // the last line. A refused record (a number already there, an empty or too long field)
    // changes nothing.
    [[nodiscard]] DirectoryError add(const common::Agenda& record);
    // Stores the current record's new name and number; its own line takes the new name. A
    // refused change leaves the record as it was.
    [[nodiscard]] DirectoryError modify(const common::Agenda& record);
    // Deletes the current record. No record is current until the next move; its line stays.
    [[nodiscard]] DirectoryError remove();

private:
    // A line read from the file has its key and texts in the set's opening read, at its own
    // place, kept by the set's engine without a copy, until its record is changed here; a line
    // added here has its own: a directory of 100,000 lines then costs no string of its own per
    // line, and a line's text is made only when it is shown.
    struct Line {
        std::int32_t own = -1; // its record in own_, once it has texts of its own
    };
    struct OwnRecord {
        qint64 key = 0; // the record's key in the file
        common::Agenda record;
    };
    // The line's name (its text, the record's name while it exists) and number.
    common::Agenda record(int line) const;
    // The key in the file of the line's record.
    qint64 lineKey(int line) const;
    enum class Where { Nowhere, On, Gap };

    DirectoryError closedError() const;
    // Makes the record at that place of the set current, kept within the set's ends.
    DirectoryError moveTo(int position);
    // Moves the engine's ordered set onto the current record, for a change or a deletion.
    void placeSet();
    // Runs a change or the deletion of the current record through the engine's set, placed on
    // it first; an error abandons what the change began.
    DirectoryError changeCurrent(const std::function<void()>& change);
    void setFields(const common::Agenda& record);

    QString path_;
    std::shared_ptr<storage::Database> database_;
    storage::Recordset set_;
    DirectoryError openError_;

    std::vector<Line> lines_; // the list's lines, in the order they were added
    std::shared_ptr<const storage::OpeningRead> read_;
    std::vector<OwnRecord> own_;      // the records changed or added since the reload
    std::vector<int> order_;          // the set: the line of each record, in the set's order
    std::vector<int> positionOfLine_; // a line's place in order_; -1 once its record is deleted
    Where where_ = Where::Nowhere;
    int position_ = 0;     // the current record's place in order_, or the gap a deletion left
    int setPosition_ = -1; // where the engine's set stands, -1 when not known
};

// The name list's model: one row per line of the directory, its name as the text.
class DirectoryLines : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DirectoryLines(const Directory& directory, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Around a reload of the directory: the views drop every line, then take the new ones.
    void beginReload();
    void endReload();
    // Lines were appended to the directory.
    void linesAppended();
    // A line took another name.
    void lineRenamed(int line);

private:
    const Directory& directory_;
    int rows_ = 0;
};

} // namespace calling
