// The item list's load: the category's rows read as the catalogue produces them, shown in steps,
// with the thumbnails made on workers, the rows the view shows first.
#include "mainwindow/ItemListPane.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/ErrorTrap.h"
#include "core/basImage.h"
#include "core/basMain.h"
#include "controls/CategoryTree.h"
#include "mainwindow/ItemListFill.h"
#include "mainwindow/frmMain.h"
#include "core/ItemRowReader.h"
#include "core/ItemRowFormat.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/pointer.h"
#include "platform/statusbar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLabel>
#include <QThreadPool>
#include <QTreeWidget>
#include <optional>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// More rows than any view of the list shows at once: the start-up's window shows with this many.
constexpr int kFirstScreenRows = 256;

int clampThumbnailSide(int side)
{
    // A hand-edited config.ini may hold 0 or a huge value: keep to the preferences' range.
    return std::clamp(side, 20, 500);
}

QImage decodeThumbnail(const QByteArray &bytes, int width, int height,
                       const std::shared_ptr<std::atomic<int>> &generation, int mine)
{
    if (generation->load() != mine)
        return QImage();
    return LoadPictureFromBytes(bytes, width, height, 0x00FFFFFF, true);
}

// The stored picture's bytes; false when its row went meanwhile: there is nothing to show for it.
bool readStoredPicture(qint64 rowid, QByteArray &bytes)
{
    try {
        auto blob = OpenStoredFile(rowid);
        bytes.resize(blob->size());
        if (!bytes.isEmpty())
            blob->read(bytes.data(), int(bytes.size()), 0);
    } catch (const db::Error &) {
        return false;
    }
    return true;
}

} // namespace

// ---- One run of the load ----

// The rows of one category read into the list as the catalogue produces them, with the thumbnails
// made on workers. The run lives as long as the load; a worker that answers after it has ended
// reaches the list only.
class ItemListPane::Load {
public:
    // categoryKey: the category to show, empty for the tree's current one. selectID: the item that
    // is selected once its row is read, empty for none.
    Load(ItemListPane &pane, const QString &categoryKey, const QString &selectID);
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

    void run();

private:
    // The steps of a run, in their order.
    void start();
    QTreeWidgetItem *findCategory();
    void prepare(const QString &nodeKey);
    void readCategory(const QString &nodeKey);
    void finish();
    // What a failed run must not leave behind, before the failure is reported.
    void undoFailed();
    // What ends every run, failed or not.
    void end();

    // Reading the rows.
    void letEventsIn(int turn);
    void takeRow(const ItemListFill::ReadRow &read);
    void flush();
    void showProgress();
    void showProgressText();
    void showWindow();
    void addTypePictures(const QString &type);
    // The events let in may have closed the catalogue: the load then stops, as for Escape.
    void stopIfCatalogueChanged();
    bool cancelled() const { return m_pane.m_window->runFlags().bCancelLoad; }

    // The thumbnails.
    void feedThumbnails();
    void startThumbnail(int row, const QByteArray &bytes);
    void waitForThumbnails();

    ItemListPane &m_pane;
    ListView *const m_list;
    QString m_categoryKey;
    const QString m_selectID;
    const bool m_wasHourglass;
    QAbstractItemView *const m_view; // the view shown when the load began
    // False once the load has ended: workers that answer later find no load to feed.
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Known once the category is.
    const void *m_catalogue = nullptr;
    bool m_byTitle = false;    // the rows come in the order of their titles
    bool m_thumbnails = false; // the list is in the thumbnails view
    int m_thumbW = 0;
    int m_thumbH = 0;
    int m_expected = 0; // the rows the category holds, by a count taken before they are read
    int m_read = 0;

    // Whether the titles came in the user's order; if not, the list sorts them at the end.
    bool m_inUserOrder = true;
    QString m_previousTitle;
    QPersistentModelIndex m_selected;

    // The rows read wait, staged, until the view takes them in one step: between those steps the
    // view has nothing new to lay out or paint.
    std::optional<ItemListFill::RowComposer> m_compose;
    QElapsedTimer m_sinceShown;  // since the progress was last shown and every event let in
    qint64 m_pumpedAt = 0;       // when the window system's input was last let in, from m_sinceShown
    QElapsedTimer m_sinceListed; // since the view last took the rows read

    ItemListFill::ThumbnailQueue m_queue;
    int m_generation = 0;
    int m_maxInFlight = 0;
    int m_inFlight = 0;
};

// ---- The list ----

void ItemListPane::lstItemViewer_Clear()
{
    m_thumbnailGeneration->fetch_add(1);
    lstItemViewer->Clear();
}

void ItemListPane::LoadCategoryItems(const QString &sCategoryKey, const QString &sSelectID)
{
    // Nothing new starts once the window is closing.
    if (!CatalogueIsOpen() || m_window->IsUnloaded() || m_window->IsUnloadWaiting())
        return;
    if (m_bListBusy) {
        // A newer request cancels the running load and runs once it has stopped.
        m_sPendingLoadKey = sCategoryKey;
        m_sPendingLoadID = sSelectID;
        m_bPendingLoad = true;
        m_window->SetCancelLoad(true);
        return;
    }
    m_bListBusy = true;
    const frmMain::EventPumpScope pumping(m_window);
    QString key = sCategoryKey, id = sSelectID;
    for (;;) {
        Load(*this, key, id).run();
        if (!m_bPendingLoad || !CatalogueIsOpen() || m_window->IsUnloaded() || m_window->IsUnloadWaiting())
            break;
        m_bPendingLoad = false;
        key = m_sPendingLoadKey;
        id = m_sPendingLoadID;
    }
    m_bPendingLoad = false;
    m_bListBusy = false;
}

// ---- The steps of a run ----

ItemListPane::Load::Load(ItemListPane &pane, const QString &categoryKey, const QString &selectID)
    : m_pane(pane), m_list(pane.lstItemViewer), m_categoryKey(categoryKey), m_selectID(selectID),
      m_wasHourglass(IsHourglassPointer()), m_view(pane.lstItemViewer->currentView())
{
}

void ItemListPane::Load::run()
{
    const auto undo = [this] { undoFailed(); };
    trappedUndo(QStringLiteral("Tovrin - frmMain.LoadCategoryItems"), undo, [this] {
        start();
        QTreeWidgetItem *node = findCategory();
        if (!node)
            return;
        const QString nodeKey = CategoryTree::NodeKey(node);
        prepare(nodeKey);
        if (m_expected > 0)
            readCategory(nodeKey);
        finish();
    });
    end();
}

void ItemListPane::Load::start()
{
    m_pane.m_window->SetCancelLoad(false);
    m_pane.lstItemViewer_Clear();
    m_pane.m_window->LoadItemDetails();
    m_pane.SetItemCountText(QStringLiteral("Items: please wait"));
}

// The category's node; none (after the count and a beep) when there is nothing to load.
QTreeWidgetItem *ItemListPane::Load::findCategory()
{
    QTreeWidget *tree = m_pane.tvwMain;
    if (m_categoryKey.isEmpty() && tree->currentItem())
        m_categoryKey = CategoryTree::NodeKey(tree->currentItem());
    QTreeWidgetItem *node = CategoryTree::FindNode(tree, m_categoryKey);
    if (!node) {
        m_pane.SetItemCountText(QStringLiteral("Items: 0"));
        if (!m_categoryKey.isEmpty())
            Beep();
        return nullptr;
    }
    if (CategoryTree::NodeTag(node).isEmpty()) {
        m_pane.SetItemCountText(QStringLiteral("Items: 0"));
        Beep();
        return nullptr;
    }
    return node;
}

void ItemListPane::Load::prepare(const QString &nodeKey)
{
    SetHourglassPointer();
    if (QLabel *status = m_pane.StatusPanel1())
        status->setText(QStringLiteral("Loading items from database, please wait...(press ESC to cancel)"));

    m_catalogue = CatalogueIdentity();
    m_byTitle = CategoryRowsByTitle(nodeKey);
    m_thumbnails = m_list->View() == ListView::lvwIcon;
    m_thumbW = clampThumbnailSide(g.settings.ThumbnailWidth);
    m_thumbH = clampThumbnailSide(g.settings.ThumbnailHeight);

    // The thumbnails and type pictures of the previous load go; the design pictures stay.
    ImageList *thumbnails = m_pane.imlThumbnails;
    while (thumbnails->Count() > 5)
        thumbnails->Remove(thumbnails->Count());
    if (m_thumbnails)
        m_list->SetLargeIconSize(QSize(m_thumbW, m_thumbH));

    m_expected = CategoryItemCount(nodeKey);
    m_list->Reserve(m_expected);
}

// The item pass. The rows are read as the engine produces them: a large category is never held
// twice, once as a result and again as the list's items.
void ItemListPane::Load::readCategory(const QString &nodeKey)
{
    const std::unique_ptr<ItemListFill::RowReader> rows = ReadCategoryRows(nodeKey, m_expected);
    ItemListFill::ReadRow read;
    m_pane.m_window->SetLoading(true);
    m_generation = m_pane.m_thumbnailGeneration->load();
    m_maxInFlight = std::max(2, QThreadPool::globalInstance()->maxThreadCount() * 2);
    m_compose.emplace(m_pane.imlSmallIcons, m_pane.imlThumbnails, m_thumbnails,
                      [this](const QString &type) { addTypePictures(type); });
    m_sinceShown.start();

    for (int turn = 0;; ++turn) {
        letEventsIn(turn);
        stopIfCatalogueChanged();
        if (cancelled() || !rows->next(read))
            break;
        takeRow(read);
    }
    flush();
    if (m_pane.m_bShowWithFirstRows && m_list->Count() > 0) {
        showProgressText();
        showWindow();
    }
    // The whole category was read: a count taken before it that differs is out of date.
    if (!cancelled())
        m_expected = m_read;
    waitForThumbnails();
    if (cancelled())
        m_pane.m_thumbnailGeneration->fetch_add(1);
}

void ItemListPane::Load::finish()
{
    m_pane.SetItemCountText(m_read != m_expected && m_expected >= 1
                                ? QStringLiteral("Items: %1 (%2)").arg(m_read).arg(m_expected)
                                : QStringLiteral("Items: %1").arg(m_read));
    // The icon view is laid out now only when it is the one shown; hidden, it lays itself out
    // when it is next shown, so the details view never pays for placing every icon.
    m_list->Arrange();
    m_view->viewport()->update();
    m_pane.m_window->SetLoading(false);
    m_pane.m_window->LoadItemDetails();
    if (m_pane.m_bListSorted)
        m_list->Sort(m_pane.m_iListSortKey, m_pane.m_listSortOrder);
    else if (!m_inUserOrder)
        m_list->Sort(0, Qt::AscendingOrder);
    if (m_selected.isValid())
        m_list->EnsureVisible(m_selected.row());
}

void ItemListPane::Load::undoFailed()
{
    m_pane.m_window->SetLoading(false);
    m_pane.m_thumbnailGeneration->fetch_add(1);
    // The count says what the list holds: the rows read before the failure, or none.
    m_pane.SetItemCountText(QStringLiteral("Items: %1").arg(m_list->Count()));
}

void ItemListPane::Load::end()
{
    // Workers that answer from now on must not touch this load.
    *m_alive = false;
    if (QLabel *status = m_pane.StatusPanel1())
        status->clear();
    if (m_wasHourglass)
        SetHourglassPointer();
    else
        SetDefaultPointer();
}

// Escape (and any other window event) gets its turn before every row: posted events at once, the
// window system's input at least every few milliseconds, since a full pass polls for it and costs
// more than the row itself. A row takes a microsecond or two, so the clock is read every few rows.
void ItemListPane::Load::letEventsIn(int turn)
{
    const qint64 elapsed = turn % 8 == 0 ? m_sinceShown.elapsed() : 0;
    if (elapsed >= 40) {
        showProgress();
        m_pumpedAt = 0;
    } else if (elapsed - m_pumpedAt >= 4) {
        QCoreApplication::processEvents();
        m_pumpedAt = elapsed;
    } else {
        QCoreApplication::sendPostedEvents();
    }
}

void ItemListPane::Load::takeRow(const ItemListFill::ReadRow &read)
{
    ++m_read;
    const ItemRowFormat::Row &row = read.row;
    if (m_byTitle && m_inUserOrder) {
        m_inUserOrder = m_read == 1 || db::compareUserOrder(m_previousTitle, row.Title) <= 0;
        m_previousTitle = row.Title;
    }
    bool thumbnail = false;
    (*m_compose)(row, m_list->Stage(), thumbnail);
    if (thumbnail)
        m_queue.add(m_list->Count() + m_list->StagedCount() - 1, row.ID, read.rowid);
    // The start-up's window shows as soon as it has a screenful of rows, not after a fixed time:
    // a short category is then read whole first, a long one shows early.
    if (m_pane.m_bShowWithFirstRows && m_list->Count() + m_list->StagedCount() >= kFirstScreenRows) {
        flush();
        m_sinceListed.restart();
        showProgress();
    }

    if (!m_selectID.isEmpty() && row.ID.compare(m_selectID, Qt::CaseInsensitive) == 0) {
        flush();
        const int last = m_list->Count() - 1;
        m_list->selectionModel()->clearSelection();
        m_list->SetSelectedItem(last);
        m_selected = m_list->model()->index(last, 0);
    }
}

void ItemListPane::Load::flush()
{
    if (m_list->StagedCount() == 0)
        return;
    m_list->ShowStaged();
    feedThumbnails();
}

void ItemListPane::Load::showProgress()
{
    // The first rows fill the view at once; the rows after them only lengthen its scroll bar, and
    // a view laid out again for every few rows would cost more than reading them.
    if (m_list->Count() == 0 || !m_sinceListed.isValid() || m_sinceListed.elapsed() >= 250) {
        flush();
        m_sinceListed.restart();
    }
    showProgressText();
    // Never with a few rows only: with a screenful, or once every row is read.
    if (m_list->Count() >= kFirstScreenRows)
        showWindow();
    QCoreApplication::processEvents();
    m_sinceShown.restart();
}

void ItemListPane::Load::showProgressText()
{
    if (QLabel *status = m_pane.StatusPanel1())
        status->setText(
            QStringLiteral("Loading item %1 of %2, please wait...(press ESC to cancel)").arg(m_read).arg(m_expected));
}

// The start-up's window appears with the first rows and the load's progress: a large category, or
// the thumbnails of a small one, would otherwise keep it hidden until the load ends.
void ItemListPane::Load::showWindow()
{
    if (m_pane.m_bShowWithFirstRows && m_list->Count() > 0) {
        m_pane.m_bShowWithFirstRows = false;
        if (!m_pane.m_window->isVisible())
            m_pane.m_window->show();
    }
}

// The shell pictures of a file type are added once per load, when the first row of that type is
// read: the rows are read once, not again for their types.
void ItemListPane::Load::addTypePictures(const QString &type)
{
    // The first picture added for a type stays; a type without one shows its type picture.
    const QIcon icon = FileTypeIcon(type);
    if (icon.isNull())
        return;
    if (m_pane.imlSmallIcons->IndexOf(type) == 0)
        m_pane.imlSmallIcons->Add(type, icon);
    if (m_pane.imlThumbnails->IndexOf(type) == 0)
        m_pane.imlThumbnails->Add(type, icon);
}

void ItemListPane::Load::stopIfCatalogueChanged()
{
    if (CatalogueIdentity() != m_catalogue)
        m_pane.m_window->SetCancelLoad(true);
}

// Starts thumbnails while workers are free: the rows the view shows first.
void ItemListPane::Load::feedThumbnails()
{
    stopIfCatalogueChanged();
    int row = -1;
    qint64 rowid = 0;
    while (m_inFlight < m_maxInFlight && !cancelled() && m_queue.takeNext(m_list, row, rowid)) {
        QByteArray bytes;
        if (readStoredPicture(rowid, bytes))
            startThumbnail(row, bytes);
    }
}

// The stored picture is decoded in memory on a worker, at the thumbnail's size.
void ItemListPane::Load::startThumbnail(int row, const QByteArray &bytes)
{
    ItemListPane *pane = &m_pane;
    const QPersistentModelIndex rowIndex(m_list->model()->index(row, 0));
    auto *watcher = new QFutureWatcher<QImage>(pane);
    ++m_inFlight;
    QObject::connect(watcher, &QFutureWatcherBase::finished, pane,
                     [load = this, pane, watcher, rowIndex, generation = m_generation, alive = m_alive] {
                         watcher->deleteLater();
                         if (*alive)
                             --load->m_inFlight;
                         if (pane->m_thumbnailGeneration->load() != generation)
                             return;
                         const QImage image = watcher->result();
                         // Not a decodable picture: the type picture stays.
                         if (!image.isNull())
                             pane->ApplyThumbnail(rowIndex, image);
                         if (*alive)
                             load->feedThumbnails();
                     });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), decodeThumbnail, bytes, m_thumbW, m_thumbH,
                                         pane->m_thumbnailGeneration, m_generation));
}

// The thumbnails still being made finish before the load ends, unless Escape stops them.
void ItemListPane::Load::waitForThumbnails()
{
    while ((m_inFlight > 0 || !m_queue.empty()) && !cancelled()) {
        feedThumbnails();
        if (m_inFlight == 0)
            break; // none could be started: the rows are gone
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void ItemListPane::ApplyThumbnail(const QPersistentModelIndex &row, const QImage &image)
{
    if (!row.isValid())
        return;
    const int index = imlThumbnails->Add(QString(), QIcon(QPixmap::fromImage(image)));
    lstItemViewer->SetIcon(row.row(), index);
}
