/*
 * Keeps a read's records behind a list model whose row count stays at what the view was last told,
 * so new rows appear only at endAppend, and line() builds each row's text on demand.
 */
#include "calllog/CallLines.h"

namespace calllog {

void CallLines::clear() {
    beginResetModel();
    read_.reset();
    shown_ = 0;
    endResetModel();
}

void CallLines::showRead(std::shared_ptr<const storage::KeptRecords> read, LineOfRead lineOf) {
    clear();
    read_ = std::move(read);
    lineOf_ = std::move(lineOf);
}

void CallLines::endAppend() {
    if (shown_ == count())
        return;
    beginInsertRows({}, shown_, count() - 1);
    shown_ = count();
    endInsertRows();
}

QString CallLines::line(int row) const {
    return lineOf_(*read_, row);
}

} // namespace calllog
