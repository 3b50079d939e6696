// The item list and its views.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basImage.h"
#include "core/basMain.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/ItemRowFormat.h"
#include "platform/com/hostcontrol.h"
#include "platform/fs.h"
#include "tooltips/Hoverly.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/statusbar.h"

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
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace doc = CategoryTreeDocument;

namespace {

constexpr int LargePictureRole = Qt::UserRole + 10; // the thumbnails view's picture
constexpr int SmallPictureRole = Qt::UserRole + 11; // the other views' picture

// An item of the list that keeps its text, flags, key and tag in members. The model's general
// storage takes allocations for every role of every cell, and a category may list thousands of
// rows; every other role is stored as usual.
class ListItem : public QStandardItem {
public:
    ListItem(const QString &text, Qt::ItemFlags flags) : m_text(text), m_flags(flags) {}
    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_text;
        case kFlagsRole: return int(m_flags);
        case ListView::KeyRole: return m_key.isNull() ? QVariant() : QVariant(m_key);
        case ListView::TagRole: return m_tag.isNull() ? QVariant() : QVariant(m_tag);
        default: return QStandardItem::data(role);
        }
    }
    void setData(const QVariant &value, int role) override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: m_text = value.toString(); break;
        case kFlagsRole: m_flags = Qt::ItemFlags(value.toInt()); break;
        case ListView::KeyRole: m_key = value.toString(); break;
        case ListView::TagRole: m_tag = value.toString(); break;
        default: QStandardItem::setData(value, role); return;
        }
        emitDataChanged();
    }
    QStandardItem *clone() const override { return new ListItem(*this); }
    // Every column sorts as text without regard to case, as the catalogue orders titles.
    bool operator<(const QStandardItem &other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }

protected:
    ListItem(const ListItem &other) = default;

private:
    static constexpr int kFlagsRole = Qt::UserRole - 1; // where an item keeps its flags
    QString m_text;
    QString m_key;
    QString m_tag;
    Qt::ItemFlags m_flags;
};

// The name of an item: editable in place and dragged to the tree.
class ItemName : public ListItem {
public:
    ItemName(const QString &text, const QString &key, const QString &tag)
        : ListItem(text, Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                             | Qt::ItemIsDropEnabled)
    {
        setData(key, ListView::KeyRole);
        setData(tag, ListView::TagRole);
    }
};

// The other columns: shown, sorted, never edited.
class ItemCell : public ListItem {
public:
    explicit ItemCell(const QString &text)
        : ListItem(text, Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled)
    {
    }
    QStandardItem *clone() const override { return new ItemCell(*this); }
};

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
        if (!cancel)
            model->setData(index, text, Qt::EditRole);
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
struct CategoryQuery {
    QString where;
    QString order;
    db::Params params;
};

CategoryQuery queryForKey(const QString &key)
{
    if (doc::SameKey(key, doc::kRootKey))
        return {QString(), QStringLiteral(" ORDER BY [Title]"), {}};
    if (doc::SameKey(key, doc::kNoCategoryKey))
        return {QStringLiteral(" WHERE [Category]=?"), QStringLiteral(" ORDER BY [Title]"), {QString(QLatin1String(""))}};
    // A category lists its items in the order they were added, as the table holds them.
    return {QStringLiteral(" WHERE [Category]=?"), QStringLiteral(" ORDER BY rowid"), {key}};
}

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
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(lstItemViewer->iconView()),
                                    static_cast<QAbstractItemView *>(lstItemViewer->reportView())}) {
        auto *delegate = new ItemLabelDelegate(this, view);
        view->setItemDelegate(delegate);
        // An edit closed without a commit (Escape) ends the edit all the same.
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { bLabelEditing = false; });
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
    QStandardItemModel *model = lstItemViewer->model();
    model->removeRows(0, model->rowCount());
}

QStandardItem *frmMain::SelectedListItem() const
{
    const QModelIndex current = lstItemViewer->selectionModel()->currentIndex();
    if (current.isValid() && lstItemViewer->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return lstItemViewer->model()->item(current.row(), 0);
    const QModelIndexList rows = lstItemViewer->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? nullptr : lstItemViewer->model()->itemFromIndex(rows.first());
}

void frmMain::LoadCategoryItems(const QString &sCategoryKey, const QString &sSelectID)
{
    if (!g.oConnection)
        return;
    if (m_bListBusy) {
        // A newer request cancels the running load and runs once it has stopped.
        m_sPendingLoadKey = sCategoryKey;
        m_sPendingLoadID = sSelectID;
        m_bPendingLoad = true;
        bCancelLoad = true;
        return;
    }
    m_bListBusy = true;
    QString key = sCategoryKey, id = sSelectID;
    for (;;) {
        RunItemLoad(key, id);
        if (!m_bPendingLoad || !g.oConnection)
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
    QStandardItemModel *model = lstItemViewer->model();
    QAbstractItemView *view = lstItemViewer->currentView();
    QPersistentModelIndex remembered;
    int inFlight = 0;
    try {
        bCancelLoad = false;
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

        const CategoryQuery q = queryForKey(CategoryTree::NodeKey(node));
        db::Connection &c = *g.oConnection;
        const bool thumbnails = lstItemViewer->View() == ListView::lvwIcon;
        const int thumbW = clampThumbnailSide(g.settings.ThumbnailWidth);
        const int thumbH = clampThumbnailSide(g.settings.ThumbnailHeight);

        // Only what the list shows; the stored files stay where they are. The rows arrive whole, so
        // the icon pass takes its file types from them instead of scanning the table twice.
        auto rs = c.query(QStringLiteral("SELECT rowid AS [RowID], [ID], [Title], [Size], [FileType], [FileLocation], "
                                         "[Width], [Height], [Type], [HasFileData] "
                                         "FROM [Documents]")
                              + q.where + q.order + QLatin1Char(';'),
                          q.params);

        // Icon pass: the shell pictures of the file types in this category, once per type.
        while (imlThumbnails->Count() > 5)
            imlThumbnails->Remove(imlThumbnails->Count());
        {
            QSet<QString> seen;
            for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
                const QString type = rs->field(4).toString();
                if (type.isEmpty() || seen.contains(type.toCaseFolded()))
                    continue;
                seen.insert(type.toCaseFolded());
                // The first picture added for a type stays.
                const QIcon icon = FileTypeIcon(type);
                if (icon.isNull())
                    continue;
                if (imlSmallIcons->IndexOf(type) == 0)
                    imlSmallIcons->Add(type, icon);
                if (imlThumbnails->IndexOf(type) == 0)
                    imlThumbnails->Add(type, icon);
            }
        }
        if (thumbnails)
            lstItemViewer->SetLargeIconSize(QSize(thumbW, thumbH));

        const int N = rs->recordCount();
        int n = 0;
        if (N > 0) {
            bLoading = true;
            const qint32 token = InitGDIPlus();
            Q_UNUSED(token);
            const int generation = m_thumbnailGeneration->load();
            QThreadPool *pool = QThreadPool::globalInstance();
            const int maxInFlight = std::max(2, pool->maxThreadCount() * 2);
            view->setUpdatesEnabled(false);
            // Whether a file type is a picture, asked once per type rather than once per row.
            QHash<QString, bool> pictureTypes;
            const auto isImageType = [&pictureTypes](const QString &type) {
                const auto known = pictureTypes.constFind(type);
                return known != pictureTypes.cend() ? *known : *pictureTypes.insert(type, IsImageExtension(type));
            };
            QElapsedTimer sinceShown, sincePumped;
            sinceShown.start();
            sincePumped.start();
            QList<QList<QStandardItem *>> pending;
            const auto flush = [&] {
                if (pending.isEmpty())
                    return;
                // Whole rows go in with their cells: a cell set into an existing row makes the model
                // announce a layout change to both views, which cost more than the rest of the load.
                for (const QList<QStandardItem *> &cells : std::as_const(pending))
                    model->appendRow(cells);
                pending.clear();
            };
            const auto show = [&] {
                flush();
                if (QLabel *status = StatusPanel1())
                    status->setText(QStringLiteral("Loading item %1 of %2, please wait...(press ESC to cancel)").arg(n).arg(N));
                view->setUpdatesEnabled(true);
                QCoreApplication::processEvents();
                view->setUpdatesEnabled(false);
                sinceShown.restart();
            };

            for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
                // Escape (and any other window event) gets its turn before every row: posted events
                // at once, the window system's input at least every few milliseconds, since a full
                // pass polls for it and costs more than the row itself.
                if (sinceShown.elapsed() >= 40) {
                    show();
                } else if (sincePumped.elapsed() >= 4) {
                    QCoreApplication::processEvents();
                    sincePumped.restart();
                } else {
                    QCoreApplication::sendPostedEvents();
                }
                if (bCancelLoad)
                    break;
                ++n;

                ItemRowFormat::Row row;
                row.ID = rs->field(1).toString();
                row.Title = rs->field(2).toString();
                row.Size = rs->field(3).toString();
                row.FileType = rs->field(4).toString();
                row.FileLocation = rs->field(5).toString();
                row.Width = rs->field(6).isNull() ? QVariant() : QVariant(rs->field(6).toInt64());
                row.Height = rs->field(7).isNull() ? QVariant() : QVariant(rs->field(7).toInt64());
                row.Type = int(rs->field(8).toInt64());
                row.hasFileData = rs->field(9).toBool();
                const ItemRowFormat::Shown shown = ItemRowFormat::Compose(
                    row, [](const QString &p) { return FileSystemObject().FileExists(p); }, isImageType);

                auto *name = new ItemName(shown.name, row.ID, shown.tag);
                // Pictures by key; a key the icon pass could not fill falls back to the type picture.
                const auto pictureOf = [&](ImageList *list, const QString &key) -> int {
                    if (key.isEmpty())
                        return 0;
                    int index = list->IndexOf(key);
                    if (index == 0)
                        index = list->IndexOf(ItemRowFormat::TypePictureKey(row.Type));
                    return index;
                };
                const int small = pictureOf(imlSmallIcons, shown.smallPicture);
                if (small > 0) {
                    name->setData(small, ListView::SmallIconIndexRole);
                    name->setData(imlSmallIcons->Item(small), SmallPictureRole);
                }
                if (thumbnails) {
                    const int large = pictureOf(imlThumbnails, shown.largePicture);
                    if (large > 0) {
                        name->setData(large, ListView::IconIndexRole);
                        name->setData(imlThumbnails->Item(large), LargePictureRole);
                        name->setData(imlThumbnails->Item(large), Qt::DecorationRole);
                    }
                } else if (small > 0) {
                    name->setData(imlSmallIcons->Item(small), Qt::DecorationRole);
                }
                pending.append({name, new ItemCell(shown.size), new ItemCell(shown.dimensions), new ItemCell(shown.type),
                                new ItemCell(QString())});

                if (thumbnails && shown.thumbnail) {
                    flush();
                    const QPersistentModelIndex rowIndex(model->index(model->rowCount() - 1, 0));
                    // The stored picture is decoded in memory on a worker, at the thumbnail's size.
                    while (inFlight >= maxInFlight && !bCancelLoad)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    if (bCancelLoad)
                        break;
                    QByteArray bytes;
                    {
                        auto blob = c.openBlob(QStringLiteral("Documents"), QStringLiteral("FileData"),
                                               rs->field(0).toInt64(), false);
                        bytes.resize(blob->size());
                        if (!bytes.isEmpty())
                            blob->read(bytes.data(), int(bytes.size()), 0);
                    }
                    auto *watcher = new QFutureWatcher<QImage>(this);
                    ++inFlight;
                    connect(watcher, &QFutureWatcherBase::finished, this,
                            [this, watcher, rowIndex, generation, &inFlight, alive = m_listLoadAlive] {
                                watcher->deleteLater();
                                if (*alive)
                                    --inFlight;
                                if (m_thumbnailGeneration->load() != generation)
                                    return;
                                const QImage image = watcher->result();
                                if (image.isNull())
                                    return; // not a decodable picture: the type picture stays
                                ApplyThumbnail(rowIndex, image);
                            });
                    watcher->setFuture(QtConcurrent::run(pool, decodeThumbnail, bytes, thumbW, thumbH,
                                                         m_thumbnailGeneration, generation));
                }

                if (!S.isEmpty() && row.ID.compare(S, Qt::CaseInsensitive) == 0) {
                    flush();
                    const QModelIndex index = model->index(model->rowCount() - 1, 0);
                    lstItemViewer->selectionModel()->clearSelection();
                    lstItemViewer->selectionModel()->setCurrentIndex(
                        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    remembered = index;
                }
            }
            flush();
            // The thumbnails still being made finish before the load ends, unless Escape stops them.
            while (inFlight > 0 && !bCancelLoad)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (bCancelLoad)
                m_thumbnailGeneration->fetch_add(1);
            view->setUpdatesEnabled(true);
        }

        SetItemCountText(n != N && N >= 1 ? QStringLiteral("Items: %1 (%2)").arg(n).arg(N)
                                          : QStringLiteral("Items: %1").arg(n));
        // The icon view is laid out now only when it is the one shown; hidden, it lays itself out
        // when it is next shown, so the details view never pays for measuring every icon.
        if (lstItemViewer->View() != ListView::lvwReport)
            lstItemViewer->iconView()->doItemsLayout();
        view->viewport()->update();
        bLoading = false;
        LoadItemDetails();
        if (m_bListSorted)
            model->sort(m_iListSortKey, m_listSortOrder);
        if (remembered.isValid())
            view->scrollTo(remembered);
    } catch (const VbError &e) {
        view->setUpdatesEnabled(true);
        bLoading = false;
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
    QStandardItem *item = row.isValid() ? lstItemViewer->model()->itemFromIndex(row) : nullptr;
    if (!item)
        return;
    const QIcon icon(QPixmap::fromImage(image));
    const int index = imlThumbnails->Add(QString(), icon);
    item->setData(index, ListView::IconIndexRole);
    item->setData(icon, LargePictureRole);
    if (lstItemViewer->View() == ListView::lvwIcon)
        item->setData(icon, Qt::DecorationRole);
}

// ---- Views ----

void frmMain::ChangeView(int view)
{
    try {
        const int before = lstItemViewer->View();
        if (view >= 0 && view <= 3)
            lstItemViewer->SetView(view);
        mnuViewDetails->setChecked(view == 3);
        mnuViewIcons->setChecked(view == 1);
        mnuViewList->setChecked(view == 2);
        mnuViewThumb->setChecked(view == 0);
        if (view == 0) {
            LoadCategoryItems(QString(), QString());
        } else if (before == 0 && view >= 1 && view <= 3) {
            // The small pictures are there already: only the shown picture changes.
            QStandardItemModel *model = lstItemViewer->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                QStandardItem *item = model->item(r, 0);
                item->setData(item->data(SmallPictureRole), Qt::DecorationRole);
            }
        }
        g.settings.ListViewType = view;
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.ChangeView"));
    }
}

// ---- Renaming ----

void frmMain::lstItemViewer_StartRename()
{
    if (QStandardItem *item = SelectedListItem())
        lstItemViewer->currentView()->edit(item->index());
}

void frmMain::lstItemViewer_BeforeLabelEdit(bool &cancel)
{
    try {
        if (!SelectedListItem())
            return;
        if (!g.oConnection)
            cancel = true;
        if (!cancel)
            bLabelEditing = true;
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
        } else if (QStandardItem *item = SelectedListItem()) {
            if (PerformTransaction(QStringLiteral("UPDATE [Documents] SET [Title]=? WHERE [ID]=?;"), g.oConnection,
                                   {newText, item->data(ListView::KeyRole).toString()})) {
                tmrSort->start();
                // The details panel shows the selected item, which is the one renamed.
                ShowDetailsTitle(newText);
            } else
                cancel = true; // the stored title did not change: the list keeps it too
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.lstItemViewer_AfterLabelEdit"));
    }
    bLabelEditing = false;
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
            lstItemViewer->model()->sort(m_iListSortKey, m_listSortOrder);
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
        lstItemViewer->model()->sort(m_iListSortKey, m_listSortOrder);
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
    QStandardItemModel *model = lstItemViewer->model();
    const int r = index.row();
    return ItemRowFormat::TooltipText(model->item(r, 0)->text(), model->item(r, 1)->text(), model->item(r, 2)->text(),
                                      model->item(r, 3)->text());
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
    try {
        const QModelIndex index = view->indexAt(point);
        if (!index.isValid())
            return;
        QStandardItem *item = lstItemViewer->model()->item(index.row(), 0);
        mnuEditFileReference->menuAction()->setEnabled(!item->data(ListView::TagRole).toString().isEmpty());
        mnuEditCopyBar->setVisible(false);
        mnuEditAddCategory->setVisible(false);
        mnuEditAddSubCategory->setVisible(false);
        mnuEdit->exec(view->viewport()->mapToGlobal(point));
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
