// startup, startup-100k: the built Kalvet from its start to the first paint of the main window's
// item list, showing a catalogue of 10,000 (100,000) items in the details view, against the
// sqlite3 command line opening the same file and counting its rows. The splash holds the start-up
// for a fixed time of its own, which the program reports and which is left out. Both are started
// in turns, five times each; the medians count. The target is 400 ms (600 ms) for Kalvet's part:
// the ratio's target is what that is against the baseline of this run.
#include "bench.h"
#include "bench_catalogue.h"
#include "bench_program.h"

#include "core/basDatabase.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "support/testanswerer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {
constexpr int kRounds = 5;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the program wrote into its start-up log: the splash's wait in seconds, the moment of the
// first paint of the list and the items it held then, and the items the list held once the
// window's load was done; false when it is not complete.
bool readLog(const QString &path, double &splashWait, double &painted, int &paintedItems, double &loaded,
             int &loadedItems, double &stallMs)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool waited = false, shown = false, isLoaded = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "splash-wait") {
            splashWait = parts[1].toDouble() / 1000.0;
            waited = true;
        } else if (parts.size() == 3 && parts[0] == "list-painted") {
            painted = parts[1].toDouble() / 1e9;
            paintedItems = parts[2].toInt();
            shown = true;
        } else if (parts.size() == 2 && parts[0] == "longest-stall") {
            stallMs = parts[1].toDouble();
        } else if (parts.size() == 3 && parts[0] == "list-loaded") {
            loaded = parts[1].toDouble() / 1e9;
            loadedItems = parts[2].toInt();
            isLoaded = true;
        }
    }
    return waited && shown && isLoaded;
}

// The peak resident set of a running process, in bytes (VmHWM); 0 when it cannot be read.
qint64 peakRssOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The longest event-loop stall and the peak resident set over the counted starts.
struct StartFigures {
    double stallMs = 0;
    double peakRssMB = 0;
};

// The rows the first paint must hold: more than the window's list shows at once, so the paint
// shows the list as the user sees it, whatever is still loading below.
constexpr int kFirstScreenRows = 100;

// Kalvet from its start to the first paint of its list, less the splash's wait (added to
// *waited) and its whole load's time (added to *whole); -1 on failure, when the first paint showed less than a screenful, or when the list
// did not end up with every item.
double runKalvet(const bench::ProgramFolder &folder, const QString &log, int kItems, double *waited = nullptr,
                 double *whole = nullptr, StartFigures *figures = nullptr)
{
    QFile::remove(log);
    QProcess kalvet;
    QProcessEnvironment env = folder.env;
    env.insert(QStringLiteral("KALVET_STARTUP_LOG"), log);
    kalvet.setProcessEnvironment(env);
    kalvet.setWorkingDirectory(folder.folder);
    kalvet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kalvet.setStandardOutputFile(QProcess::nullDevice());
    const double t0 = bench::nowSeconds();
    kalvet.start(folder.program(), {});
    double splashWait = 0, painted = 0, loaded = 0;
    int paintedItems = 0, loadedItems = 0;
    double stallMs = 0;
    bool done = false;
    while (!(done = readLog(log, splashWait, painted, paintedItems, loaded, loadedItems, stallMs))
           && bench::nowSeconds() - t0 < 60 && kalvet.state() != QProcess::NotRunning)
        QThread::msleep(2);
    const qint64 peakRss = peakRssOf(kalvet.processId());
    kalvet.kill();
    kalvet.waitForFinished(10000);
    if (!done || loadedItems != kItems || paintedItems < std::min(kItems, kFirstScreenRows)) {
        QFile f(log);
        std::fprintf(stderr, "start-up log:\n%s\n", f.open(QIODevice::ReadOnly) ? f.readAll().constData() : "(none)");
        return -1;
    }
    if (waited)
        *waited += splashWait;
    if (whole)
        *whole += loaded - t0 - splashWait;
    if (figures) {
        figures->stallMs = std::max(figures->stallMs, stallMs);
        figures->peakRssMB = std::max(figures->peakRssMB, double(peakRss) / (1024 * 1024));
    }
    return painted - t0 - splashWait;
}

// The sqlite3 command line opening the catalogue and counting its rows; seconds, -1 on failure.
double runSqlite(const QString &catalogue)
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    const double t0 = bench::nowSeconds();
    sqlite.start(QStringLiteral("sqlite3"), {catalogue, QStringLiteral("SELECT count(*) FROM [Documents];")});
    const bool ok = sqlite.waitForFinished(30000) && sqlite.exitCode() == 0;
    const double seconds = bench::nowSeconds() - t0;
    return ok ? seconds : -1;
}

int startupBenchmark(const char *benchName, int kItems, double kTargetSeconds)
{
    int argc = 1;
    char name[] = "kalvet_bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TestAnswerer::install();

    QTemporaryDir root;
    const QString folderPath = root.filePath(QStringLiteral("program"));
    const QString catalogue = QDir(folderPath).filePath(QStringLiteral("data.mdb"));
    bench::ProgramFolder folder;
    if (!folder.prepare(QStringLiteral(KALVET_BIN_DIR), folderPath,
                        "[Settings]\r\nDatabase=" + catalogue.toUtf8() + "\r\nListViewType=3\r\n", false)) {
        std::fprintf(stderr, "%s: could not prepare the program folder from %s\n", benchName, KALVET_BIN_DIR);
        return 1;
    }
    folder.env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("100"));
    SetAppPath(folderPath);
    if (!CreateDatabase(catalogue, false)) {
        std::fprintf(stderr, "%s: could not make the catalogue\n", benchName);
        return 1;
    }
    {
        auto c = db::Connection::open(catalogue);
        bench::addListItems(*c, kItems, 1024, 256, QString());
    }

    const QString log = root.filePath(QStringLiteral("startup.log"));
    QList<double> ours, base;
    double waited = 0, whole = 0;
    StartFigures figures;
    // One start of each first, not counted: the system's caches then hold both programs.
    if (runKalvet(folder, log, kItems) < 0 || runSqlite(catalogue) < 0) {
        std::fprintf(stderr, "%s: Kalvet did not show its list, or sqlite3 failed\n", benchName);
        return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
        const double k = runKalvet(folder, log, kItems, &waited, &whole, &figures);
        const double s = runSqlite(catalogue);
        if (k < 0 || s < 0) {
            std::fprintf(stderr, "%s: Kalvet did not show its list, or sqlite3 failed\n", benchName);
            return 1;
        }
        ours << k;
        base << s;
    }
    if (!folder.boxes().isEmpty()) {
        std::fprintf(stderr, "%s: Kalvet showed a message box:\n%s\n", benchName, qPrintable(folder.boxes()));
        return 1;
    }
    const double mine = median(ours), theirs = median(base);
    return bench::reportRatio(
        QString::fromLatin1(benchName), mine / theirs, kTargetSeconds / theirs,
        QStringLiteral("from start to the first paint of the main window's list of %1 items, the splash's wait "
                       "left out (%5 ms on average): Kalvet %2 ms (target %6 ms; the whole list in %7 ms on average), "
                       "sqlite3 opening the catalogue "
                       "and counting its rows %3 ms; medians of %4 starts each, in turns; longest event-loop stall "
                       "%8 ms from the window's making to its whole list; peak RSS %9 MB")
            .arg(kItems)
            .arg(mine * 1000, 0, 'f', 1)
            .arg(theirs * 1000, 0, 'f', 1)
            .arg(kRounds)
            .arg(waited * 1000 / kRounds, 0, 'f', 1)
            .arg(kTargetSeconds * 1000, 0, 'f', 0)
            .arg(whole * 1000 / kRounds, 0, 'f', 1)
            .arg(figures.stallMs, 0, 'f', 1)
            .arg(figures.peakRssMB, 0, 'f', 1));
}
int benchStartup(const QStringList &) { return startupBenchmark("startup", 10000, 0.4); }
int benchStartup100k(const QStringList &) { return startupBenchmark("startup-100k", 100000, 0.6); }
} // namespace

KALVET_BENCH("startup", benchStartup);
KALVET_BENCH("startup-100k", benchStartup100k);
