// The item list and its views.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basImage.h"
#include "core/basMain.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "mainwindow/DetailsPanel.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/ItemListFill.h"
#include "core/ItemRowReader.h"
#include "core/ItemRowFormat.h"
#include "platform/com/hostcontrol.h"
#include "platform/fs.h"
#include "tooltips/Hoverly.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/popupmenu.h"
#include "platform/statusbar.h"
#include "platform/units.h"

#include <QCursor>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSet>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace doc = CategoryTreeDocument;

namespace {

// Runs in-place renames through the window's before- and after-edit handlers.
class ItemLabelDelegate : public QStyledItemDelegate {
public:
    ItemLabelDelegate(frmMain *window, QObject *parent) : QStyledItemDelegate(parent), m_window(window) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != 0)
            return nullptr;
        bool cancel = false;
        m_window->lstItemViewer_BeforeLabelEdit(cancel);
        if (cancel)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = editor->property("text").toString();
        bool cancel = false;
        m_window->lstItemViewer_AfterLabelEdit(cancel, text);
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
    frmMain *m_window;
};

int clampThumbnailSide(int side)
{
    // A hand-edited config.ini may hold 0 or a huge value: keep to the preferences' range.
    return std::clamp(side, 20, 500);
}

// The category's rows: condition and ordering built from the key, never from stored SQL.
QImage decodeThumbnail(const QByteArray &bytes, int width, int height, const std::shared_ptr<std::atomic<int>> &generation,
                       int mine)
{
    if (generation->load() != mine)
        return QImage();
    return LoadPictureFromBytes(bytes, width, height, 0x00FFFFFF, true);
}

} // namespace

QLabel *frmMain::StatusPanel1() const { return stbMain->Panels(1); }

void frmMain::SetItemCountText(const QString &text)
{
    if (QLabel *count = stbMain->Panels(QStringLiteral("IMAGECOUNT")))
        count->setText(text);
}

// ---- Wiring ----

void frmMain::WireItemList()
{
    m_thumbnailGeneration = std::make_shared<std::atomic<int>>(0);
    lstItemViewer->SetIcons(imlThumbnails);
    lstItemViewer->SetSmallIcons(imlSmallIcons);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(lstItemViewer->iconView()),
                                    static_cast<QAbstractItemView *>(lstItemViewer->reportView())}) {
        auto *delegate = new ItemLabelDelegate(this, view);
        view->setItemDelegate(delegate);
        // An edit closed without a commit (Escape) ends the edit all the same.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_run.bLabelEditing = false; });
        view->setMouseTracking(true);
        view->setDragEnabled(true);
        view->setDragDropMode(QAbstractItemView::DragOnly);
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { lstItemViewer_ItemClick(); });
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { lstItemViewer_DblClick(); });
        auto *hook = new EventHook(view->viewport(), [this, view](QObject *, QEvent *event) {
            switch (event->type()) {
            case QEvent::MouseMove: {
                auto *me = static_cast<QMouseEvent *>(event);
                const QPoint p = me->position().toPoint();
                if ((me->buttons() & Qt::LeftButton) && !m_dragStart.isNull()
                    && (p - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                    lstItemViewer_OLEStartDrag();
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
            default:
                break;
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

// ---- Filling the list ----

void frmMain::lstItemViewer_Clear()
{
    m_thumbnailGeneration->fetch_add(1);
    lstItemViewer->Clear();
}

void frmMain::LoadCategoryItems(const QString &sCategoryKey, const QString &sSelectID)
{
    // Nothing new starts once the window is closing.
    if (!CatalogueIsOpen() || m_bUnloaded || m_bUnloadWaiting)
        return;
    if (m_bListBusy) {
        // A newer request cancels the running load and runs once it has stopped.
        m_sPendingLoadKey = sCategoryKey;
        m_sPendingLoadID = sSelectID;
        m_bPendingLoad = true;
        m_run.bCancelLoad = true;
        return;
    }
    m_bListBusy = true;
    const EventPumpScope pumping(this);
    QString key = sCategoryKey, id = sSelectID;
    for (;;) {
        RunItemLoad(key, id);
        if (!m_bPendingLoad || !CatalogueIsOpen() || m_bUnloaded || m_bUnloadWaiting)
            break;
        m_bPendingLoad = false;
        key = m_sPendingLoadKey;
        id = m_sPendingLoadID;
    }
    m_bPendingLoad = false;
    m_bListBusy = false;
}

void frmMain::RunItemLoad(QString K, const QString &S)
{
    const bool wasHourglass = IsHourglassPointer();
    QAbstractItemView *view = lstItemViewer->currentView();
    QPersistentModelIndex remembered;
    int inFlight = 0;
    try {
        m_run.bCancelLoad = false;
        lstItemViewer_Clear();
        LoadItemDetails();
        SetItemCountText(QStringLiteral("Items: please wait"));

        if (K.isEmpty() && tvwMain->currentItem())
            K = CategoryTree::NodeKey(tvwMain->currentItem());
        QTreeWidgetItem *node = CategoryTree::FindNode(tvwMain, K);
        if (!node) {
            SetItemCountText(QStringLiteral("Items: 0"));
            if (!K.isEmpty())
                Beep();
            return;
        }
        if (CategoryTree::NodeTag(node).isEmpty()) {
            SetItemCountText(QStringLiteral("Items: 0"));
            Beep();
            return;
        }
        SetHourglassPointer();
        if (QLabel *status = StatusPanel1())
            status->setText(QStringLiteral("Loading items from database, please wait...(press ESC to cancel)"));

        const QString nodeKey = CategoryTree::NodeKey(node);
        const void *const catalogue = CatalogueIdentity();
        const bool byTitle = CategoryRowsByTitle(nodeKey);
        const bool thumbnails = lstItemViewer->View() == ListView::lvwIcon;
        const int thumbW = clampThumbnailSide(g.settings.ThumbnailWidth);
        const int thumbH = clampThumbnailSide(g.settings.ThumbnailHeight);

        // The thumbnails and type pictures of the previous load go; the design pictures stay.
        while (imlThumbnails->Count() > 5)
            imlThumbnails->Remove(imlThumbnails->Count());
        // The shell pictures of a file type are added once per load, when the first row of that
        // type is read: the rows are read once, not again for their types.
        const auto addTypePictures = [this](const QString &type) {
            // The first picture added for a type stays; a type without one shows its type picture.
            const QIcon icon = FileTypeIcon(type);
            if (icon.isNull())
                return;
            if (imlSmallIcons->IndexOf(type) == 0)
                imlSmallIcons->Add(type, icon);
            if (imlThumbnails->IndexOf(type) == 0)
                imlThumbnails->Add(type, icon);
        };
        if (thumbnails)
            lstItemViewer->SetLargeIconSize(QSize(thumbW, thumbH));

        // Item pass. The rows are read as the engine produces them: a large category is never held
        // twice, once as a result and again as the list's items.
        int N = CategoryItemCount(nodeKey);
        int n = 0;
        // Whether the titles came in the user's order; if not, the list sorts them at the end.
        bool inUserOrder = true;
        QString previousTitle;
        lstItemViewer->Reserve(N);
        if (N > 0) {
            const std::unique_ptr<ItemListFill::RowReader> reader = ReadCategoryRows(nodeKey, N);
            ItemListFill::RowReader &rows = *reader;
            ItemListFill::ReadRow read;
            m_run.bLoading = true;
            const qint32 token = InitGDIPlus();
            Q_UNUSED(token);
            const int generation = m_thumbnailGeneration->load();
            QThreadPool *pool = QThreadPool::globalInstance();
            const int maxInFlight = std::max(2, pool->maxThreadCount() * 2);
            // The rows read wait, staged, until the view takes them in one step: between those
            // steps the view has nothing new to lay out or paint.
            ItemListFill::RowComposer compose(imlSmallIcons, imlThumbnails, thumbnails, addTypePictures);
            ItemListFill::ThumbnailQueue queue;
            QElapsedTimer sinceShown;
            sinceShown.start();
            qint64 pumpedAt = 0; // when the window system's input was last let in, from sinceShown
            const auto alive = m_listLoadAlive;

            // Starts thumbnails while workers are free: the rows the view shows first.
            std::function<void()> feed = [&] {
                // The events let in may have closed the catalogue: the load then stops, as for Escape.
                if (CatalogueIdentity() != catalogue)
                    m_run.bCancelLoad = true;
                int row = -1;
                qint64 rowid = 0;
                while (inFlight < maxInFlight && !m_run.bCancelLoad && queue.takeNext(lstItemViewer, row, rowid)) {
                    // The stored picture is decoded in memory on a worker, at the thumbnail's size.
                    QByteArray bytes;
                    try {
                        auto blob = OpenStoredFile(rowid);
                        bytes.resize(blob->size());
                        if (!bytes.isEmpty())
                            blob->read(bytes.data(), int(bytes.size()), 0);
                    } catch (const db::Error &) {
                        continue; // the row went meanwhile: nothing to show for it
                    }
                    const QPersistentModelIndex rowIndex(lstItemViewer->model()->index(row, 0));
                    auto *watcher = new QFutureWatcher<QImage>(this);
                    ++inFlight;
                    connect(watcher, &QFutureWatcherBase::finished, this,
                            [this, watcher, rowIndex, generation, &inFlight, &feed, alive] {
                                watcher->deleteLater();
                                if (*alive)
                                    --inFlight;
                                if (m_thumbnailGeneration->load() != generation)
                                    return;
                                const QImage image = watcher->result();
                                // Not a decodable picture: the type picture stays.
                                if (!image.isNull())
                                    ApplyThumbnail(rowIndex, image);
                                if (*alive)
                                    feed();
                            });
                    watcher->setFuture(QtConcurrent::run(pool, decodeThumbnail, bytes, thumbW, thumbH,
                                                         m_thumbnailGeneration, generation));
                }
            };
            const auto flush = [&] {
                if (lstItemViewer->StagedCount() == 0)
                    return;
                lstItemViewer->ShowStaged();
                feed();
            };
            // The start-up's window appears with the first rows and the load's progress: a
            // large category, or the thumbnails of a small one, would otherwise keep it hidden
            // until the load ends.
            const auto showWindow = [&] {
                if (m_bShowWithFirstRows && lstItemViewer->Count() > 0) {
                    m_bShowWithFirstRows = false;
                    if (!isVisible())
                        this->show();
                }
            };
            QElapsedTimer sinceListed; // since the view last took the rows read
            const auto show = [&] {
                // The first rows fill the view at once; the rows after them only lengthen its scroll
                // bar, and a view laid out again for every few rows would cost more than reading them.
                if (lstItemViewer->Count() == 0 || !sinceListed.isValid() || sinceListed.elapsed() >= 250) {
                    flush();
                    sinceListed.restart();
                }
                if (QLabel *status = StatusPanel1())
                    status->setText(QStringLiteral("Loading item %1 of %2, please wait...(press ESC to cancel)").arg(n).arg(N));
                showWindow();
                QCoreApplication::processEvents();
                sinceShown.restart();
            };

            for (int turn = 0;; ++turn) {
                // Escape (and any other window event) gets its turn before every row: posted events
                // at once, the window system's input at least every few milliseconds, since a full
                // pass polls for it and costs more than the row itself. A row takes a microsecond
                // or two, so the clock is read every few rows.
                const qint64 elapsed = turn % 8 == 0 ? sinceShown.elapsed() : 0;
                if (elapsed >= 40) {
                    show();
                    pumpedAt = 0;
                } else if (elapsed - pumpedAt >= 4) {
                    QCoreApplication::processEvents();
                    pumpedAt = elapsed;
                } else {
                    QCoreApplication::sendPostedEvents();
                }
                if (CatalogueIdentity() != catalogue)
                    m_run.bCancelLoad = true;
                if (m_run.bCancelLoad || !rows.next(read))
                    break;
                ++n;

                const ItemRowFormat::Row &row = read.row;
                if (byTitle && inUserOrder) {
                    inUserOrder = n == 1 || db::compareUserOrder(previousTitle, row.Title) <= 0;
                    previousTitle = row.Title;
                }
                bool thumbnail = false;
                compose(row, lstItemViewer->Stage(), thumbnail);
                if (thumbnail)
                    queue.add(lstItemViewer->Count() + lstItemViewer->StagedCount() - 1, row.ID, read.rowid);

                if (!S.isEmpty() && row.ID.compare(S, Qt::CaseInsensitive) == 0) {
                    flush();
                    const int last = lstItemViewer->Count() - 1;
                    lstItemViewer->selectionModel()->clearSelection();
                    lstItemViewer->SetSelectedItem(last);
                    remembered = lstItemViewer->model()->index(last, 0);
                }
            }
            flush();
            if (m_bShowWithFirstRows && lstItemViewer->Count() > 0) {
                if (QLabel *status = StatusPanel1())
                    status->setText(QStringLiteral("Loading item %1 of %2, please wait...(press ESC to cancel)").arg(n).arg(N));
                showWindow();
            }
            // The whole category was read: a count taken before it that differs is out of date.
            if (!m_run.bCancelLoad)
                N = n;
            // The thumbnails still being made finish before the load ends, unless Escape stops them.
            while ((inFlight > 0 || !queue.empty()) && !m_run.bCancelLoad) {
                feed();
                if (inFlight == 0)
                    break; // none could be started: the rows are gone
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            if (m_run.bCancelLoad)
                m_thumbnailGeneration->fetch_add(1);
        }

        SetItemCountText(n != N && N >= 1 ? QStringLiteral("Items: %1 (%2)").arg(n).arg(N)
                                          : QStringLiteral("Items: %1").arg(n));
        // The icon view is laid out now only when it is the one shown; hidden, it lays itself out
        // when it is next shown, so the details view never pays for placing every icon.
        lstItemViewer->Arrange();
        view->viewport()->update();
        m_run.bLoading = false;
        LoadItemDetails();
        if (m_bListSorted)
            lstItemViewer->Sort(m_iListSortKey, m_listSortOrder);
        else if (!inUserOrder)
            lstItemViewer->Sort(0, Qt::AscendingOrder);
        if (remembered.isValid())
            lstItemViewer->EnsureVisible(remembered.row());
    } catch (const VbError &e) {
        m_run.bLoading = false;
        m_thumbnailGeneration->fetch_add(1);
        ReportError(e, QStringLiteral("Tovrin - frmMain.LoadCategoryItems"));
    }
    // Watchers of an ended load must not touch its counter.
    *m_listLoadAlive = false;
    m_listLoadAlive = std::make_shared<bool>(true);
    if (QLabel *status = StatusPanel1())
        status->clear();
    if (wasHourglass)
        SetHourglassPointer();
    else
        SetDefaultPointer();
}

void frmMain::ApplyThumbnail(const QPersistentModelIndex &row, const QImage &image)
{
    if (!row.isValid())
        return;
    const int index = imlThumbnails->Add(QString(), QIcon(QPixmap::fromImage(image)));
    lstItemViewer->SetIcon(row.row(), index);
}

// ---- Views ----

void frmMain::ChangeView(int view)
{
    try {
        // The small pictures are there in every view: away from the thumbnails only the shown
        // picture changes.
        if (view >= 0 && view <= 3)
            lstItemViewer->SetView(view);
        mnuViewDetails->setChecked(view == 3);
        mnuViewIcons->setChecked(view == 1);
        mnuViewList->setChecked(view == 2);
        mnuViewThumb->setChecked(view == 0);
        if (view == 0)
            LoadCategoryItems(QString(), QString());
        g.settings.ListViewType = view;
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.ChangeView"));
    }
}

// ---- Renaming ----

void frmMain::lstItemViewer_StartRename()
{
    lstItemViewer->StartLabelEdit(lstItemViewer->SelectedItem());
}

void frmMain::lstItemViewer_BeforeLabelEdit(bool &cancel)
{
    try {
        if (lstItemViewer->SelectedItem() < 0)
            return;
        if (!CatalogueIsOpen())
            cancel = true;
        if (!cancel)
            m_run.bLabelEditing = true;
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_BeforeLabelEdit"));
    }
}

void frmMain::lstItemViewer_AfterLabelEdit(bool &cancel, const QString &newText)
{
    try {
        if (newText.trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Image names may not be blank."), vb::vbExclamation, QStringLiteral("Images"));
            cancel = true;
        } else if (const int row = lstItemViewer->SelectedItem(); row >= 0) {
            if (SetItemTitle(lstItemViewer->Key(row), newText)) {
                tmrSort->start();
                // The details panel shows the selected item, which is the one renamed.
                m_details->ShowDetailsTitle(newText);
            } else
                cancel = true; // the stored title did not change: the list keeps it too
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_AfterLabelEdit"));
    }
    m_run.bLabelEditing = false;
}

void frmMain::tmrSort_Timer()
{
    try {
        tmrSort->stop();
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == tvwMain || tvwMain->isAncestorOf(focus))) {
            SortTree();
        } else {
            m_bListSorted = true;
            lstItemViewer->Sort(m_iListSortKey, m_listSortOrder);
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.tmrSort_Timer"));
    }
}

void frmMain::lstItemViewer_ColumnClick(int column)
{
    try {
        m_iListSortKey = column;
        m_listSortOrder = m_listSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_bListSorted = true;
        lstItemViewer->Sort(m_iListSortKey, m_listSortOrder);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_ColumnClick"));
    }
}

// ---- Mouse ----

void frmMain::lstItemViewer_ItemClick()
{
    try {
        LoadItemDetails();
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_ItemClick"));
    }
}

void frmMain::lstItemViewer_DblClick() { LaunchFile(0); }

QString frmMain::ListToolTipTextAt(QAbstractItemView *view, const QPoint &point) const
{
    const QModelIndex index = view->indexAt(point);
    if (!index.isValid())
        return QString();
    const ListItem &item = lstItemViewer->Item(index.row());
    return ItemRowFormat::TooltipText(item.text, item.columnText(1), item.columnText(2), item.columnText(3));
}

void frmMain::lstItemViewer_MouseMove(QAbstractItemView *view, const QPoint &point)
{
    try {
        // Composed once; the tooltip is replaced only when its text changes.
        const QString text = ListToolTipTextAt(view, point);
        if (text == m_sListToolTipText)
            return;
        m_sListToolTipText = text;
        SetListToolTipText(text);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_MouseMove"));
    }
}

void frmMain::lstItemViewer_MouseUp(QAbstractItemView *view, const QPoint &point)
{
    // The press selected the item, and the details it loads let events through: a release that
    // arrives meanwhile opens the menu once that is done, on the item's details and commands.
    if (m_iEventPumps > 0) {
        QTimer::singleShot(0, this, [this, view = QPointer<QAbstractItemView>(view), point] {
            if (view && !m_bUnloaded)
                lstItemViewer_MouseUp(view, point);
        });
        return;
    }
    try {
        const QModelIndex index = view->indexAt(point);
        if (!index.isValid())
            return;
        mnuEditFileReference->menuAction()->setEnabled(!lstItemViewer->Tag(index.row()).isEmpty());
        mnuEditCopyBar->setVisible(false);
        mnuEditAddCategory->setVisible(false);
        mnuEditAddSubCategory->setVisible(false);
        PopupMenu(mnuEdit, view->viewport()->mapToGlobal(point));
        mnuEditCopyBar->setVisible(true);
        mnuEditAddCategory->setVisible(true);
        mnuEditAddSubCategory->setVisible(true);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_MouseUp"));
    }
}

void frmMain::lstItemViewer_OLEStartDrag()
{
    try {
        sDragCategoryKey = tvwMain->currentItem() ? CategoryTree::NodeKey(tvwMain->currentItem()) : QString();
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_OLEStartDrag"));
    }
}

void frmMain::SetListToolTipText(const QString &text)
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

namespace {
// One step of a layout: a failure is ignored and the next step runs.
template <typename F>
void layoutStep(F &&body)
{
    try {
        body();
    } catch (const std::exception &) {
    }
}
} // namespace

// The item list's first column takes the spare width, but only when it would be wider than
// 1500 twips.
void frmMain::FitFirstColumn()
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
