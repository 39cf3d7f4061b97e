#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace ui {

// A list box whose lines all take the size of its last line, as a QListView with uniform item
// sizes lays them out, but with no position kept for each line: a QListView keeps two numbers
// per line, which for a list of ten million lines is more than the lines' own text. Line r
// lies at r times the line height; what the list shows, how it scrolls (a line at a time, or by
// pixels when set so), selects and moves its current line is a QListView's, for a list laid out
// top to bottom without wrapping, spacing, grid or hidden lines, which is all this list offers.
class UniformListView : public QListView {
public:
    explicit UniformListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;
    void setRootIndex(const QModelIndex& index) override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    struct Rows {
        int first = 0;
        int last = -1;
        bool isEmpty() const { return last < first; }
    };
    // The rows from the one at contents height top down to the one at bottom, as a QListView
    // finds them: none when the rows end above top, the last row for a top just below it.
    Rows rowsBetween(int top, int bottom) const;
    // The rows a rectangle of the contents meets.
    Rows rowsIn(const QRect& contents) const;
    int rowCount() const;
    // A layout asked for and not yet done, done now.
    void laidOut() const;
    // Until the next layout, no line has a place.
    void forgetLayout() { lineSize_ = QSize(); }
    // The viewport sized to the scroll bars now shown, before anything is measured on it.
    void placeViewport();
    // Where a row lies in the contents, as wide as the contents or the viewport.
    QRect rowRect(int row) const;
    QModelIndex rowIndex(int row) const;
    bool isRowEnabled(int row) const;

    QSize lineSize_;     // every line's, from the last line at the last layout
    QSize contentsSize_; // the lines' width by all the lines' height
    QPersistentModelIndex hover_;
    // A click asks the list to show its line a moment later, unless the list is scrolled
    // meanwhile; a list's timer events hold no scroll of their own but that one.
    bool scrolledSincePress_ = true;
    bool inTimerEvent_ = false;
};

} // namespace ui
