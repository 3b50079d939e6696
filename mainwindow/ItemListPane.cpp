// The item list's make-up and wiring, its renaming and sorting, its mouse and its balloons.
#include "mainwindow/ItemListPane.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/ErrorTrap.h"
#include "controls/CategoryTree.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/basToolTips.h"
#include "mainwindow/frmMain.h"
#include "core/ItemRowFormat.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/listviewdelegate.h"
#include "platform/msgbox.h"
#include "platform/popupmenu.h"
#include "platform/statusbar.h"
#include "platform/units.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Runs in-place renames through the list's before- and after-edit handlers; rows keep the list's
// own height.
class ItemLabelDelegate : public ListViewDelegate {
public:
    ItemLabelDelegate(ItemListPane *pane, QObject *parent) : ListViewDelegate(parent), m_pane(pane) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 0 || !m_pane)
            return nullptr;
        bool cancel = false;
        m_pane->lstItemViewer_BeforeLabelEdit(cancel);
        if (cancel)
            return nullptr;
        return ListViewDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (!m_pane)
            return;
        const QString text = editor->property("text").toString();
        bool cancel = false;
        m_pane->lstItemViewer_AfterLabelEdit(cancel, text);
        if (!cancel) {
            model->setData(index, text, Qt::EditRole);
            return;
        }
        // A box said why the name was refused. Its closing leaves the keyboard to whatever
        // follows the closed editor (the category tree, where F2 and Delete act on the
        // category): it goes back to the list and the item instead.
        if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
            QTimer::singleShot(0, view, [view, item = QPersistentModelIndex(index)] {
                view->setFocus(Qt::OtherFocusReason);
                if (item.isValid())
                    view->selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
            });
        }
    }

private:
    QPointer<ItemListPane> m_pane; // the views may outlive the pane in the window's teardown
};

} // namespace

ItemListPane::ItemListPane(frmMain *window, QWidget *parent, QTreeWidget *tree, StatusBar *status,
                           ImageList *thumbnails, ImageList *smallIcons, const Menus &menus,
                           std::function<void(const QString &)> showDetailsTitle)
    : m_window(window), tvwMain(tree), stbMain(status), imlThumbnails(thumbnails), imlSmallIcons(smallIcons),
      m_menus(menus), m_showDetailsTitle(std::move(showDetailsTitle))
{
    lstItemViewer = new ListView(parent);
    lstItemViewer->setObjectName(QStringLiteral("lstItemViewer"));
    lstItemViewer->SetColumnHeaders({QStringLiteral("Name"), QStringLiteral("File Size"), QStringLiteral("Dimensions"),
                                     QStringLiteral("Type"), QStringLiteral("Tips")});
    lstItemViewer->SetColumnWidth(0, TwipsToPixels(2880));
    lstItemViewer->SetColumnWidth(1, TwipsToPixels(1200));
    lstItemViewer->SetColumnWidth(2, TwipsToPixels(1200));
    lstItemViewer->SetColumnWidth(3, TwipsToPixels(900));
    lstItemViewer->SetColumnWidth(4, 0);
    lstItemViewer->SetSmallIconSize(imlSmallIcons->ImageSize());
    lstItemViewer->SetLargeIconSize(imlThumbnails->ImageSize());

    tmrSort = new QTimer(window);
    tmrSort->setObjectName(QStringLiteral("tmrSort"));
    tmrSort->setInterval(500);
}

ItemListPane::~ItemListPane() = default;

QLabel *ItemListPane::StatusPanel1() const { return stbMain->Panels(1); }

void ItemListPane::SetItemCountText(const QString &text)
{
    if (QLabel *count = stbMain->Panels(QStringLiteral("IMAGECOUNT")))
        count->setText(text);
}

// ---- Wiring ----

void ItemListPane::WireItemList()
{
    lstItemViewer->SetIcons(imlThumbnails);
    lstItemViewer->SetSmallIcons(imlSmallIcons);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(lstItemViewer->iconView()),
                                    static_cast<QAbstractItemView *>(lstItemViewer->reportView())}) {
        auto *delegate = new ItemLabelDelegate(this, view);
        view->setItemDelegate(delegate);
        // An edit closed without a commit (Escape) ends the edit all the same.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_window->SetLabelEditing(false); });
        view->setMouseTracking(true);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { lstItemViewer_ItemClick(); });
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &) { lstItemViewer_DblClick(); });
        auto *hook = new EventHook(view->viewport(), [this, view](QObject *, QEvent *event) {
            switch (event->type()) {
            case QEvent::MouseMove: {
                auto *me = static_cast<QMouseEvent *>(event);
                const QPoint p = me->position().toPoint();
                if ((me->buttons() & Qt::LeftButton) && !m_dragStart.isNull()
                    && (p - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                    m_window->lstItemViewer_OLEStartDrag();
                    m_dragStart = QPoint();
                }
                lstItemViewer_MouseMove(view, p);
                break;
            }
            case QEvent::MouseButtonPress: {
                auto *me = static_cast<QMouseEvent *>(event);
                m_dragStart = me->button() == Qt::LeftButton ? me->position().toPoint() : QPoint();
                break;
            }
            case QEvent::MouseButtonRelease: {
                auto *me = static_cast<QMouseEvent *>(event);
                m_dragStart = QPoint();
                if (me->button() == Qt::RightButton)
                    lstItemViewer_MouseUp(view, me->position().toPoint());
                break;
            }
            default: break;
            }
            return false;
        });
        view->viewport()->installEventFilter(hook);
    }
    connect(lstItemViewer->reportView()->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { lstItemViewer_ColumnClick(logical); });
    // The details follow the selection once it has changed: a click moves the current item before
    // it selects, and a quick release may be handled in between. Rows that go (a delete) take their
    // selection with them; the command that removes them shows the details once it is done.
    connect(lstItemViewer->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_bRowsGoing = true; });
    connect(lstItemViewer->model(), &QAbstractItemModel::rowsRemoved, this, [this] { m_bRowsGoing = false; });
    // A balloon never outlives its item: when rows go, the tooltip takes the text of what is now
    // under the pointer, and with nothing there the balloon goes.
    const auto retip = [this] {
        QAbstractItemView *view = lstItemViewer->currentView();
        if (!view)
            return;
        const QPoint p = view->viewport()->mapFromGlobal(QCursor::pos());
        lstItemViewer_MouseMove(view, view->viewport()->rect().contains(p) ? p : QPoint(-1, -1));
    };
    connect(lstItemViewer->model(), &QAbstractItemModel::rowsRemoved, this, retip);
    connect(lstItemViewer->model(), &QAbstractItemModel::modelReset, this, retip);
    connect(lstItemViewer->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_bListBusy && !m_bRowsGoing)
            lstItemViewer_ItemClick();
    });
    connect(tmrSort, &QTimer::timeout, this, [this] { tmrSort_Timer(); });
}

// ---- Views ----

void ItemListPane::ChangeView(int view)
{
    trapped(QStringLiteral("Tovrin - frmMain.ChangeView"), [&] {
        // The small pictures are there in every view: away from the thumbnails only the shown
        // picture changes.
        if (view >= 0 && view <= 3)
            lstItemViewer->SetView(view);
        m_menus.viewDetails->setChecked(view == 3);
        m_menus.viewIcons->setChecked(view == 1);
        m_menus.viewList->setChecked(view == 2);
        m_menus.viewThumb->setChecked(view == 0);
        if (view == 0)
            LoadCategoryItems(QString(), QString());
        g.settings.ListViewType = view;
    });
}

// ---- Renaming ----

void ItemListPane::lstItemViewer_StartRename() { lstItemViewer->StartLabelEdit(lstItemViewer->SelectedItem()); }

void ItemListPane::lstItemViewer_BeforeLabelEdit(bool &cancel)
{
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_BeforeLabelEdit"), [&] {
        if (lstItemViewer->SelectedItem() < 0)
            return;
        if (!CatalogueIsOpen())
            cancel = true;
        if (!cancel)
            m_window->SetLabelEditing(true);
    });
}

void ItemListPane::lstItemViewer_AfterLabelEdit(bool &cancel, const QString &newText)
{
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_AfterLabelEdit"), [&] {
        if (newText.trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Image names may not be blank."), vb::vbExclamation, QStringLiteral("Images"));
            cancel = true;
        } else if (const int row = lstItemViewer->SelectedItem(); row >= 0) {
            if (SetItemTitle(lstItemViewer->Key(row), newText)) {
                tmrSort->start();
                // The details panel shows the selected item, which is the one renamed.
                m_showDetailsTitle(newText);
            } else
                cancel = true; // the stored title did not change: the list keeps it too
        }
    });
    m_window->SetLabelEditing(false);
}

// ---- Sorting ----

void ItemListPane::tmrSort_Timer()
{
    trapped(QStringLiteral("Tovrin - frmMain.tmrSort_Timer"), [&] {
        tmrSort->stop();
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == tvwMain || tvwMain->isAncestorOf(focus))) {
            m_window->SortTree();
        } else {
            m_bListSorted = true;
            lstItemViewer->Sort(m_iListSortKey, m_listSortOrder);
        }
    });
}

void ItemListPane::lstItemViewer_ColumnClick(int column)
{
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_ColumnClick"), [&] {
        m_iListSortKey = column;
        m_listSortOrder = m_listSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_bListSorted = true;
        lstItemViewer->Sort(m_iListSortKey, m_listSortOrder);
    });
}

// ---- Mouse ----

void ItemListPane::lstItemViewer_ItemClick()
{
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_ItemClick"), [&] { m_window->LoadItemDetails(); });
}

void ItemListPane::lstItemViewer_DblClick() { m_window->LaunchFile(0); }

QString ItemListPane::ListToolTipTextAt(QAbstractItemView *view, const QPoint &point) const
{
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid())
        return QString();
    const ListItem &item = lstItemViewer->Item(index.row());
    return ItemRowFormat::TooltipText(item.text, item.columnText(1), item.columnText(2), item.columnText(3));
}

void ItemListPane::lstItemViewer_MouseMove(QAbstractItemView *view, const QPoint &point)
{
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_MouseMove"), [&] {
        // Composed once; the tooltip is replaced only when its text changes.
        const QString text = ListToolTipTextAt(view, point);
        if (text == m_sListToolTipText)
            return;
        m_sListToolTipText = text;
        SetListToolTipText(text);
    });
}

void ItemListPane::lstItemViewer_MouseUp(QAbstractItemView *view, const QPoint &point)
{
    // The press selected the item, and the details it loads let events through: a release that
    // arrives meanwhile opens the menu once that is done, on the item's details and commands.
    if (m_window->IsPumpingEvents()) {
        QTimer::singleShot(0, this, [this, view = QPointer<QAbstractItemView>(view), point] {
            if (view && !m_window->IsUnloaded())
                lstItemViewer_MouseUp(view, point);
        });
        return;
    }
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_MouseUp"), [&] {
        const QModelIndex index = view->indexAt(point);
        if (!index.isValid())
            return;
        m_menus.editFileReference->menuAction()->setEnabled(!lstItemViewer->Tag(index.row()).isEmpty());
        m_menus.editCopyBar->setVisible(false);
        m_menus.editAddCategory->setVisible(false);
        m_menus.editAddSubCategory->setVisible(false);
        PopupMenu(m_menus.edit, view->viewport()->mapToGlobal(point));
        m_menus.editCopyBar->setVisible(true);
        m_menus.editAddCategory->setVisible(true);
        m_menus.editAddSubCategory->setVisible(true);
    });
}

void ItemListPane::lstItemViewer_OLEStartDrag(QString &dragCategoryKey)
{
    trapped(QStringLiteral("Tovrin - frmMain.lstItemViewer_OLEStartDrag"), [&] {
        dragCategoryKey = tvwMain->currentItem() ? CategoryTree::NodeKey(tvwMain->currentItem()) : QString();
    });
}

// ---- Balloons ----

void ItemListPane::AttachToolTips(QWidget *form)
{
    QString why;
    oToolTips = CreateToolTips(&why);
    if (!oToolTips)
        raiseError(kCantCreateObject, why);
    CheckHR(oToolTips->put_FormhWnd(HandleOfWidget(form)));
    ComPtr<IDispatch> list = ControlObject(lstItemViewer);
    IDispatch *control = list.get();
    _ToolTip *tip = nullptr;
    BSTR empty = ToBSTR(QString());
    const HRESULT added = oToolTips->Add(&control, empty, nullptr, &tip);
    SysFreeString(empty);
    if (tip)
        tip->Release();
    CheckHR(added);
}

void ItemListPane::ReleaseToolTips() { oToolTips.reset(); }

void ItemListPane::SetListToolTipText(const QString &text)
{
    // Without the tooltip library (it could not be created at load) the list shows no balloon.
    if (!oToolTips)
        return;
    IDispatch *control = ControlDispatch(lstItemViewer);
    VARIANT index = MakeVariantDispatch(control);
    if (control)
        control->Release();
    _ToolTip *tip = nullptr;
    const HRESULT found = oToolTips->get_Item(&index, &tip);
    VariantClear(&index);
    if (FAILED(found) || !tip)
        raiseError(IsVbErrorHResult(found) ? VbErrorNumberOf(found) : vberr::ObjectDoesNotSupport);
    BSTR value = ToBSTR(text);
    tip->put_Text(value);
    SysFreeString(value);
    tip->Release();
}

// ---- Layout ----

void ItemListPane::FitFirstColumn()
{
    int others = 0;
    layoutStep([&] {
        const int columns = lstItemViewer->model()->columnCount();
        for (int i = 1; i < columns; ++i)
            others += lstItemViewer->ColumnWidth(i);
    });
    layoutStep([&] {
        // The list's width inside its border, so the columns never need a scroll bar of a few pixels.
        const int spare = lstItemViewer->width() - 2 * lstItemViewer->reportView()->frameWidth() - others;
        if (PixelsToTwips(spare) > 1500)
            lstItemViewer->SetColumnWidth(0, spare);
    });
}
