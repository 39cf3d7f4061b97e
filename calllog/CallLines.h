#pragma once

#include "storage/KeptRecords.h"
#include "ui/LinesModel.h"

#include <functional>
#include <memory>

namespace calllog {

// The lines of a call-log list as a read found them, each with the Idx of the record it shows:
// the read is all the lines cost, and a line is made into text only when the view draws it.
class CallLines : public ui::LinesModel {
public:
    using ui::LinesModel::LinesModel;

    // Empties the list (the view is told).
    void clear();
    // Shows the records of a read, a line each in its order, each line made from the read when
    // it is drawn (lineOf(read, position)). Replaces the lines; the view is told of the new ones
    // at endAppend(), so a million lines are added at the cost of one. clear() lets the read go.
    using LineOfRead = std::function<QString(const storage::KeptRecords& read, int position)>;
    void showRead(std::shared_ptr<const storage::KeptRecords> read, LineOfRead lineOf);
    void endAppend();

    // The Idx of the record shown on a line (counted from 0).
    qint64 idxAt(int row) const { return read_->key(row); }
    int count() const { return read_ ? read_->count() : 0; }

    QString line(int row) const override;

protected:
    int lineCount() const override { return shown_; }

private:
    int shown_ = 0;                                    // the lines the view has been told of
    std::shared_ptr<const storage::KeptRecords> read_; // the records the lines show
    LineOfRead lineOf_;
};

} // namespace calllog
