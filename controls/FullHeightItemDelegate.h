// Rows of an item view as tall as the letters they show: the view's default rows are one line of
// the font high, which cuts the marks off accented capitals in fonts that draw them above their
// ascent (Wine's Tahoma). Text stays centred in the taller row.
#pragma once
#include <QStyledItemDelegate>

class FullHeightItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
