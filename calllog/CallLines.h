#pragma once

#include "storage/KeptRecords.h"
#include "ui/LinesModel.h"

#include <QStringEncoder>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace calllog {

// The lines of a call-log list as they were when the list was filled, each with the Idx of the
// record it shows. The texts are kept as UTF-8 in blocks that never move once written, so a
// million lines cost their bytes and twelve more each; a line is made into text only when the
// view draws it.
class CallLines : public ui::LinesModel {
public:
    using ui::LinesModel::LinesModel;

    // Empties the list (the view is told).
    void clear();
    // Room for that many lines in all, when the count is known before the lines come.
    void reserve(int lines);
    // Adds a line at the end. The view is told of the lines added only at endAppend(), so a
    // million lines are added at the cost of one.
    void append(qint64 idx, QStringView line);
    void appendUtf8(qint64 idx, QByteArrayView line);
    void endAppend();

    // Shows instead the records of a read, a line each in its order, each line made from the
    // read when it is drawn (lineOf(read, position)): the read is all the lines cost. Replaces
    // the lines; the view is told of the new ones at endAppend(). clear() lets the read go.
    using LineOfRead = std::function<QString(const storage::KeptRecords& read, int position)>;
    void showRead(std::shared_ptr<const storage::KeptRecords> read, LineOfRead lineOf);

    // The Idx of the record shown on a line (counted from 0).
    qint64 idxAt(int row) const { return read_ ? read_->key(row) : keys_[std::size_t(row)]; }
    int count() const { return read_ ? read_->count() : int(keys_.size()); }

    QString line(int row) const override;

protected:
    int lineCount() const override { return shown_; }

private:
    // A line's text lies in one block; a line that would not fit in what is left of a block
    // starts the next one. Offsets count across the blocks, block b starting at b * BlockSize.
    static constexpr int BlockBits = 21;
    static constexpr std::uint64_t BlockSize = std::uint64_t(1) << BlockBits;

    using Block = std::unique_ptr<char[]>;

    char* roomFor(std::uint64_t& start, qsizetype bytes);

    std::vector<Block> blocks_;
    std::uint64_t lastBlockCapacity_ = 0; // the last block grows up to BlockSize
    std::vector<std::uint64_t> ends_;     // where each line's text ends
    std::vector<std::int32_t> keys_;
    int shown_ = 0;                                    // the lines the view has been told of
    std::shared_ptr<const storage::KeptRecords> read_; // the lines' records, when shown so
    LineOfRead lineOf_;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace calllog
