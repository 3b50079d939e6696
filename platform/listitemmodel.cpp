/*
 * Serves a vector of items to Qt's views as a table: column 0 carries text, picture and item
 * roles, the further columns text alone. The vector may hold more rows than the views know of;
 * m_shown marks where the shown rows end and the staged ones begin, and showStaged() announces the
 * rest in one insertion. Sorting and removing show the staged rows first, so that they work on the
 * whole vector. Changes to shown rows are announced with the calls and signals that Qt's views
 * depend on.
 */
#include "platform/listitemmodel.h"

#include "platform/db.h"
#include "platform/imagelist.h"

#include <QIcon>
#include <QMimeData>
#include <algorithm>
#include <numeric>

const QString ListItemModel::kMimeType = QStringLiteral("application/x-kalvet-list-items");

ListItemModel::ListItemModel(QObject *parent) : QAbstractTableModel(parent) {}

int ListItemModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_shown; }

int ListItemModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant ListItemModel::decoration(const ListItem &item) const
{
    const ImageList *list = m_largeShown ? m_large.data() : m_small.data();
    const int position = m_largeShown ? item.icon : item.smallIcon;
    // The pointer turns null when the picture list is destroyed, and a position may outlast its
    // picture. Both cases show no picture, and the range check keeps Item() from raising its error
    // while a view paints.
    if (!list || position < 1 || position > list->Count())
        return QVariant();
    return list->Item(position);
}

QVariant ListItemModel::data(const QModelIndex &index, int role) const
{
    // The bound is m_shown, not the vector's size, so staged rows stay hidden here too.
    if (!index.isValid() || index.row() >= m_shown)
        return QVariant();
    const ListItem &item = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return item.columnText(index.column());
    if (index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::EditRole: return item.text;
    case Qt::DecorationRole: return decoration(item);
    case Qt::SizeHintRole: return m_cellSize.isValid() ? QVariant(m_cellSize) : QVariant();
    case KeyRole: return item.key;
    case TagRole: return item.tag;
    case IconIndexRole: return item.icon;
    case SmallIconIndexRole: return item.smallIcon;
    default: return QVariant();
    }
}

bool ListItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_shown)
        return false;
    switch (role) {
    case Qt::EditRole:
    // An edit made in a view takes the same path as a call to the setters, which send the change
    // signals.
    case Qt::DisplayRole: setText(index.row(), value.toString()); return true;
    case IconIndexRole: setIcon(index.row(), value.toInt()); return true;
    case SmallIconIndexRole: setSmallIcon(index.row(), value.toInt()); return true;
    default: return false;
    }
}

Qt::ItemFlags ListItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    // setData() accepts column 0 alone, so no other column offers an editor.
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListItemModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // After this m_shown equals the vector's size, and the range check below covers the rows that
    // were staged. They stay shown even when the removal is refused.
    showStaged();
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_shown)
        return false;
    // Qt takes the first and last row, both included: 3 rows from row 2 are announced as 2 to 4.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    m_shown -= count;
    endRemoveRows();
    return true;
}

void ListItemModel::sort(int column, Qt::SortOrder order)
{
    showStaged();
    const size_t n = m_rows.size();
    // Without headers columnCount() is 0 and every column is refused, so the headers must be set
    // before a sort has an effect.
    if (column < 0 || column >= columnCount() || n < 2)
        return;
    // Views hold persistent indexes, for the selection among others. Qt does not follow a
    // reordering by itself, so they are moved by hand between the two layout signals.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // In the user's order of texts, as the catalogue sorts titles; each text's key made once.
    std::vector<db::UserOrderKey> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i)
        keys.emplace_back(m_rows[i].columnText(column));
    // Positions are sorted instead of items: byOrder[i] is the old row that goes to place i.
    std::vector<int> byOrder(n);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(byOrder.begin(), byOrder.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        // Descending order turns the comparison round rather than the finished result, so equal
        // texts keep their order either way.
        return descending ? c > 0 : c < 0;
    });

    // The inverse of byOrder, from old row to new. Texts C, A, B give byOrder 1, 2, 0 and newRow
    // 2, 0, 1, so an index on row 0 moves to row 2.
    std::vector<int> newRow(n);
    for (size_t i = 0; i < n; ++i)
        newRow[size_t(byOrder[i])] = int(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to << (index.isValid() ? createIndex(newRow[size_t(index.row())], index.column()) : QModelIndex());
    changePersistentIndexList(from, to);

    std::vector<ListItem> sorted;
    sorted.reserve(n);
    // Each old row occurs once in byOrder, so its item can be moved out instead of copied.
    for (int old : byOrder)
        sorted.push_back(std::move(m_rows[size_t(old)]));
    m_rows.swap(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList ListItemModel::mimeTypes() const { return {kMimeType}; }

QMimeData *ListItemModel::mimeData(const QModelIndexList &indexes) const
{
    // A row is selected in every column: its key goes once, in the list's order.
    std::vector<int> rows;
    rows.reserve(size_t(indexes.size()));
    for (const QModelIndex &index : indexes)
        if (index.isValid())
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList keys;
    keys.reserve(qsizetype(rows.size()));
    for (int row : rows)
        keys << m_rows[size_t(row)].key;
    // The caller takes ownership, as Qt expects of mimeData().
    auto *data = new QMimeData;
    data->setData(kMimeType, keys.join(QLatin1Char('\n')).toUtf8());
    return data;
}

Qt::DropActions ListItemModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

void ListItemModel::showStaged()
{
    const int all = int(m_rows.size());
    if (all == m_shown)
        return;
    // With 10 rows shown and 5 staged the views are told of rows 10 to 14. The announcement comes
    // before m_shown changes, because rowCount() reads it.
    beginInsertRows(QModelIndex(), m_shown, all - 1);
    m_shown = all;
    endInsertRows();
}

void ListItemModel::clear()
{
    // The room stays for the next fill, which is often of the same category (reserve() gives
    // back what a much smaller one does not need).
    if (m_shown == 0) {
        // Any rows here are staged ones the views have not been told of, so nothing is announced.
        m_rows.clear();
        return;
    }
    beginRemoveRows(QModelIndex(), 0, m_shown - 1);
    m_rows.clear();
    m_shown = 0;
    endRemoveRows();
}

void ListItemModel::reserve(int rows)
{
    const size_t wanted = size_t(std::max(rows, 0));
    // Room is given back only while the vector is empty, since the swap throws its contents away.
    // Room for 100,000 rows is dropped before a fill of 1,000 (limit 3,024) but kept for one of
    // 60,000 (limit 121,024).
    if (m_rows.empty() && m_rows.capacity() > 2 * wanted + 1024)
        std::vector<ListItem>().swap(m_rows);
    m_rows.reserve(wanted);
}

void ListItemModel::setText(int row, const QString &text)
{
    // Staged rows are refused as well; they are filled through the reference that stage() returns.
    if (row < 0 || row >= m_shown)
        return;
    m_rows[size_t(row)].text = text;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
    // Sent after the new text is stored, because ListView reads it back from the model to measure
    // it.
    emit textChanged(row);
}

void ListItemModel::setIcon(int row, int icon)
{
    if (row < 0 || row >= m_shown)
        return;
    m_rows[size_t(row)].icon = icon;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole, IconIndexRole});
}

void ListItemModel::setSmallIcon(int row, int smallIcon)
{
    if (row < 0 || row >= m_shown)
        return;
    m_rows[size_t(row)].smallIcon = smallIcon;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole, SmallIconIndexRole});
}

void ListItemModel::setHeaders(const QStringList &headers)
{
    // Columns come and go at the right end: from 3 headers to 5, columns 3 and 4 are inserted. The
    // texts of the columns that stay may differ too, hence the header signal in every case that
    // leaves a column.
    const int before = int(m_headers.size());
    const int after = int(headers.size());
    if (after > before) {
        beginInsertColumns(QModelIndex(), before, after - 1);
        m_headers = headers;
        endInsertColumns();
    } else if (after < before) {
        beginRemoveColumns(QModelIndex(), after, before - 1);
        m_headers = headers;
        endRemoveColumns();
    } else {
        m_headers = headers;
    }
    if (after > 0)
        emit headerDataChanged(Qt::Horizontal, 0, after - 1);
}

void ListItemModel::allDecorationsChanged()
{
    if (m_shown > 0)
        emit dataChanged(index(0, 0), index(m_shown - 1, 0), {Qt::DecorationRole});
}

void ListItemModel::setLargePictures(ImageList *list)
{
    m_large = list;
    // While the other list is on show this one is just stored; setLargePicturesShown() refreshes
    // the pictures when the views change over.
    if (m_largeShown)
        allDecorationsChanged();
}

void ListItemModel::setSmallPictures(ImageList *list)
{
    m_small = list;
    if (!m_largeShown)
        allDecorationsChanged();
}

void ListItemModel::setLargePicturesShown(bool shown)
{
    if (m_largeShown == shown)
        return;
    m_largeShown = shown;
    allDecorationsChanged();
}

void ListItemModel::setCellSize(QSize size)
{
    // ListView calls this after view and text changes, so an equal size stops here without
    // notifying the views about all rows again.
    if (m_cellSize == size)
        return;
    m_cellSize = size;
    if (m_shown > 0)
        emit dataChanged(index(0, 0), index(m_shown - 1, 0), {Qt::SizeHintRole});
}
