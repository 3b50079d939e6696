// A list view with four views over one item model: large icons (0), small icons (1), list (2) and
// a report with column headers (3). The items are plain rows (ListItem) addressed by their
// position from 0; both views share the model and the selection.
#pragma once
#include "platform/listitemmodel.h"

#include <QWidget>
#include <utility>
#include <vector>

class ImageList;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QTreeView;

class ListView : public QWidget {
    Q_OBJECT
public:
    enum View { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
    // Data roles of column 0.
    static constexpr int KeyRole = ListItemModel::KeyRole;
    static constexpr int TagRole = ListItemModel::TagRole;
    static constexpr int IconIndexRole = ListItemModel::IconIndexRole;
    static constexpr int SmallIconIndexRole = ListItemModel::SmallIconIndexRole;

    explicit ListView(QWidget *parent = nullptr);

    QAbstractItemModel *model() const;
    QItemSelectionModel *selectionModel() const;
    QListView *iconView() const { return m_iconView; }
    QTreeView *reportView() const { return m_reportView; }
    // The view widget that shows the items in the current view.
    QAbstractItemView *currentView() const;

    int View() const { return m_view; }
    void SetView(int view);

    void SetColumnHeaders(const QStringList &headers);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    void SetLargeIconSize(QSize size);
    void SetSmallIconSize(QSize size);
    // The picture lists the items' positions refer to: Icons for the large-icon view, SmallIcons
    // for the others. A null list detaches it; the items then show no picture from it.
    void SetIcons(ImageList *list);
    void SetSmallIcons(ImageList *list);

    // ---- The items, by position from 0 ----
    int Count() const;
    const ListItem &Item(int row) const;
    QString Key(int row) const;
    QString Text(int row) const;
    QString Tag(int row) const;
    // Sub-item n (from 1) of a row; "" when it has none.
    QString SubItem(int row, int n) const;
    // The first row whose key equals key without regard to case; -1 when there is none.
    int FindKey(const QString &key) const;
    void Add(ListItem item);
    // Makes room for this many items in all, ahead of adding them.
    void Reserve(int count) { m_model->reserve(count); }
    // Adding many items: each is filled in place after the others, and the views hear of all
    // those staged so far in one step at ShowStaged(). Until then Count() leaves them out.
    ListItem &Stage() { return m_model->stage(); }
    int StagedCount() const { return m_model->stagedCount(); }
    void ShowStaged();
    void Remove(int row);
    // Removes the rows (positions in any order), each run of neighbouring rows in one step.
    void RemoveRows(std::vector<int> rows);
    void Clear();
    void SetIcon(int row, int icon);

    // ---- Selection ----
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    // The selected item: the current row when it is selected, else the first selected row; -1 for none.
    int SelectedItem() const;
    // Selects this row alone and makes it the current one.
    void SetSelectedItem(int row);
    // The selected rows in the list's order.
    std::vector<int> SelectedRows() const;
    void EnsureVisible(int row);
    // The row under a point of the current view's viewport; -1 for none.
    // The rows the current view shows now, first and last; (-1, -1) when it shows none.
    std::pair<int, int> VisibleRows() const;

    // Sorts the items by a column's texts without regard to case (0 the text, n sub-item n).
    void Sort(int column, Qt::SortOrder order);
    // Opens the editor on a row's text.
    void StartLabelEdit(int row);
    // Lays the items of a picture view out now rather than when it is next painted.
    void Arrange();

private:
    void UpdateCellSize();
    void MeasureTexts(int first, int last);

    ListItemModel *m_model;
    QStackedWidget *m_stack;
    QListView *m_iconView;
    QTreeView *m_reportView;
    int m_view = lvwReport;
    QSize m_largeIcon{32, 32};
    QSize m_smallIcon{16, 16};
    // The widest item text in pixels, for the uniform cells of the small-icon and list views;
    // measured only while one of them is shown (m_textsMeasured says whether every row counts).
    int m_widestText = 0;
    int m_longestText = 0;
    bool m_textsMeasured = true;
};
