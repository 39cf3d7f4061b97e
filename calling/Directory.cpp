/*
 * Keeps the directory's name-ordered view in memory over a single engine recordset. reload reads
 * the set once and builds lines_ (one per record read), order_ (the line of each record in set
 * order) and positionOfLine_ (its inverse). Moves change only position_ and where_. The engine set
 * is placed on the current record only when a change needs it, by placeSet, which walks from its
 * known place or from the nearer end and then checks the key. add, modify and remove write through
 * the set and then patch these vectors, and DirectoryLines turns the lines into list rows.
 */
#include "calling/Directory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace calling {

namespace {

// One set, read once: its names fill the list and its keys lead the lines to their records.
const QString OrderedSelect = QStringLiteral("SELECT Num, Noms FROM Agenda ORDER BY Noms ASC");

// Returned for a move on an empty set, for the line of a deleted record, and when the placed set
// stands on the wrong key.
storage::EngineError noCurrentRecord() {
    return storage::EngineError(storage::EngineError::NoCurrentRecord,
                                QStringLiteral("Aucun enregistrement en cours."));
}

} // namespace

// ---- Directory ------------------------------------------------------------------------------

Directory::Directory(QString path)
    : path_(std::move(path)) {}

Directory::~Directory() = default;
Directory::Directory(Directory&&) noexcept = default;
Directory& Directory::operator=(Directory&&) noexcept = default;

DirectoryError Directory::reload() {
    // Closing first means a failed reload leaves the directory empty and closed rather than half
    // replaced.
    close();
    try {
        auto database = storage::Database::open(path_);
        storage::Recordset set = database->openDynaset(OrderedSelect);
        read_ = set.openingRead();
        if (!read_) // only a set opened inside a transaction reads without keeping what it read
            throw storage::EngineError(storage::EngineError::Other,
                                       QStringLiteral("Le répertoire n'a pas pu être lu d'un "
                                                      "seul tenant."));
        // Every line starts with own == -1, so its key and texts come from the opening read.
        lines_.resize(std::size_t(read_->count()));
        if (!lines_.empty())
            set.moveFirst();
        // The handle and the set become members only after every step above has succeeded.
        database_ = std::move(database);
        set_ = std::move(set);
    } catch (const storage::EngineError& error) {
        close();
        // Kept so that closedError hands back this same error until a reload succeeds.
        openError_ = error;
        return error;
    }
    openError_.reset();
    // The maps start as the identity: with 3 records, order_ is {0,1,2} and positionOfLine_ is
    // {0,1,2}.
    order_.resize(lines_.size());
    positionOfLine_.resize(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        order_[i] = int(i);
        positionOfLine_[i] = int(i);
    }
    where_ = lines_.empty() ? Where::Nowhere : Where::On;
    setPosition_ = lines_.empty() ? -1 : 0;
    return {};
}

void Directory::close() {
    set_.close();
    database_.reset();
    lines_.clear();
    read_.reset();
    own_.clear();
    order_.clear();
    positionOfLine_.clear();
    where_ = Where::Nowhere;
    position_ = 0;
    setPosition_ = -1;
}

bool Directory::isOpen() const {
    return set_.isOpen();
}

int Directory::count() const {
    return isOpen() ? int(order_.size()) : 0;
}

std::optional<common::Agenda> Directory::current() const {
    if (!isOpen() || where_ != Where::On)
        return std::nullopt;
    // position_ indexes order_, which gives the line; the line gives the record.
    return record(order_[std::size_t(position_)]);
}

int Directory::currentLine() const {
    return isOpen() && where_ == Where::On ? order_[std::size_t(position_)] : -1;
}

bool Directory::standsNowhere() const {
    return where_ == Where::Nowhere;
}

DirectoryError Directory::closedError() const {
    if (openError_)
        return openError_;
    return storage::EngineError(storage::EngineError::Closed,
                                QStringLiteral("Le répertoire n'est pas ouvert."));
}

// A line with its own copy uses that copy. Otherwise the two fields are taken from the opening
// read in the select's column order, and a null field becomes a null QString.
common::Agenda Directory::record(int line) const {
    const std::int32_t own = lines_[std::size_t(line)].own;
    if (own >= 0)
        return own_[std::size_t(own)].record;
    const auto text = [&](int field) {
        const QByteArrayView utf8 = read_->fieldUtf8(line, field);
        return utf8.isNull() ? QString() : QString::fromUtf8(utf8);
    };
    return common::Agenda{text(0), text(1)};
}

qint64 Directory::lineKey(int line) const {
    const std::int32_t own = lines_[std::size_t(line)].own;
    return own >= 0 ? own_[std::size_t(own)].key : read_->key(line);
}

// ---- Moves ----------------------------------------------------------------------------------

DirectoryError Directory::moveTo(int position) {
    if (!isOpen())
        return closedError();
    if (order_.empty())
        return noCurrentRecord();
    // The empty case is handled above, because here the upper bound would fall below 0. With 5
    // records, position 7 becomes 4 and position -1 becomes 0.
    position_ = std::clamp(position, 0, count() - 1);
    where_ = Where::On;
    return {};
}

DirectoryError Directory::first() {
    return moveTo(0);
}

DirectoryError Directory::last() {
    return moveTo(count() - 1);
}

DirectoryError Directory::next() {
    // After a deletion the record that followed the deleted one took its place.
    switch (where_) {
    case Where::On:
        return moveTo(position_ + 1);
    // After a deletion, position_ already indexes the record that followed the deleted one. If the
    // deleted record was the last, the clamp lands on the new last record.
    case Where::Gap:
        return moveTo(position_);
    case Where::Nowhere:
        break;
    }
    return moveTo(0);
}

DirectoryError Directory::previous() {
    // From a gap, position_ - 1 is the record before the deleted one. From Nowhere the move goes
    // to the last record.
    return moveTo(where_ == Where::Nowhere ? count() - 1 : position_ - 1);
}

DirectoryError Directory::selectLine(int line) {
    if (!isOpen())
        return closedError();
    // A deleted line's position is -1, so selecting it fails without moving.
    if (line < 0 || line >= lineCount() || positionOfLine_[std::size_t(line)] < 0)
        return noCurrentRecord();
    return moveTo(positionOfLine_[std::size_t(line)]);
}

// ---- Changes --------------------------------------------------------------------------------

void Directory::placeSet() {
    const int target = position_;
    const int last = count() - 1;
    try {
        // From the nearest of where the set stands and its two ends.
        const int fromHere = setPosition_ < 0 ? INT_MAX : std::abs(target - setPosition_);
        if (std::min(target, last - target) < fromHere) {
            if (target <= last - target) {
                set_.moveFirst();
                setPosition_ = 0;
            } else {
                set_.moveLast();
                setPosition_ = last;
            }
        }
        for (; setPosition_ < target; ++setPosition_)
            set_.moveNext();
        for (; setPosition_ > target; --setPosition_)
            set_.movePrevious();
        // Guards against the engine's order drifting from the order held in memory.
        if (set_.currentKey() != lineKey(order_[std::size_t(target)]))
            throw noCurrentRecord();
    } catch (const storage::EngineError&) {
        // After a failure the set's place is unknown, so the next placeSet starts from an end.
        setPosition_ = -1;
        throw;
    }
}

void Directory::setFields(const common::Agenda& record) {
    set_.setField(QStringLiteral("Noms"), record.Noms);
    set_.setField(QStringLiteral("Num"), record.Num);
}

DirectoryError Directory::add(const common::Agenda& record) {
    if (!isOpen())
        return closedError();
    qint64 key = 0;
    try {
        set_.addNew();
        setFields(record);
        set_.update();
        // Until the set is read again, the new record is its last one.
        set_.moveLast();
        key = set_.currentKey();
    } catch (const storage::EngineError& error) {
        // Abandons the addition. The set may have moved, so its place is marked unknown.
        set_.cancelUpdate();
        setPosition_ = -1;
        return error;
    }
    const int line = lineCount();
    own_.push_back({key, record});
    lines_.push_back({int(own_.size()) - 1});
    // positionOfLine_ is pushed before order_ grows, so count() is still the new record's place.
    // With 3 lines and one of them deleted, the new line is 3 and its place is 2.
    positionOfLine_.push_back(count());
    order_.push_back(line);
    position_ = count() - 1;
    // moveLast has left the set on the new record.
    setPosition_ = position_;
    where_ = Where::On;
    return {};
}

DirectoryError Directory::changeCurrent(const std::function<void()>& change) {
    if (!isOpen())
        return closedError();
    if (where_ != Where::On)
        return noCurrentRecord();
    try {
        placeSet();
        change();
    } catch (const storage::EngineError& error) {
        set_.cancelUpdate();
        return error;
    }
    return {};
}

DirectoryError Directory::modify(const common::Agenda& record) {
    if (DirectoryError error = changeCurrent([&] {
            set_.edit();
            setFields(record);
            set_.update();
        }))
        return error;
    // The first change to a line read from the file copies its key into own_, so its key and texts
    // come from the copy from then on.
    const int changed = order_[std::size_t(position_)];
    Line& line = lines_[std::size_t(changed)];
    if (line.own >= 0) {
        own_[std::size_t(line.own)].record = record;
        return {};
    }
    own_.push_back({lineKey(changed), record});
    line.own = int(own_.size()) - 1;
    return {};
}

DirectoryError Directory::remove() {
    if (DirectoryError error = changeCurrent([&] { set_.remove(); }))
        return error;
    // The set now stands on the gap; the records after it come one place nearer.
    setPosition_ = -1;
    positionOfLine_[std::size_t(order_[std::size_t(position_)])] = -1;
    order_.erase(order_.begin() + position_);
    for (std::size_t p = std::size_t(position_); p < order_.size(); ++p)
        positionOfLine_[std::size_t(order_[p])] = int(p);
    // position_ is left as it is: it now indexes the record that followed the deleted one.
    where_ = Where::Gap;
    return {};
}

// ---- DirectoryLines -------------------------------------------------------------------------

DirectoryLines::DirectoryLines(const Directory& directory, QObject* parent)
    : QAbstractListModel(parent)
    , directory_(directory)
    , rows_(directory.lineCount()) {}

int DirectoryLines::rowCount(const QModelIndex& parent) const {
    // rows_, not the directory's line count, answers here, so the row count changes only between
    // the begin and end notifications.
    return parent.isValid() ? 0 : rows_;
}

QVariant DirectoryLines::data(const QModelIndex& index, int role) const {
    // Guards against a row the directory no longer has.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= directory_.lineCount())
        return QVariant();
    return directory_.lineText(index.row());
}

void DirectoryLines::beginReload() {
    beginResetModel();
}

void DirectoryLines::endReload() {
    rows_ = directory_.lineCount();
    endResetModel();
}

void DirectoryLines::linesAppended() {
    const int lines = directory_.lineCount();
    // Nothing was appended since the last count, so views are left alone.
    if (lines <= rows_)
        return;
    beginInsertRows(QModelIndex(), rows_, lines - 1);
    rows_ = lines;
    endInsertRows();
}

void DirectoryLines::lineRenamed(int line) {
    // Lines outside the rows the views know of are ignored.
    if (line < 0 || line >= rows_)
        return;
    const QModelIndex changed = index(line);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

} // namespace calling
