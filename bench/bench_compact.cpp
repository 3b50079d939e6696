// compact: compaction of a catalogue with a quarter of its rows deleted, against the sqlite3
// command line's own VACUUM INTO of a copy of the same file, made as durable as ours: the new file
// written without syncs along the way, then synced once, and its folder after it. Argument: the
// catalogue's size in MB (default 1024).
#include "bench.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/db.h"
#include "support/testanswerer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFileBytes = 256 * 1024;

bool makeCatalogue(const QString &path, qint64 megabytes)
{
    if (!CreateDatabase(path, false))
        return false;
    auto c = db::Connection::open(path);
    QByteArray file(kFileBytes, Qt::Uninitialized);
    QRandomGenerator random(42);
    random.fillRange(reinterpret_cast<quint32 *>(file.data()), kFileBytes / 4);
    const int rows = int(megabytes * 1024 * 1024 / kFileBytes);
    const QString insert = QStringLiteral(
        "INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],[ISBNNumber],"
        "[Source],[Genre],[Rating],[Condition],[Width],[Height],[Type],[Sold],[PublishDate],[PurchaseDate],"
        "[PurchasePrice],[Description],[FileLocation],[FileData]) "
        "VALUES (?,?,?,'pdf','',?,'Kalmbach','','','','','Good',0,0,1,0,'',?,?,?,?,?);");
    for (int first = 0; first < rows; first += 256) {
        db::Transaction t(*c);
        for (int i = first; i < qMin(rows, first + 256); ++i) {
            std::memcpy(file.data(), &i, sizeof i);
            c->execute(insert, {QStringLiteral("<ID>%1").arg(i), QStringLiteral("Manual %1").arg(i),
                                QString::number(kFileBytes), QStringLiteral("CAT%1").arg(i % 17),
                                QDateTime(QDate(2010, 3, 14), QTime(9, 0)), db::Currency{125000 + i},
                                QStringLiteral("A manual of the layout, part %1").arg(i),
                                QStringLiteral("/home/user/manuals/manual%1.pdf").arg(i), file});
        }
        t.commit();
    }
    // A quarter of the rows go, spread over the whole file.
    c->execute(QStringLiteral("DELETE * FROM [Documents] WHERE rowid % 4 = 0;"));
    return true;
}

// Flushes a file, or a folder's entries, to the disk.
bool syncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The sqlite3 command line compacting a copy of the file, then the new file and its folder
// synced; seconds, or -1 on failure.
double runBaseline(const QString &pristine, const QString &copy, const QString &out)
{
    QFile::remove(copy);
    QFile::remove(out);
    if (!QFile::copy(pristine, copy))
        return -1;
    ::sync();
    const double t0 = bench::nowSeconds();
    const int rc = QProcess::execute(QStringLiteral("sqlite3"),
                                     {copy, QStringLiteral("PRAGMA synchronous=OFF; VACUUM INTO '%1';").arg(out)});
    const bool synced = rc == 0 && syncPath(out, false) && syncPath(QFileInfo(out).absolutePath(), true);
    const double seconds = bench::nowSeconds() - t0;
    return synced ? seconds : -1;
}

// CompactDatabase on a fresh copy of the file; seconds, or -1 on failure. Adds its peak RSS growth.
double runOurs(const QString &pristine, const QString &path, qint64 *rssGrowth)
{
    QFile::remove(path);
    if (!QFile::copy(pristine, path))
        return -1;
    ::sync();
    bench::resetPeakRss();
    const qint64 rssBefore = bench::currentRssBytes();
    const double t0 = bench::nowSeconds();
    const bool ok = CompactDatabase(path, QString());
    const double seconds = bench::nowSeconds() - t0;
    *rssGrowth = qMax(*rssGrowth, bench::peakRssBytes() - rssBefore);
    if (!ok)
        std::fprintf(stderr, "CompactDatabase failed: %s\n", qPrintable(TestAnswerer::boxes().value(0).prompt));
    return ok ? seconds : -1;
}

int benchCompact(const QStringList &args)
{
    const qint64 megabytes = args.isEmpty() ? 1024 : qMax<qint64>(8, args.first().toLongLong());
    TestAnswerer::install();
    QTemporaryDir dir;
    const QString pristine = dir.filePath(QStringLiteral("pristine.mdb"));
    const QString ours = dir.filePath(QStringLiteral("data.mdb"));
    const QString theirs = dir.filePath(QStringLiteral("copy.mdb"));
    const QString theirsOut = dir.filePath(QStringLiteral("copy-vacuumed.mdb"));
    if (!makeCatalogue(pristine, megabytes)) {
        std::fprintf(stderr, "could not make the catalogue\n");
        return 1;
    }
    // Three rounds in alternating order, best of each: the disk is shared, and one slow moment
    // should not decide the ratio.
    constexpr int kRounds = 3;
    double mine = 1e100, baseline = 1e100;
    qint64 growth = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool baselineNow = (side == 0) == (round % 2 == 0);
            const double t = baselineNow ? runBaseline(pristine, theirs, theirsOut) : runOurs(pristine, ours, &growth);
            if (t < 0) {
                std::fprintf(stderr, "%s failed\n", baselineNow ? "sqlite3 VACUUM INTO" : "CompactDatabase");
                return 1;
            }
            (baselineNow ? baseline : mine) = qMin(baselineNow ? baseline : mine, t);
            if (qEnvironmentVariableIsSet("KALVET_BENCH_VERBOSE"))
                std::fprintf(stderr, "%s %.2f s\n", baselineNow ? "sqlite3" : "ours", t);
        }
    }
    const qint64 before = QFileInfo(pristine).size();
    const qint64 after = QFileInfo(ours).size();
    return bench::reportRatio(
        QStringLiteral("compact"), mine / baseline, 1.1,
        QStringLiteral("compaction of a %1 MB catalogue with 25% of its rows deleted (to %2 MB), best of %6: "
                       "CompactDatabase %3 s, sqlite3 VACUUM INTO with the new file and its folder synced %4 s; "
                       "peak RSS growth %5 MB (target <= 32 MB)")
            .arg(before / (1024 * 1024))
            .arg(after / (1024 * 1024))
            .arg(mine, 0, 'f', 2)
            .arg(baseline, 0, 'f', 2)
            .arg(double(growth) / (1024 * 1024), 0, 'f', 1)
            .arg(kRounds));
}

} // namespace

KALVET_BENCH("compact", benchCompact);
