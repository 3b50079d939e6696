// The item views' delegate: every row of the report view as tall as one with its small picture.
// The report view takes one row's height for all of them (a list of ten thousand rows is laid
// out without measuring each); a first row with no picture would otherwise squeeze every row
// to the height of its text and cut the pictures of the others.
#pragma once
#include <QStyledItemDelegate>

class ListViewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
