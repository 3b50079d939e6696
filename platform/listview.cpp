#include "platform/listview.h"

#include <QHeaderView>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

ListView::ListView(QWidget *parent) : QWidget(parent)
{
    m_model = new QStandardItemModel(this);
    m_stack = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_iconView = new QListView(m_stack);
    m_iconView->setModel(m_model);
    m_iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_iconView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setUniformItemSizes(false);

    m_reportView = new QTreeView(m_stack);
    m_reportView->setModel(m_model);
    m_reportView->setSelectionModel(m_iconView->selectionModel());
    m_reportView->setRootIsDecorated(false);
    m_reportView->setItemsExpandable(false);
    m_reportView->setUniformRowHeights(true);
    m_reportView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_reportView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_reportView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_reportView->header()->setStretchLastSection(false);
    m_reportView->header()->setSectionsClickable(true);

    m_stack->addWidget(m_iconView);
    m_stack->addWidget(m_reportView);
    SetView(lvwReport);
}

QItemSelectionModel *ListView::selectionModel() const { return m_iconView->selectionModel(); }

QAbstractItemView *ListView::currentView() const
{
    return m_view == lvwReport ? static_cast<QAbstractItemView *>(m_reportView) : m_iconView;
}

void ListView::SetView(int view)
{
    m_view = view;
    switch (view) {
    case lvwIcon:
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(m_largeIcon);
        m_iconView->setGridSize(QSize());
        m_iconView->setWordWrap(true);
        break;
    case lvwSmallIcon:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(QListView::LeftToRight);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(m_smallIcon);
        break;
    case lvwList:
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setFlow(QListView::TopToBottom);
        m_iconView->setWrapping(true);
        m_iconView->setIconSize(m_smallIcon);
        break;
    default:
        m_view = lvwReport;
        m_reportView->setIconSize(m_smallIcon);
        break;
    }
    // Icon and list modes lay out column 0 only; the report shows every column.
    m_stack->setCurrentWidget(currentView());
}

void ListView::SetColumnHeaders(const QStringList &headers)
{
    m_model->setColumnCount(int(headers.size()));
    m_model->setHorizontalHeaderLabels(headers);
}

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
    if (m_view == lvwIcon)
        m_iconView->setIconSize(size);
}

void ListView::SetSmallIconSize(QSize size)
{
    m_smallIcon = size;
    if (m_view != lvwIcon)
        currentView()->setIconSize(size);
}
