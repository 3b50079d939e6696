// The item list's load: the category's rows read as the catalogue produces them, shown in steps,
// with the thumbnails made on workers, the rows the view shows first.
#include "mainwindow/ItemListPane.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basError.h"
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

} // namespace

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
        RunItemLoad(key, id);
        if (!m_bPendingLoad || !CatalogueIsOpen() || m_window->IsUnloaded() || m_window->IsUnloadWaiting())
            break;
        m_bPendingLoad = false;
        key = m_sPendingLoadKey;
        id = m_sPendingLoadID;
    }
    m_bPendingLoad = false;
    m_bListBusy = false;
}

void ItemListPane::RunItemLoad(QString K, const QString &S)
{
    const bool wasHourglass = IsHourglassPointer();
    QAbstractItemView *view = lstItemViewer->currentView();
    QPersistentModelIndex remembered;
    int inFlight = 0;
    try {
        m_window->SetCancelLoad(false);
        lstItemViewer_Clear();
        m_window->LoadItemDetails();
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
            m_window->SetLoading(true);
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
                    m_window->SetCancelLoad(true);
                int row = -1;
                qint64 rowid = 0;
                while (inFlight < maxInFlight && !m_window->runFlags().bCancelLoad
                       && queue.takeNext(lstItemViewer, row, rowid)) {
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
                    if (!m_window->isVisible())
                        m_window->show();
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
                    status->setText(
                        QStringLiteral("Loading item %1 of %2, please wait...(press ESC to cancel)").arg(n).arg(N));
                // Never with a few rows only: with a screenful, or once every row is read.
                if (lstItemViewer->Count() >= kFirstScreenRows)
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
                    m_window->SetCancelLoad(true);
                if (m_window->runFlags().bCancelLoad || !rows.next(read))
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
                // The start-up's window shows as soon as it has a screenful of rows, not after a
                // fixed time: a short category is then read whole first, a long one shows early.
                if (m_bShowWithFirstRows && lstItemViewer->Count() + lstItemViewer->StagedCount() >= kFirstScreenRows) {
                    flush();
                    sinceListed.restart();
                    show();
                }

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
                    status->setText(
                        QStringLiteral("Loading item %1 of %2, please wait...(press ESC to cancel)").arg(n).arg(N));
                showWindow();
            }
            // The whole category was read: a count taken before it that differs is out of date.
            if (!m_window->runFlags().bCancelLoad)
                N = n;
            // The thumbnails still being made finish before the load ends, unless Escape stops them.
            while ((inFlight > 0 || !queue.empty()) && !m_window->runFlags().bCancelLoad) {
                feed();
                if (inFlight == 0)
                    break; // none could be started: the rows are gone
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            if (m_window->runFlags().bCancelLoad)
                m_thumbnailGeneration->fetch_add(1);
        }

        SetItemCountText(n != N && N >= 1 ? QStringLiteral("Items: %1 (%2)").arg(n).arg(N)
                                          : QStringLiteral("Items: %1").arg(n));
        // The icon view is laid out now only when it is the one shown; hidden, it lays itself out
        // when it is next shown, so the details view never pays for placing every icon.
        lstItemViewer->Arrange();
        view->viewport()->update();
        m_window->SetLoading(false);
        m_window->LoadItemDetails();
        if (m_bListSorted)
            lstItemViewer->Sort(m_iListSortKey, m_listSortOrder);
        else if (!inUserOrder)
            lstItemViewer->Sort(0, Qt::AscendingOrder);
        if (remembered.isValid())
            lstItemViewer->EnsureVisible(remembered.row());
    } catch (const VbError &e) {
        m_window->SetLoading(false);
        m_thumbnailGeneration->fetch_add(1);
        // The count says what the list holds: the rows read before the failure, or none.
        SetItemCountText(QStringLiteral("Items: %1").arg(lstItemViewer->Count()));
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

void ItemListPane::ApplyThumbnail(const QPersistentModelIndex &row, const QImage &image)
{
    if (!row.isValid())
        return;
    const int index = imlThumbnails->Add(QString(), QIcon(QPixmap::fromImage(image)));
    lstItemViewer->SetIcon(row.row(), index);
}
