#include "controls/FullHeightItemDelegate.h"

#include "platform/fonts.h"

#include <algorithm>

QSize FullHeightItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Centred text needs the larger overhang on both sides.
    const QMargins overhang = TextOverhang(option.font);
    size.rheight() += 2 * std::max(overhang.top(), overhang.bottom());
    return size;
}
