#include "calllog/CallLines.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace calllog {

void CallLines::clear() {
    beginResetModel();
    blocks_.clear();
    lastBlockCapacity_ = 0;
    ends_.clear();
    keys_.clear();
    read_.reset();
    shown_ = 0;
    endResetModel();
}

void CallLines::showRead(std::shared_ptr<const storage::KeptRecords> read, LineOfRead lineOf) {
    clear();
    read_ = std::move(read);
    lineOf_ = std::move(lineOf);
}

void CallLines::reserve(int lines) {
    ends_.reserve(std::size_t(std::max(lines, 0)));
    keys_.reserve(std::size_t(std::max(lines, 0)));
}

// Where the next line's bytes go: start is moved to the next block when they would not fit in
// this one. A small list keeps a small first block, grown as its lines come.
char* CallLines::roomFor(std::uint64_t& start, qsizetype bytes) {
    std::uint64_t block = start >> BlockBits;
    std::uint64_t inBlock = start & (BlockSize - 1);
    if (inBlock + std::uint64_t(bytes) > BlockSize) {
        ++block;
        inBlock = 0;
        start = block << BlockBits;
    }
    const std::uint64_t needed = inBlock + std::uint64_t(bytes);
    if (block >= blocks_.size()) {
        blocks_.resize(block + 1);
        lastBlockCapacity_ = 0;
    }
    if (needed > lastBlockCapacity_) {
        const std::uint64_t capacity =
            std::min(BlockSize, std::max({needed, lastBlockCapacity_ * 2, std::uint64_t(4096)}));
        Block grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (blocks_[block])
            std::memcpy(grown.get(), blocks_[block].get(), inBlock);
        blocks_[block] = std::move(grown);
        lastBlockCapacity_ = capacity;
    }
    return blocks_[block].get() + inBlock;
}

void CallLines::append(qint64 idx, QStringView line) {
    QVarLengthArray<char, 256> utf8(encoder_.requiredSpace(line.size()));
    const char* end = encoder_.appendToBuffer(utf8.data(), line);
    appendUtf8(idx, QByteArrayView(utf8.data(), end - utf8.data()));
}

void CallLines::appendUtf8(qint64 idx, QByteArrayView line) {
    Q_ASSERT(!read_);
    // Longer than a block, which no call's line comes near, it is cut.
    line = line.first(std::min(line.size(), qsizetype(BlockSize)));
    std::uint64_t start = ends_.empty() ? 0 : ends_.back();
    char* out = roomFor(start, line.size());
    if (!line.isEmpty())
        std::memcpy(out, line.data(), std::size_t(line.size()));
    ends_.push_back(start + std::uint64_t(line.size()));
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
    if (read_)
        return lineOf_(*read_, row);
    const std::uint64_t end = ends_[std::size_t(row)];
    std::uint64_t start = row == 0 ? 0 : ends_[std::size_t(row) - 1];
    if (end == start)
        return QString();
    // A line that started a new block begins at that block, not where the one before ended.
    const std::uint64_t block = (end - 1) >> BlockBits;
    if ((start >> BlockBits) != block)
        start = block << BlockBits;
    return QString::fromUtf8(blocks_[block].get() + (start & (BlockSize - 1)),
                             qsizetype(end - start));
}

} // namespace calllog
