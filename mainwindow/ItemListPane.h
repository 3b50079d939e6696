// The main window's item list (lstItemViewer): the selected category's items in four views, filled
// by a load that reads the rows as they come and makes the thumbnails on workers, renamed in place,
// sorted by column, with a balloon over each item and the Edit menu on a right click.
#pragma once
#include "platform/com/unknown.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class frmMain;
class ImageList;
class ListView;
class StatusBar;
class QAbstractItemView;
class QAction;
class QImage;
class QLabel;
class QMenu;
class QPersistentModelIndex;
class QTimer;
class QTreeWidget;
class QWidget;
struct _ToolTips;

class ItemListPane : public QObject {
public:
    // The window's menu entries the list shows or changes: the Edit menu as its right-click menu,
    // and the View menu's checks.
    struct Menus {
        QMenu *edit = nullptr;
        QMenu *editFileReference = nullptr;
        QAction *editCopyBar = nullptr;
        QAction *editAddCategory = nullptr;
        QAction *editAddSubCategory = nullptr;
        QAction *viewThumb = nullptr;
        QAction *viewIcons = nullptr;
        QAction *viewList = nullptr;
        QAction *viewDetails = nullptr;
    };

    // Builds the list in parent and the sort timer on the window. tree: the category tree whose
    // current node the list shows; thumbnails and smallIcons: the pictures of the views;
    // showDetailsTitle: writes a renamed item's new title into the details panel.
    ItemListPane(frmMain *window, QWidget *parent, QTreeWidget *tree, StatusBar *status, ImageList *thumbnails,
                 ImageList *smallIcons, const Menus &menus, std::function<void(const QString &)> showDetailsTitle);
    ~ItemListPane() override;
    ItemListPane(const ItemListPane &) = delete;
    ItemListPane &operator=(const ItemListPane &) = delete;

    ListView *list() const { return lstItemViewer; }
    // The timer that sorts again after a rename, the list's or the tree's.
    QTimer *sortTimer() const { return tmrSort; }

    // Connects the views, their delegates and mouse, the header and the sort timer.
    void WireItemList();

    void LoadCategoryItems(const QString &sCategoryKey, const QString &sSelectID);
    // The start-up's load shows the window as soon as the list has its first rows.
    void SetShowWithFirstRows(bool show) { m_bShowWithFirstRows = show; }
    void ChangeView(int view);
    void lstItemViewer_Clear();
    void lstItemViewer_StartRename();
    void SetItemCountText(const QString &text);
    // The first column takes the spare width, but only when it would be wider than 1500 twips.
    void FitFirstColumn();

    void lstItemViewer_BeforeLabelEdit(bool &cancel);
    void lstItemViewer_AfterLabelEdit(bool &cancel, const QString &newText);
    void lstItemViewer_ColumnClick(int column);
    void lstItemViewer_ItemClick();
    void lstItemViewer_DblClick();
    void lstItemViewer_MouseMove(QAbstractItemView *view, const QPoint &point);
    void lstItemViewer_MouseUp(QAbstractItemView *view, const QPoint &point);
    // Sets the category key the drag carries: the tree's current node.
    void lstItemViewer_OLEStartDrag(QString &dragCategoryKey);
    void tmrSort_Timer();
    QString ListToolTipTextAt(QAbstractItemView *view, const QPoint &point) const;

    // The balloons over the list: made at the window's load for form, gone at its unload. Raises the
    // error when the tooltip library cannot be made or take the list; the list then has none.
    void AttachToolTips(QWidget *form);
    void ReleaseToolTips();
    bool hasToolTips() const { return bool(oToolTips); }

private:
    class Load; // one run of LoadCategoryItems
    void ApplyThumbnail(const QPersistentModelIndex &row, const QImage &image);
    void SetListToolTipText(const QString &text);
    QLabel *StatusPanel1() const;

    frmMain *m_window;
    QTreeWidget *tvwMain;
    StatusBar *stbMain;
    ImageList *imlThumbnails;
    ImageList *imlSmallIcons;
    Menus m_menus;
    std::function<void(const QString &)> m_showDetailsTitle;
    ListView *lstItemViewer = nullptr;
    QTimer *tmrSort = nullptr;
    ComPtr<_ToolTips> oToolTips; // empty when the tooltip library could not be created

    bool m_bListBusy = false;          // LoadCategoryItems' own busy flag
    bool m_bShowWithFirstRows = false; // the load shows the window once the list has rows
    bool m_bRowsGoing = false;         // rows are being removed from the list
    bool m_bPendingLoad = false;       // a load asked for while one ran: runs when it stops
    QString m_sPendingLoadKey;
    QString m_sPendingLoadID;
    std::shared_ptr<std::atomic<int>> m_thumbnailGeneration = std::make_shared<std::atomic<int>>(0);
    bool m_bListSorted = false;
    int m_iListSortKey = 0;
    Qt::SortOrder m_listSortOrder = Qt::AscendingOrder;
    QString m_sListToolTipText;
    QPoint m_dragStart;
};
