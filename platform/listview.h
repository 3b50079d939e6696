// A list view with four views over one item model: large icons (0), small icons (1), list (2) and
// a report with column headers (3). Each item is a row; column 0 holds the text, key, tag and
// pictures, the other columns the sub-items. Both views share the model and the selection.
#pragma once
#include <QWidget>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;

class ListView : public QWidget {
    Q_OBJECT
public:
    enum View { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
    // Data roles of column 0.
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int TagRole = Qt::UserRole + 2;
    static constexpr int IconIndexRole = Qt::UserRole + 3;
    static constexpr int SmallIconIndexRole = Qt::UserRole + 4;

    explicit ListView(QWidget *parent = nullptr);

    QStandardItemModel *model() const { return m_model; }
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

private:
    QStandardItemModel *m_model;
    QStackedWidget *m_stack;
    QListView *m_iconView;
    QTreeView *m_reportView;
    int m_view = lvwReport;
    QSize m_largeIcon{32, 32};
    QSize m_smallIcon{16, 16};
};
