#include "platform/listviewdelegate.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

QSize ListViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The picture views give their cells' size themselves.
    if (index.column() != 0 || index.data(Qt::SizeHintRole).isValid())
        return size;
    QStyleOptionViewItem pictured = option;
    initStyleOption(&pictured, index);
    if (pictured.features & QStyleOptionViewItem::HasDecoration)
        return size;
    // The view's small-picture size, which the option carries where the row has no picture.
    pictured.features |= QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    size.setHeight(
        std::max(size.height(), style->sizeFromContents(QStyle::CT_ItemViewItem, &pictured, QSize(), widget).height()));
    return size;
}
