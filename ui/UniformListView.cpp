/*
 * A QListView for lines that all have one size. It measures the last row once per layout and
 * derives each row's rectangle, the rows under a rectangle and the scroll bar ranges from that
 * single line size, so no per-item layout is built. doItemsLayout sets lineSize_ and
 * contentsSize_, and updateGeometries turns them into bar ranges. visualRect, indexAt,
 * setSelection and paintEvent all go through rowsIn or rowRect with the current scroll offsets.
 * Resets, root changes, insertions and removals call forgetLayout, while hover_,
 * scrolledSincePress_ and inTimerEvent_ carry event state into painting and scrollTo.
 */
#include "ui/UniformListView.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStylePainter>

#include <algorithm>
#include <climits>

namespace ui {

UniformListView::UniformListView(QWidget* parent)
    : QListView(parent) {
    setUniformItemSizes(true);
}

int UniformListView::rowCount() const {
    // A root with no columns shows nothing, so the count is 0 whatever rowCount says.
    return model() && model()->columnCount(rootIndex()) > 0 ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex UniformListView::rowIndex(int row) const {
    return model()->index(row, modelColumn(), rootIndex());
}

bool UniformListView::isRowEnabled(int row) const {
    return model()->flags(rowIndex(row)) & Qt::ItemIsEnabled;
}

void UniformListView::laidOut() const {
    // Runs any pending delayed layout first, so the geometry queries read a current lineSize_ and
    // contentsSize_; the cast is needed because those callers are const.
    const_cast<UniformListView*>(this)->executeDelayedItemsLayout();
}

void UniformListView::placeViewport() {
    // The scroll area lays out its bars and viewport again whenever its margins are set.
    setViewportMargins(viewportMargins());
}

void UniformListView::doItemsLayout() {
    // Scroll bars shown or hidden by the layout resize the list: no second layout for that.
    const State oldState = state();
    setState(ExpandingState);
    // Cleared first: an empty list, or one with no delegate, is left with an invalid size, which
    // the geometry queries treat as nothing laid out.
    lineSize_ = QSize();
    if (model() && model()->columnCount(rootIndex()) > 0)
        placeViewport();
    if (const int rows = rowCount(); rows > 0) {
        // The last line is probably the longest.
        const QModelIndex last = rowIndex(rows - 1);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        if (const QAbstractItemDelegate* delegate = itemDelegateForIndex(last))
            lineSize_ = delegate->sizeHint(option, last);
        // Computed in 64 bits and capped at INT_MAX. For example, 200,000,000 rows of 16 pixels
        // make 3,200,000,000, which would overflow an int.
        const qint64 height = qint64(rows) * std::max(lineSize_.height(), 0);
        contentsSize_ = QSize(lineSize_.width(), int(std::min<qint64>(height, INT_MAX)));
    }
    // QAbstractItemView's layout is called directly, skipping QListView's per-item layout.
    QAbstractItemView::doItemsLayout();
    setState(oldState);
}

void UniformListView::reset() {
    forgetLayout();
    QListView::reset();
}

void UniformListView::setRootIndex(const QModelIndex& index) {
    QListView::setRootIndex(index);
    forgetLayout();
}

void UniformListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    forgetLayout();
    QListView::rowsInserted(parent, start, end);
}

void UniformListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QListView::rowsAboutToBeRemoved(parent, start, end);
    forgetLayout();
}

void UniformListView::updateGeometries() {
    QScrollBar* const across = horizontalScrollBar();
    QScrollBar* const down = verticalScrollBar();
    const int rows = rowCount();
    // A list with no area or no rows scrolls nowhere, so both ranges are 0.
    if (geometry().isEmpty() || rows <= 0) {
        across->setRange(0, 0);
        down->setRange(0, 0);
    } else {
        // The room inside the frame and margins with no bar taken off, so each bar's need is
        // judged against the full area.
        const QSize shown = contentsRect().marginsRemoved(viewportMargins()).size();
        // Both bars as needed: one shown for the other's room only would hide again, and so on.
        const bool bothAsNeeded = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                                  horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
        across->setSingleStep(lineSize_.width());
        across->setPageStep(viewport()->width());
        // The other bar's breadth counts when that bar is wanted too.
        const auto setPixelRange = [bothAsNeeded](QScrollBar* bar, int contents, int shown,
                                                  int viewport, int otherBreadth) {
            // A bar is wanted when its contents exceed the room less the other bar's breadth.
            // Contents 470 high in a 480-pixel room, with a 16-pixel horizontal bar also wanted,
            // gives 470 > 464, so the vertical bar is wanted too.
            const bool wanted = contents > shown - otherBreadth;
            bar->setRange(0, bothAsNeeded && !wanted ? 0 : contents - viewport);
        };
        setPixelRange(across, contentsSize_.width(), shown.width(), viewport()->width(),
                      contentsSize_.height() > shown.height() ? down->width() : 0);
        if (verticalScrollMode() == ScrollPerItem) {
            // A line at a time; a page is the lines that fit whole.
            const int height = viewport()->height();
            // When every line fits, the page is rows + 1 and the range below collapses to 0.
            // Otherwise a 200-pixel viewport of 16-pixel lines holds 12 whole lines per page.
            const int page = contentsSize_.height() <= height ? rows + 1
                             : lineSize_.height() > 0         ? height / lineSize_.height()
                                                              : 0;
            down->setSingleStep(1);
            down->setPageStep(page);
            // The last value puts the final page at the top: 100 rows at 12 to a page give the
            // range 0 to 88.
            down->setRange(0, rows - page);
        } else {
            down->setSingleStep(lineSize_.height());
            down->setPageStep(viewport()->height());
            setPixelRange(down, contentsSize_.height(), shown.height(), viewport()->height(),
                          contentsSize_.width() > shown.width() ? across->height() : 0);
        }
    }
    QAbstractItemView::updateGeometries();
    // Placed again because the bars may have been shown or hidden, which changes the viewport's
    // room.
    placeViewport();
    // With the horizontal bar off, the contents are as wide as the viewport, so painting clips
    // lines to it and nothing scrolls sideways.
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        contentsSize_.setWidth(viewport()->width());
        across->setRange(0, 0);
    }
}

int UniformListView::horizontalOffset() const {
    const QScrollBar* const across = horizontalScrollBar();
    // In right-to-left the bar's value counts from the right, so the offset is its distance from
    // the maximum.
    return isRightToLeft() ? across->maximum() - across->value() : across->value();
}

int UniformListView::verticalOffset() const {
    const int value = verticalScrollBar()->value();
    if (verticalScrollMode() != ScrollPerItem || rowCount() <= 0 || !lineSize_.isValid())
        return value;
    // In per-item mode the bar counts lines, so the offset is lines times line height: value 5
    // with 16-pixel lines gives 80.
    return value > rowCount() + 1 ? 0 : value * lineSize_.height();
}

void UniformListView::scrollContentsBy(int dx, int dy) {
    // Any scroll, whether from the bar, the wheel or a key, marks the current press as followed by
    // a scroll, which stops scrollTo's delayed show.
    scrolledSincePress_ = true;
    const int rows = rowCount();
    if (rows <= 0 || !lineSize_.isValid())
        return;
    if (verticalScrollMode() == ScrollPerItem && dy != 0) {
        // The bar has moved by dy lines already.
        const int now = std::clamp(verticalScrollBar()->value(), 0, rows);
        const int before = std::clamp(now + dy, 0, rows);
        // dy arrives in lines and is turned into pixels after both positions are clamped to
        // 0..rows. A bar moving from 3 to 5 gives dy -2, so before is 3, now is 5, and the result
        // is -32 pixels with 16-pixel lines.
        dy = (before - now) * lineSize_.height();
    }
    // dx is negated in right-to-left, since the offset runs against the bar there.
    QAbstractItemView::scrollContentsBy(isRightToLeft() ? -dx : dx, dy);
}

UniformListView::Rows UniformListView::rowsBetween(int top, int bottom) const {
    const int rows = rowCount();
    const int height = lineSize_.height();
    if (rows <= 0 || height <= 0 || qint64(rows) * height < top)
        return {};
    // The rows meeting the vertical span top..bottom in content pixels: with 16-pixel lines, top
    // 20 and bottom 50 give rows 1 to 3, and a span past the last line stops at rows - 1.
    const int first = top < 0 ? 0 : int(std::min<qint64>(top / height, rows - 1));
    if (qint64(first) * height > bottom)
        return {};
    const int last = bottom < 0 ? -1 : int(std::min<qint64>(bottom / height, rows - 1));
    return {first, last};
}

UniformListView::Rows UniformListView::rowsIn(const QRect& contents) const {
    // One column of lines from x = 0 to the right without end.
    const QRect area = contents.normalized();
    if (area.right() < 0)
        return {};
    return rowsBetween(area.top(), area.bottom());
}

QRect UniformListView::rowRect(int row) const {
    // A line is at least as wide as the viewport and the contents, even when its measured width is
    // smaller.
    const int width = std::max({lineSize_.width(), viewport()->width(), contentsSize_.width()});
    return QRect(0, row * lineSize_.height(), width, lineSize_.height());
}

QRect UniformListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn())
        return QRect();
    laidOut();
    if (index.row() >= rowCount() || !lineSize_.isValid())
        return QRect();
    return rowRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex UniformListView::indexAt(const QPoint& point) const {
    laidOut();
    const Rows rows =
        rowsIn(QRect(point + QPoint(horizontalOffset(), verticalOffset()), QSize(1, 1)));
    if (rows.isEmpty())
        return QModelIndex();
    const QModelIndex index = rowIndex(rows.last);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.parent() != rootIndex() || index.column() != modelColumn())
        return;
    // The delayed show of a clicked line, given up once the list has been scrolled.
    if (inTimerEvent_ && scrolledSincePress_)
        return;
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    // A line already in full view is only repainted, and the scroll position stays as it is.
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    QScrollBar* const down = verticalScrollBar();
    int value = down->value();
    // In per-item mode the bar's value is the top line. With a 200-pixel area, 16-pixel lines and
    // row 30, fit is 12: the bottom hint gives 30 - 12 + 1 = 19, and the centre hint gives 30 - 6
    // = 24.
    if (verticalScrollMode() == ScrollPerItem) {
        if (above)
            hint = PositionAtTop;
        else if (below)
            hint = PositionAtBottom;
        if (hint != EnsureVisible) {
            // The lines that fit whole, the line itself among them.
            const int row = index.row();
            const int fit = rect.height() > 0 ? area.height() / rect.height() : 0;
            // Capped at row + 1, so no hint gives a negative top line: row 3 at the bottom gives
            // 0.
            const int shown = std::clamp(fit, 1, row + 1);
            if (hint == PositionAtTop)
                value = row;
            else if (hint == PositionAtBottom)
                value = row - shown + 1;
            else if (hint == PositionAtCenter)
                value = row - shown / 2;
        }
    } else if (hint == PositionAtTop || above) {
        // rect is in viewport coordinates, so adding its top to the value brings the line's top to
        // the viewport's top.
        value += rect.top();
    } else if (hint == PositionAtBottom || below) {
        // The line's bottom is brought to the viewport's bottom, unless the line is taller than
        // the area; then its top is kept at the top.
        value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    } else if (hint == PositionAtCenter) {
        value += rect.top() - (area.height() - rect.height()) / 2;
    }
    down->setValue(value);
}

// Up and down skip disabled lines and stay on the current line when no enabled one is left that
// way. With no current line, the first enabled line is chosen.
QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    const auto forward = [this, rows](int row) {
        while (row < rows && !isRowEnabled(row))
            ++row;
        return row < rows ? row : -1;
    };
    const auto backward = [this](int row) {
        while (row >= 0 && !isRowEnabled(row))
            --row;
        return row;
    };
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        const int row = rows > 0 ? forward(0) : -1;
        return row < 0 ? QModelIndex() : rowIndex(row);
    }
    if (cursorAction == MoveUp || cursorAction == MovePrevious) {
        const int row = backward(current.row() - 1);
        return row < 0 ? current : rowIndex(row);
    }
    if (cursorAction == MoveDown || cursorAction == MoveNext) {
        const int row = forward(current.row() + 1);
        return row < 0 ? current : rowIndex(row);
    }
    laidOut();
    if (!lineSize_.isValid() || current.row() >= rows || rowRect(current.row()).isEmpty())
        return rowIndex(0);
    const int height = lineSize_.height();
    const int shown = viewport()->height();
    switch (cursorAction) {
    case MovePageUp:
    case MovePageDown: {
        if (height >= shown)
            return moveCursor(cursorAction == MovePageUp ? MoveUp : MoveDown, {});
        // The line a page away that still shows with the current one.
        const int step = shown / height - 1;
        const int row = cursorAction == MovePageUp ? std::max(current.row() - step, 0)
                                                   : std::min(current.row() + step, rows - 1);
        return rowIndex(row);
    }
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(rows - 1);
    // Left, right and any other move keep the current line, since there is a single column.
    default:
        return current;
    }
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    QItemSelectionModel* const selections = selectionModel();
    if (!selections)
        return;
    laidOut();
    const QPoint offset(horizontalOffset(), verticalOffset());
    QItemSelection selection;
    // A 1x1 rectangle selects its own line only, and only if it is enabled. A drag selects every
    // line the rectangle crosses. Otherwise the lines at the two corners bound the range.
    if (rect.width() == 1 && rect.height() == 1) {
        // A press: its line only.
        const Rows rows = rowsIn(rect.translated(offset));
        if (!rows.isEmpty() && isRowEnabled(rows.last))
            selection.select(rowIndex(rows.last), rowIndex(rows.last));
    } else if (state() == DragSelectingState) {
        const Rows rows = rowsIn(rect.translated(offset));
        if (!rows.isEmpty())
            selection.select(rowIndex(rows.first), rowIndex(rows.last));
    } else {
        // From the line at one corner to the line at the other.
        const Rows from = rowsIn(QRect(rect.topLeft() + offset, QSize(1, 1)));
        const Rows to = rowsIn(QRect(rect.bottomRight() + offset, QSize(1, 1)));
        const int first = from.last;
        const int last = to.last;
        if (!from.isEmpty() && !to.isEmpty() && isRowEnabled(first) && isRowEnabled(last)) {
            // As a QListView gives it: the first corner's line up to the other's, then that
            // one, each range on its own.
            if (first < last) {
                selection.select(rowIndex(first), rowIndex(last - 1));
                selection.select(rowIndex(last), rowIndex(last));
            } else {
                selection.select(rowIndex(first), rowIndex(first));
                if (last < first)
                    selection.select(rowIndex(last), rowIndex(first - 1));
            }
        }
    }
    // An empty selection is still passed on with the command, so a clearing flag still clears.
    selections->select(selection, command);
}

void UniformListView::paintEvent(QPaintEvent* event) {
    if (!itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStylePainter painter(viewport());
    // Only the lines that the damaged area meets are painted, found in content coordinates.
    const Rows rows = rowsIn(event->rect().translated(horizontalOffset(), verticalOffset()));
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* const selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const int maxWidth = std::max(viewport()->width(), contentsSize_.width());
    for (int row = rows.first; row <= rows.last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        // Clipped to the wider of the viewport and the contents.
        option.rect.setWidth(std::min(maxWidth, option.rect.width()));
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        // Each line's own enabled state, and its disabled colours, apply only while the list
        // itself is enabled.
        if (enabled) {
            const bool lineEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, lineEnabled);
            option.palette.setCurrentColorGroup(lineEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        if (alternatingRowColors()) {
            // Odd rows are the alternate ones.
            option.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
            // The alternate background under the line; the delegate draws the rest.
            const QStyle::State lineState = option.state;
            option.state &= ~QStyle::State_Selected;
            painter.drawPrimitive(QStyle::PE_PanelItemViewRow, option);
            option.state = lineState;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool UniformListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        // Tracked here so paintEvent can mark the line under the mouse; a persistent index follows
        // the row through model changes.
        hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        hover_ = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void UniformListView::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    // Cleared after the base handling, so any scrolling the press itself causes does not count.
    scrolledSincePress_ = false;
}

void UniformListView::timerEvent(QTimerEvent* event) {
    // Marks timer-driven calls, so scrollTo can tell the delayed show of a clicked line.
    inTimerEvent_ = true;
    QListView::timerEvent(event);
    inTimerEvent_ = false;
}

} // namespace ui
