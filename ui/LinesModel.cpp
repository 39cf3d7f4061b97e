#include "ui/LinesModel.h"

#include <QAbstractItemView>
#include <QFontMetrics>

namespace ui {

QModelIndex LinesModel::index(int row, int column, const QModelIndex& parent) const {
    return row >= 0 && row < lineCount() && column == 0 && !parent.isValid()
               ? createIndex(row, column)
               : QModelIndex();
}

int LinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lineCount();
}

QVariant LinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lineCount())
        return {};
    if (role == Qt::DisplayRole)
        return line(index.row());
    if (role == Qt::SizeHintRole && lineSize_.isValid())
        return lineSize_;
    return {};
}

void LinesModel::setLineSize(const QSize& size) {
    // A new layout rather than a change of every line: a view of uniform lines measures again.
    emit layoutAboutToBeChanged();
    lineSize_ = size;
    emit layoutChanged();
}

void applyListRuler(const QWidget* window, QAbstractItemView* list, const QString& ruler) {
    // Measured in the window's face and weight at the list's size. The window's own font is left
    // as it is: in Qt its controls would take the new size.
    QFont font = window->font();
    font.setPointSizeF(list->font().pointSizeF());
    const int width = QFontMetrics(font).horizontalAdvance(ruler);
    auto* lines = dynamic_cast<LinesModel*>(list->model());
    if (!lines || lines->rowCount() == 0)
        return;
    lines->setLineSize({});
    const int height = list->sizeHintForRow(0);
    lines->setLineSize(QSize(width, height));
    list->doItemsLayout();
}

} // namespace ui
