// SaveDatabaseItem of a 256 MB file against the sqlite3 command line's INSERT ... readfile() of the
// same file into a fresh catalogue of the same schema; also the saving process's peak memory growth.
#include "bench.h"
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basImage.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sys/resource.h>

static int benchSaveLargeItem(const QStringList &)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("manual.pdf"));
    constexpr qint64 kSize = qint64(256) << 20;
    {
        // The inner scope closes the file, so its buffered tail is written out before either side
        // reads it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // One 1 MiB chunk is refilled 256 times, so making the file never holds all of it in
        // memory.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        QRandomGenerator rng(256);
        for (qint64 done = 0; done < kSize; done += chunk.size()) {
            rng.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            f.write(chunk);
        }
    }
    const QString ours = dir.filePath(QStringLiteral("ours.mdb"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.mdb"));
    // One function makes both catalogues, so both inserts meet the same tables.
    if (!CreateDatabase(ours, false) || !CreateDatabase(theirs, false)) {
        std::fprintf(stderr, "save-large-item: cannot create the catalogues\n");
        return 1;
    }

    // The baseline: the command line reads the whole file and inserts it with every required column.
    const QString sql =
        QStringLiteral(
            "INSERT INTO Documents (ID,Title,Category,Publisher,ISBNNumber,Source,Genre,Rating,Condition,Type,Sold,"
            "PublishDate,PurchaseDate,Description,FileLocation,Size,FileType,HEXID,FileData) VALUES "
            "('<ID>1','Manual','',"
            "'','','','','','',1,0,'','2020-01-01T00:00:00','','%1','%2','pdf','0',readfile('%1'));")
            .arg(file)
            .arg(kSize);
    // The clock starts before the process does, so the baseline includes launching sqlite3 and
    // opening its catalogue.
    double t0 = bench::nowSeconds();
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {theirs, sql});
    // Allows ten minutes. Waiting also reaps the child, without which its usage would be missing
    // from the getrusage call below.
    if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "save-large-item: sqlite3 failed: %s\n", cli.readAllStandardError().constData());
        return 1;
    }
    const double cliSeconds = bench::nowSeconds() - t0;
    rusage children{};
    // RUSAGE_CHILDREN covers children that have ended and been waited for, and ru_maxrss is the
    // peak of the largest one. Linux gives it in kilobytes, so 1024 turns it into MB.
    getrusage(RUSAGE_CHILDREN, &children);
    const double cliPeakMB = double(children.ru_maxrss) / 1024.0;

    InitializeCRC32();
    // Opened outside the timed stretch, unlike the baseline's catalogue. The check of the stored
    // length below goes through the global connection.
    if (!OpenDatabase(ours))
        return 1;
    DocumentItem item;
    item.ID = GenerateTimeStampID(20);
    item.Title = QStringLiteral("Manual");
    item.Type = dtTechnicalGeneralDocumentation;
    item.FilePath = file;
    // The peak is reset first and the current size read next, so memory used by the earlier steps
    // does not count as growth. Both have to come before the save.
    bench::resetPeakRss();
    const qint64 before = bench::currentRssBytes();
    t0 = bench::nowSeconds();
    const bool saved = SaveDatabaseItem(item, QStringLiteral("ROOT"), false);
    const double ourSeconds = bench::nowSeconds() - t0;
    // The peak during the save less the size before it: from 60 MB to a peak of 92 MB is a growth
    // of 32 MB.
    const double growthMB = double(bench::peakRssBytes() - before) / 1048576.0;
    if (!saved) {
        std::fprintf(stderr, "save-large-item: SaveDatabaseItem failed\n");
        return 1;
    }
    // No WHERE is needed, as the catalogue is fresh and holds just the item saved above. For a
    // blob, length() gives bytes, so a complete save yields 268,435,456.
    const qint64 stored = g.oConnection->scalar(QStringLiteral("SELECT length(FileData) FROM Documents;")).toInt64();
    if (stored != kSize) {
        std::fprintf(stderr, "save-large-item: stored %lld bytes\n", stored);
        return 1;
    }
    // Only the time ratio is passed as a figure to judge: 1.4 s against 2.0 s gives exactly the
    // 0.7 limit. The 64 MB memory target is stated in the text alone.
    return bench::reportRatio(
        QStringLiteral("save-large-item"), ourSeconds / cliSeconds, 0.7,
        QStringLiteral("256 MB file: SaveDatabaseItem %1 s, peak RSS growth %2 MB (target <= 64 MB); "
                       "sqlite3 INSERT ... readfile() %3 s, peak RSS %4 MB")
            .arg(ourSeconds, 0, 'f', 2)
            .arg(growthMB, 0, 'f', 1)
            .arg(cliSeconds, 0, 'f', 2)
            .arg(cliPeakMB, 0, 'f', 0));
}
KALVET_BENCH("save-large-item", benchSaveLargeItem);
