// The items of a list view as plain values in one vector. The views get text and pictures from
// data() for the rows they paint; nothing is made per row ahead of time, so a list of 100,000
// items costs little more than their texts.
#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <vector>

class ImageList;

// One item: what a list view shows and keeps for it.
struct ListItem {
    QString key;          // the owner's identifier of the item
    QString text;         // the first column (the name shown under or beside the picture)
    QString tag;          // the owner's marker; never shown
    QStringList subItems; // the texts of columns 1, 2, ... (rows with the same
                          // texts may share one list)
    int icon = 0;         // position in the large picture list, 0 for none
    int smallIcon = 0;    // position in the small picture list, 0 for none
    qint64 data = 0;      // the owner's own value; the list never reads it

    // The text of a column: 0 the item's text, n its sub-item n; "" where there is none.
    QString columnText(int column) const
    {
        if (column == 0)
            return text;
        return column >= 1 && column <= subItems.size() ? subItems[column - 1] : QString();
    }
};

class ListItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles of column 0 besides the display, edit, decoration and size-hint roles.
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int TagRole = Qt::UserRole + 2;
    static constexpr int IconIndexRole = Qt::UserRole + 3;
    static constexpr int SmallIconIndexRole = Qt::UserRole + 4;
    // What a drag of items carries: their keys, one per line of UTF-8 text.
    static const QString kMimeType;

    explicit ListItemModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Sorts the rows by the texts of a column in the user's order (letter case aside, accented
    // letters with their base); equal texts keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    const ListItem &item(int row) const { return m_rows[size_t(row)]; }
    // A new empty row after the others, to be filled in place. The views do not see it (nor does
    // rowCount) until showStaged(), which shows every staged row in one step.
    ListItem &stage() { return m_rows.emplace_back(); }
    int stagedCount() const { return int(m_rows.size()) - m_shown; }
    void showStaged();
    // Makes room for this many rows, so a large fill never moves the rows it holds.
    void reserve(int rows);
    void clear();
    void setText(int row, const QString &text);
    void setIcon(int row, int icon);
    void setSmallIcon(int row, int smallIcon);

    void setHeaders(const QStringList &headers);
    // The picture lists the positions refer to, and which of them the views show now.
    void setLargePictures(ImageList *list);
    void setSmallPictures(ImageList *list);
    void setLargePicturesShown(bool shown);
    // The size every item's cell takes in the picture views; an invalid size lets the view measure.
    void setCellSize(QSize size);

signals:
    // A row's text changed (an edit in place, or setText).
    void textChanged(int row);

private:
    QVariant decoration(const ListItem &item) const;
    void allDecorationsChanged();

    std::vector<ListItem> m_rows; // the shown rows, then the staged ones
    int m_shown = 0;
    QStringList m_headers;
    QPointer<ImageList> m_large;
    QPointer<ImageList> m_small;
    bool m_largeShown = false;
    QSize m_cellSize;
};
