#include "calllog/CallLines.h"

namespace calllog {

void CallLines::clear() {
    beginResetModel();
    texts_.clear();
    ends_.clear();
    keys_.clear();
    shown_ = 0;
    endResetModel();
}

void CallLines::append(qint64 idx, const QString& line) {
    texts_ += line.toUtf8();
    ends_.push_back(texts_.size());
    keys_.push_back(std::int32_t(idx));
}

void CallLines::endAppend() {
    if (shown_ == count())
        return;
    beginInsertRows({}, shown_, count() - 1);
    shown_ = count();
    endInsertRows();
}

QString CallLines::line(int row) const {
    const qsizetype start = row == 0 ? 0 : ends_[std::size_t(row) - 1];
    return QString::fromUtf8(texts_.constData() + start, ends_[std::size_t(row)] - start);
}

} // namespace calllog
