// The browser's speed: large categories in the details view, thumbnails of large pictures, and
// the details of an item with a very large stored file.
#include "bench.h"
#include "bench_catalogue.h"
#include "bench_counting_vfs.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "mainwindow/frmMain.h"
#include "platform/apppath.h"
#include "platform/listview.h"
#include "support/testanswerer.h"
#include "support/windowanswerer.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>

namespace {

// One application object for the benchmark process; boxes are answered, never shown.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "kalvet_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = nullptr;
    if (!app) {
        app = new QApplication(argc, argv);
        TestAnswerer::install();
        WindowAnswerer::install();
    }
}

struct Catalogue {
    QTemporaryDir dir;
    QString path;
    bool ok = false;
    Catalogue()
    {
        SetAppPath(dir.path());
        path = dir.filePath(QStringLiteral("data.mdb"));
        ok = CreateDatabase(path, false) && OpenDatabase(path);
        if (g.oImageExtensions.Count() == 0) {
            for (const char *e : {"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "pcx"})
                g.oImageExtensions.Add(QLatin1String(e), QLatin1String(e));
        }
    }
    ~Catalogue() { g.oConnection.reset(); }
    void add(const QString &id, const QString &title, const QString &type, const db::Value &fileData,
             const QByteArray &icon, qint64 size, int width, int height)
    {
        bench::addItem(*g.oConnection, id, title, type, fileData, icon, size, width, height);
    }
    // Closes and opens the catalogue again, so the engine's page cache starts empty. The structure
    // check that an open starts on its own thread (reading the whole file) is let finish, so that
    // what is measured is the browsing alone.
    void reopen()
    {
        g.oConnection.reset();
        OpenDatabase(path);
        while (CatalogueCheckRunning()) {
            // The check hands its finding over through the event loop.
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }
};

QByteArray jpegBytes(int width, int height, int quality)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(230, 200, 90));
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(QColor(20, 20, 20), 3));
    for (int x = 0; x < width; x += 37)
        p.drawLine(x, 0, width - x, height);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

template <typename F>
double bestOf(int runs, F &&fn)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t0 = bench::nowSeconds();
        fn();
        best = std::min(best, bench::nowSeconds() - t0);
    }
    return best;
}

// A large category in the details view against the sqlite3 command line listing the same rows.
// Every item has a stored file and picture, which the list must never read. Both sides are timed
// in turns, several times, and the best of each counts: one run of either moves with whatever else
// the machine does. The memory the list takes is the peak growth over a load into an empty list.
int listBenchmark(const char *name, int items, int fileBytes, int iconBytes, double target, int rounds,
                  double memoryTargetMB)
{
    ensureApplication();
    bench::installCountingVfs();
    Catalogue cat;
    if (!cat.ok)
        return 1;
    // In a category of their own, so "Uncategorized" lists nothing.
    bench::addListItems(*g.oConnection, items, fileBytes, iconBytes, QStringLiteral("CAT1"));
    const qint64 storedBytes = qint64(items) * (fileBytes + iconBytes);
    g.settings.ListViewType = 3;
    cat.reopen();
    frmMain w;
    w.resize(1000, 700);
    w.show();
    QCoreApplication::processEvents();

    // The first load after a fresh open, into an empty list: what it read from the file and the
    // memory it took.
    w.LoadCategoryItems(QStringLiteral("NOCATEGORY"), QString());
    cat.reopen();
    malloc_trim(0);
    bench::resetDatabaseBytesRead();
    bench::resetPeakRss();
    const qint64 rssBefore = bench::currentRssBytes();
    const double t0 = bench::nowSeconds();
    w.LoadCategoryItems(QStringLiteral("ROOT"), QString());
    const double first = bench::nowSeconds() - t0;
    const qint64 growth = bench::peakRssBytes() - rssBefore;
    const qint64 bytesRead = bench::databaseBytesRead();
    const int rows = w.findChild<ListView *>(QStringLiteral("lstItemViewer"))->Count();

    double ours = first, base = 1e9;
    for (int round = 0; round < rounds; ++round) {
        ours = std::min(ours, bestOf(1, [&] { w.LoadCategoryItems(QStringLiteral("ROOT"), QString()); }));
        base = std::min(
            base, bestOf(1, [&] {
                QProcess sqlite;
                sqlite.setStandardOutputFile(QProcess::nullDevice());
                sqlite.start(
                    QStringLiteral("sqlite3"),
                    {QStringLiteral("-separator"), QStringLiteral("|"), cat.path,
                     QStringLiteral(
                         "SELECT [Title],[Size],[Width],[Height],[FileType] FROM [Documents] ORDER BY [Title];")});
                sqlite.waitForFinished(-1);
            }));
    }
    const qint64 fileSize = QFileInfo(cat.path).size();
    const double growthMB = double(growth) / (1024 * 1024);
    if (memoryTargetMB > 0 && growthMB > memoryTargetMB)
        std::fprintf(stderr, "%s: peak RSS growth %.1f MB (target <= %.0f MB)\n", name, growthMB, memoryTargetMB);
    return bench::reportRatio(
        QString::fromLatin1(name), ours / base, target,
        QStringLiteral("%1 rows in the details view in %2 ms against the sqlite3 command line's %3 ms (best of %4 "
                       "each, in turns); peak RSS growth %5 MB%6; %7 bytes read from the %8-byte database file, "
                       "whose stored files and pictures take %9 bytes")
            .arg(rows)
            .arg(ours * 1000, 0, 'f', 1)
            .arg(base * 1000, 0, 'f', 1)
            .arg(rounds + 1)
            .arg(growthMB, 0, 'f', 1)
            .arg(memoryTargetMB > 0 ? QStringLiteral(" (target <= %1 MB)").arg(memoryTargetMB) : QString())
            .arg(bytesRead)
            .arg(fileSize)
            .arg(storedBytes));
}

int list10k(const QStringList &) { return listBenchmark("list-10k", 10000, 8192, 2048, 2.5, 15, 0); }

int list100k(const QStringList &) { return listBenchmark("list-100k", 100000, 1024, 256, 2.5, 9, 60); }

int thumbnails500(const QStringList &)
{
    ensureApplication();
    Catalogue cat;
    if (!cat.ok)
        return 1;
    constexpr int kItems = 500;
    const QByteArray photo = jpegBytes(4000, 3000, 85); // 12 megapixels
    {
        db::Transaction t(*g.oConnection);
        for (int i = 0; i < kItems; ++i)
            cat.add(QStringLiteral("<ID>%1").arg(i, 8, 10, QLatin1Char('0')),
                    QStringLiteral("Photo %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("jpg"), db::Value(photo),
                    QByteArray(), photo.size(), 4000, 3000);
        t.commit();
    }
    g.settings.ListViewType = 3;
    cat.reopen();
    frmMain w;
    w.resize(1000, 700);
    w.show();
    w.ChangeView(0);
    ListView *list = w.findChild<ListView *>(QStringLiteral("lstItemViewer"));

    const int cores = QThread::idealThreadCount();
    const int screenful = 24;
    double firstScreen = 0;
    const auto run = [&](int threads) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        const double t0 = bench::nowSeconds();
        double seen = 0;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (seen > 0 || list->Count() < screenful)
                return;
            for (int r = 0; r < screenful; ++r)
                if (list->Item(r).icon <= 5)
                    return;
            seen = bench::nowSeconds() - t0;
        });
        poll.start();
        w.LoadCategoryItems(QStringLiteral("ROOT"), QString());
        const double total = bench::nowSeconds() - t0;
        poll.stop();
        if (threads > 1)
            firstScreen = seen > 0 ? seen : total;
        return total;
    };
    const double one = run(1);
    const double all = run(cores);
    int thumbnails = 0;
    for (int r = 0; r < list->Count(); ++r)
        thumbnails += list->Item(r).icon > 5;
    return bench::reportRatio(
        QStringLiteral("thumbnails-500"), all / one, 0.25,
        QStringLiteral("%1 thumbnails of %2-byte 12-megapixel JPEGs in %3 ms on %4 cores against %5 ms on one core; "
                       "first screenful (%6) in %7 ms (target 1000 ms)")
            .arg(thumbnails)
            .arg(photo.size())
            .arg(all * 1000, 0, 'f', 0)
            .arg(cores)
            .arg(one * 1000, 0, 'f', 0)
            .arg(screenful)
            .arg(firstScreen * 1000, 0, 'f', 0));
}

int detailsLarge(const QStringList &)
{
    ensureApplication();
    Catalogue cat;
    if (!cat.ok)
        return 1;
    const QByteArray icon = jpegBytes(160, 120, 80);
    constexpr qint64 kLarge = 999000000; // just under the engine's largest row
    cat.add(QStringLiteral("<ID>LARGE"), QStringLiteral("A large file"), QStringLiteral("pdf"),
            db::Value::zeroBlob(kLarge), icon, kLarge, 0, 0);
    // The baseline names a file of the same type without storing it.
    cat.add(QStringLiteral("<ID>NONE"), QStringLiteral("B no file"), QStringLiteral("pdf"), db::Value(), icon, 0, 0, 0);
    // Each timed click comes from this third item, so both timed clicks follow the same one.
    cat.add(QStringLiteral("<ID>FROM"), QStringLiteral("C neutral"), QStringLiteral("pdf"), db::Value(), icon, 0, 0, 0);
    g.settings.ListViewType = 3;
    cat.reopen();
    frmMain w;
    w.resize(1000, 700);
    w.show();
    const auto click = [&](int row) {
        w.findChild<ListView *>(QStringLiteral("lstItemViewer"))->SetSelectedItem(row);
        w.LoadItemDetails();
    };
    constexpr int kClicks = 30;
    double large = 0, none = 0;
    for (int i = 0; i < kClicks; ++i) {
        click(2);
        double t0 = bench::nowSeconds();
        click(0);
        large += bench::nowSeconds() - t0;
        click(2);
        t0 = bench::nowSeconds();
        click(1);
        none += bench::nowSeconds() - t0;
    }
    return bench::reportRatio(QStringLiteral("details-large"), large / none, 1.5,
                              QStringLiteral("details of an item with a %1-byte stored file in %2 ms per click against "
                                             "%3 ms for an item without one (%4 clicks each)")
                                  .arg(kLarge)
                                  .arg(large * 1000 / kClicks, 0, 'f', 2)
                                  .arg(none * 1000 / kClicks, 0, 'f', 2)
                                  .arg(kClicks));
}

} // namespace

KALVET_BENCH("list-10k", list10k);
KALVET_BENCH("list-100k", list100k);
KALVET_BENCH("thumbnails-500", thumbnails500);
KALVET_BENCH("details-large", detailsLarge);
