#pragma once

#include "common/LinesModel.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace calllog {

// The lines of a call-log list as they were when the list was filled, each with the Idx of the
// record it shows. The texts are kept as UTF-8 in one block; a line is made into text only when
// the view draws it.
class CallLines : public common::LinesModel {
public:
    using common::LinesModel::LinesModel;

    // Empties the list (the view is told).
    void clear();
    // Adds a line at the end. The view is told of the lines added only at endAppend(), so a
    // million lines are added at the cost of one.
    void append(qint64 idx, const QString& line);
    void endAppend();

    // The Idx of the record shown on a line (counted from 0).
    qint64 idxAt(int row) const { return keys_[std::size_t(row)]; }
    int count() const { return int(keys_.size()); }

    QString line(int row) const override;

protected:
    int lineCount() const override { return shown_; }

private:
    QByteArray texts_;
    std::vector<qsizetype> ends_; // where each line's text ends in texts_
    std::vector<std::int32_t> keys_;
    int shown_ = 0; // the lines the view has been told of
};

} // namespace calllog
