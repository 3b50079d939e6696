/*
 * Shows one item model through two Qt views in a stack: a QListView for the icon, small-icon and
 * list modes and a QTreeView for the report. They share one selection model, so a change of mode
 * keeps the selection. New rows are staged in the model and revealed by ShowStaged(). In the
 * small-icon and list modes the widest text sets one cell size for all items, so texts are
 * measured there as rows arrive; rows shown in another mode clear m_textsMeasured, and SetView()
 * catches up when it switches.
 */
#include "platform/listview.h"

#include "platform/imagelist.h"
#include "platform/listviewdelegate.h"

#include <algorithm>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// A text in the small-icon and list views is cut short beyond this width (with an ellipsis), so one
// long title does not make every cell as wide as the window.
constexpr int kMaxTextWidth = 320;
} // namespace

ListView::ListView(QWidget *parent) : QWidget(parent)
{
    m_model = new ListItemModel(this);
    m_stack = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_iconView = new QListView(m_stack);
    m_iconView->setModel(m_model);
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_iconView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_iconView->setResizeMode(QListView::Adjust);
    // Every cell has the model's one size, so a layout never measures the items one by one.
    m_iconView->setUniformItemSizes(true);

    m_reportView = new QTreeView(m_stack);
    m_reportView->setModel(m_model);
    // setModel() gives each view a selection model of its own, so the shared one can be set only
    // after both views have the model. In the reverse order the tree would go back to a separate
    // selection.
    m_reportView->setSelectionModel(m_iconView->selectionModel());
    m_reportView->setRootIsDecorated(false);
    m_reportView->setItemsExpandable(false);
    // One row's height for all (no row is measured on its own); the delegate makes it the
    // height of a row with its picture, whatever the first row holds.
    m_reportView->setUniformRowHeights(true);
    m_reportView->setItemDelegate(new ListViewDelegate(m_reportView));
    m_reportView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_reportView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_reportView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Otherwise the last column would be stretched over the free space, whatever width
    // SetColumnWidth() gave it.
    m_reportView->header()->setStretchLastSection(false);
    m_reportView->header()->setSectionsClickable(true);

    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_reportView);
    // A renamed item may be the widest one now.
    connect(m_model, &ListItemModel::textChanged, this, [this](int row) {
        // The other modes do not derive their cell size from the texts.
        if (m_view == lvwSmallIcon || m_view == lvwList) {
            MeasureTexts(row, row);
            UpdateCellSize();
        }
    });
    // Comes last because it uses the model, both views and the stack.
    SetView(lvwReport);
}

QAbstractItemModel *ListView::model() const { return m_model; }

QItemSelectionModel *ListView::selectionModel() const { return m_iconView->selectionModel(); }

QAbstractItemView *ListView::currentView() const
{
    return m_view == lvwReport ? static_cast<QAbstractItemView *>(m_reportView) : m_iconView;
}

void ListView::SetView(int view)
{
    // Set before the rest, since currentView() and UpdateCellSize() read it. An unknown value ends
    // up as the report in the default branch.
    m_view = view;
    switch (view) {
    case lvwIcon:
        // QListView leaves properties that were set earlier alone when its view mode changes, so
        // each mode states its own flow, icon size and word wrap.
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setIconSize(m_largeIcon);
        m_iconView->setWordWrap(true);
        break;
    case lvwSmallIcon:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setIconSize(m_smallIcon);
        m_iconView->setWordWrap(false);
        break;
    case lvwList:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(QListView::TopToBottom);
        m_iconView->setIconSize(m_smallIcon);
        m_iconView->setWordWrap(false);
        break;
    default:
        m_view = lvwReport;
        m_reportView->setIconSize(m_smallIcon);
        break;
    }
    if (m_view != lvwReport) {
        // Items stay where the layout puts them; a drag carries them out of the list.
        m_iconView->setMovement(QListView::Static);
        m_iconView->setWrapping(true);
    }
    // Rows that arrived in another mode are measured now, before UpdateCellSize() below reads the
    // widest text.
    if ((m_view == lvwSmallIcon || m_view == lvwList) && !m_textsMeasured)
        MeasureTexts(0, Count() - 1);
    m_model->setLargePicturesShown(m_view == lvwIcon);
    UpdateCellSize();
    // Icon and list modes lay out column 0 only; the report shows every column.
    m_stack->setCurrentWidget(currentView());
}

// Raises the longest length and the widest width seen so far. Neither goes down before Clear(), so
// removing or shortening the widest text leaves the cells as wide as they were.
void ListView::MeasureTexts(int first, int last)
{
    const QFontMetrics metrics = m_iconView->fontMetrics();
    for (int row = std::max(first, 0); row <= last && row < Count(); ++row) {
        const QString &text = m_model->item(row).text;
        const int length = int(text.size());
        m_longestText = std::max(m_longestText, length);
        // Only a text about as long as the longest one so far may be the widest.
        if (m_widestText >= kMaxTextWidth || length * 5 < m_longestText * 3)
            continue;
        m_widestText = std::max(m_widestText, std::min(metrics.horizontalAdvance(text), kMaxTextWidth));
    }
    // A pass over part of the rows leaves the flag as it was. An empty list, where last is -1,
    // counts as measured.
    if (first <= 0 && last >= Count() - 1)
        m_textsMeasured = true;
}

void ListView::UpdateCellSize()
{
    const QFontMetrics metrics = m_iconView->fontMetrics();
    const int line = metrics.height();
    QSize cell, grid;
    switch (m_view) {
    case lvwIcon:
        // The picture above up to two lines of its name.
        cell = QSize(std::max(m_largeIcon.width(), 8 * metrics.averageCharWidth()) + 12,
                     m_largeIcon.height() + 2 * line + 10);
        // The grid is the distance from one cell to the next, so what it adds to the cell is the
        // gap between items.
        grid = cell + QSize(4, 4);
        break;
    case lvwSmallIcon:
    case lvwList:
        // With a 16 pixel picture and a widest text of 200 the cell is 16 + 200 + 14 = 230 wide
        // and the grid 238. The minimum of four average characters keeps cells usable when texts
        // are short or absent.
        cell = QSize(m_smallIcon.width() + std::max(m_widestText, 4 * metrics.averageCharWidth()) + 14,
                     std::max(m_smallIcon.height(), line) + 4);
        grid = cell + QSize(8, 0);
        break;
    default: break;
    }
    // In the report the cell is still an invalid QSize, so the model gives no size hint and the
    // tree takes the row height from its delegate.
    m_model->setCellSize(cell);
    // Setting the grid makes QListView lay out its items again, so an equal one is not set.
    if (m_view != lvwReport && m_iconView->gridSize() != grid)
        m_iconView->setGridSize(grid);
}

void ListView::SetColumnHeaders(const QStringList &headers) { m_model->setHeaders(headers); }

int ListView::ColumnWidth(int column) const { return m_reportView->columnWidth(column); }

void ListView::SetColumnWidth(int column, int width)
{
    m_reportView->setColumnWidth(column, width);
    if (width == 0)
        m_reportView->header()->setSectionHidden(column, true);
}

void ListView::SetLargeIconSize(QSize size)
{
    m_largeIcon = size;
    // In another mode the size is just stored; SetView() applies it when the icon mode is chosen.
    if (m_view == lvwIcon) {
        m_iconView->setIconSize(size);
        UpdateCellSize();
    }
}

void ListView::SetSmallIconSize(QSize size)
{
    m_smallIcon = size;
    if (m_view != lvwIcon) {
        // The small size serves both views. Only the one in use gets it here; the other receives
        // it from SetView().
        currentView()->setIconSize(size);
        UpdateCellSize();
    }
}

void ListView::SetIcons(ImageList *list) { m_model->setLargePictures(list); }

void ListView::SetSmallIcons(ImageList *list) { m_model->setSmallPictures(list); }

// ---- Items ----

int ListView::Count() const { return m_model->rowCount(); }

// The row must exist, as the model does not check it. The reference points into the model's vector
// and must not be kept across a change of its rows.
const ListItem &ListView::Item(int row) const { return m_model->item(row); }

QString ListView::Key(int row) const { return row >= 0 && row < Count() ? Item(row).key : QString(); }

QString ListView::Text(int row) const { return row >= 0 && row < Count() ? Item(row).text : QString(); }

QString ListView::Tag(int row) const { return row >= 0 && row < Count() ? Item(row).tag : QString(); }

QString ListView::SubItem(int row, int n) const
{
    return row >= 0 && row < Count() && n >= 1 ? Item(row).columnText(n) : QString();
}

int ListView::FindKey(const QString &key) const
{
    // Count() covers the shown rows alone, so a staged item is not found. Of equal keys the first
    // row wins.
    for (int row = 0; row < Count(); ++row)
        if (Item(row).key.compare(key, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void ListView::Add(ListItem item)
{
    Stage() = std::move(item);
    // Rows staged earlier come into view together with this one.
    ShowStaged();
}

void ListView::ShowStaged()
{
    // Taken before the staged rows are shown: the old count is the position of the first new row,
    // so only the new texts are measured.
    const int first = Count();
    m_model->showStaged();
    if (m_view == lvwSmallIcon || m_view == lvwList) {
        const int widest = m_widestText;
        MeasureTexts(first, Count() - 1);
        if (m_widestText != widest)
            UpdateCellSize();
    } else if (Count() > first) {
        // Widths are not needed in this mode, so measuring waits until SetView() switches to one
        // that uses them.
        m_textsMeasured = false;
    }
}

void ListView::Remove(int row) { m_model->removeRows(row, 1); }

void ListView::RemoveRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last run up, so the positions below stay valid.
    size_t end = rows.size();
    // Each pass takes one run of neighbouring rows, from start up to but not including end. Rows
    // 7, 3, 2, 8, 3 have become 2, 3, 7, 8 and go in two removals, 7 to 8 and then 2 to 3, so the
    // views are told twice instead of four times.
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        m_model->removeRows(rows[start], int(end - start));
        end = start;
    }
}

void ListView::Clear()
{
    m_model->clear();
    m_widestText = 0;
    m_longestText = 0;
    // Nothing is left to measure; rows shown later in a mode without text widths clear the flag
    // again.
    m_textsMeasured = true;
    if (m_view == lvwSmallIcon || m_view == lvwList)
        UpdateCellSize();
}

void ListView::SetIcon(int row, int icon) { m_model->setIcon(row, icon); }

// ---- Selection ----

bool ListView::Selected(int row) const { return selectionModel()->isRowSelected(row, QModelIndex()); }

void ListView::SetSelected(int row, bool selected)
{
    if (row < 0 || row >= Count())
        return;
    // Selects the row in every column, because isRowSelected() in Selected() is true only for a
    // fully selected row.
    selectionModel()->select(m_model->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                 | QItemSelectionModel::Rows);
}

int ListView::SelectedItem() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    // The current item has the focus but need not be selected, for example after it was deselected
    // on its own. The topmost selected row then stands in, or -1 when there is none.
    if (current.isValid() && Selected(current.row()))
        return current.row();
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void ListView::SetSelectedItem(int row)
{
    if (row < 0 || row >= Count())
        return;
    // Drops the rest of the selection and makes the row current, so SelectedItem() then returns
    // it.
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> ListView::SelectedRows() const
{
    // From the selection's ranges, so a large selection is not split into one index per cell.
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    // Two ranges may cover different columns of the same row, so a row can occur twice until this
    // point.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListView::EnsureVisible(int row)
{
    if (row >= 0 && row < Count())
        currentView()->scrollTo(m_model->index(row, 0));
}

std::pair<int, int> ListView::VisibleRows() const
{
    if (Count() == 0)
        return {-1, -1};
    // The rows of every view run in order across the viewport, so the visible ones lie between
    // those at its top and bottom edges; points are probed every half cell along both.
    QAbstractItemView *view = currentView();
    const QSize area = view->viewport()->size();
    // A report row spans the whole width, so a few points across are enough. In a 400 by 300
    // viewport the steps are 200 and 2: x takes 2 and 202, y takes 2 and 4 at the top, 298 and 296
    // at the bottom.
    const QSize grid = m_view == lvwReport ? QSize(area.width(), 1) : m_iconView->gridSize();
    const int stepX = std::max(4, grid.width() / 2);
    // The lower limits keep both steps above zero; with a step of 0 the loops below would not end.
    const int stepY = std::max(2, std::min(grid.height() / 2, area.height() / 2));
    int first = -1, last = -1;
    const auto probe = [&](int x, int y) {
        const QModelIndex index = view->indexAt(QPoint(x, y));
        // Gaps between cells and the space after the last item have no index and do not count.
        if (!index.isValid())
            return;
        first = first < 0 ? index.row() : std::min(first, index.row());
        last = std::max(last, index.row());
    };
    for (int x = 2; x < area.width(); x += stepX) {
        // Up to two points half a cell apart are tried at each edge, since one of them may fall
        // into a gap.
        for (int y = 2; y < std::min(area.height(), 2 + 2 * stepY); y += stepY)
            probe(x, y);
        for (int y = area.height() - 2; y > std::max(0, area.height() - 2 - 2 * stepY); y -= stepY)
            probe(x, y);
    }
    // No point met an item, which gives the same answer as an empty list.
    if (first < 0)
        return {-1, -1};
    return {first, last};
}

void ListView::Sort(int column, Qt::SortOrder order) { m_model->sort(column, order); }

void ListView::StartLabelEdit(int row)
{
    // Column 0 is the one the model lets the user edit. The new text comes back through setData()
    // and textChanged, where the constructor's handler measures it.
    if (row >= 0 && row < Count())
        currentView()->edit(m_model->index(row, 0));
}

void ListView::Arrange()
{
    // The other three modes share this view, which is laid out at once; the report has no free
    // positions to arrange.
    if (m_view != lvwReport)
        m_iconView->doItemsLayout();
}
