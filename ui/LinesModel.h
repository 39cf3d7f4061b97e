#pragma once

#include <QAbstractListModel>
#include <QSize>

class QAbstractItemView;
class QWidget;

namespace ui {

// The lines of a long list, each made only when the view draws it, so that a list of a million
// lines builds no million items. Meant for a view with uniform item sizes.
class LinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    virtual QString line(int row) const = 0;

    // An index made at once: a list view lays every line out, asking each line's index.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The size of every line, set by the list ruler: its width is how far the list scrolls
    // sideways. Invalid until then: each line takes its own size.
    void setLineSize(const QSize& size);

protected:
    // The number of lines.
    virtual int lineCount() const = 0;

private:
    QSize lineSize_;
};

// The list ruler: measures the ruler text in the window's font (its face and weight) at the
// list's font size, and lets the list, whose model is a LinesModel, scroll sideways up to that
// width. Applied once after a list is filled.
void applyListRuler(const QWidget* window, QAbstractItemView* list, const QString& ruler);

// The ruler texts of the call-log lists.
inline const QString LongRuler = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890987654321");
inline const QString ShortRuler = LongRuler.left(36);

} // namespace ui
