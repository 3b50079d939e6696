// idle-cpu: the built Kalvet, each run from a program folder of its own with its own user
// folders, started side by side (so that the machine's load weighs on all alike) and left idle:
//   - checks off;
//   - checks on, as shipped: the first check comes 22 s after start-up, so none falls into
//     the 10 s the main window sits idle;
//   - checks on and brought forward: a check 2 s after start-up and every 2 s after, against an
//     unreachable update server, with the connection monitor the checks load polling each second.
// The ratio compares the CPU time of the shipped program with the checks on and off, from start
// to the end of 10 s idle. The brought-forward run gives the idle stretch's share of one core
// (idle without checks costs nothing at all, so the idle stretch alone has no ratio) and its
// own ratio, which includes the checks' one-time costs. Figures are medians of five rounds.
#include "bench.h"
#include "bench_program.h"

#include "platform/netstate.h"
#include "support/httptestserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <unistd.h>

namespace {
constexpr int kSettleMs = 4000; // start-up, splash and the first activation
constexpr int kIdleMs = 10000;
constexpr int kEarlyCheckMs = 2000;
constexpr int kRounds = 5;

// CPU time a process has used so far, in seconds: the scheduler's nanosecond count where the
// kernel keeps it, else the clock-tick counts of its stat line.
double processCpuSeconds(qint64 pid)
{
    QFile sched(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (sched.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 ns = sched.readAll().split(' ').value(0).toLongLong(&ok);
        if (ok)
            return double(ns) / 1e9;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A program folder with its own copy of Kalvet, settings and switch files, and its own user
// folders, so that the runs share nothing.
struct Run {
    bench::ProgramFolder folder;
    QProcess process;
    double cpuAtIdle = 0;
    double cpuAtEnd = 0;

    // checkMs: 0 keeps the shipped schedule.
    bool prepare(const QString &bin, const QString &root, const QString &name, bool checks, int checkMs,
                 quint16 deadPort)
    {
        if (!folder.prepare(bin, QDir(root).filePath(name),
                            "[Settings]\r\nUpdateHost=127.0.0.1:" + QByteArray::number(deadPort) + "\r\n", checks))
            return false;
        folder.env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("100"));
        if (checkMs > 0)
            folder.env.insert(QStringLiteral("KALVET_UPDATE_CHECK_MS"), QString::number(checkMs));
        process.setProcessEnvironment(folder.env);
        process.setWorkingDirectory(folder.folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        return true;
    }
    bool start()
    {
        process.start(folder.program(), {});
        return process.waitForStarted(10000);
    }
    bool running() const { return process.state() == QProcess::Running; }
    QString boxes() const { return folder.boxes(); }
};

int benchIdleCpu(const QStringList &)
{
    int argc = 1;
    char name[] = "kalvet_bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const QString bin = QStringLiteral(KALVET_BIN_DIR);
    const quint16 deadPort = HttpTestServer::unusedPort();
    QList<double> ratios, earlyRatios, offTotals, onTotals, earlyTotals, offIdles, onIdles, earlyIdles;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir root;
        Run off, on, early;
        if (!off.prepare(bin, root.path(), QStringLiteral("checks-off"), false, 0, deadPort)
            || !on.prepare(bin, root.path(), QStringLiteral("checks-on"), true, 0, deadPort)
            || !early.prepare(bin, root.path(), QStringLiteral("checks-early"), true, kEarlyCheckMs, deadPort)) {
            std::fprintf(stderr, "idle-cpu: could not prepare the program folders from %s\n", qPrintable(bin));
            return 1;
        }
        const QList<Run *> runs{&off, &on, &early};
        for (Run *run : runs) {
            if (!run->start()) {
                std::fprintf(stderr, "idle-cpu: Kalvet did not start\n");
                return 1;
            }
        }
        QThread::msleep(kSettleMs);
        for (Run *run : runs)
            run->cpuAtIdle = processCpuSeconds(run->process.processId());
        QThread::msleep(kIdleMs);
        bool allRan = true;
        for (Run *run : runs) {
            run->cpuAtEnd = processCpuSeconds(run->process.processId());
            allRan = allRan && run->running() && run->cpuAtEnd > 0;
        }
        for (Run *run : runs) {
            run->process.kill();
            run->process.waitForFinished(5000);
        }
        if (!allRan) {
            std::fprintf(stderr, "idle-cpu: a Kalvet ended early or could not be measured\n");
            return 1;
        }
        for (Run *run : runs) {
            if (!run->boxes().isEmpty()) {
                std::fprintf(stderr, "idle-cpu: Kalvet showed a message box:\n%s\n", qPrintable(run->boxes()));
                return 1;
            }
        }
        ratios << on.cpuAtEnd / off.cpuAtEnd;
        earlyRatios << early.cpuAtEnd / off.cpuAtEnd;
        offTotals << off.cpuAtEnd;
        onTotals << on.cpuAtEnd;
        earlyTotals << early.cpuAtEnd;
        offIdles << off.cpuAtEnd - off.cpuAtIdle;
        onIdles << on.cpuAtEnd - on.cpuAtIdle;
        earlyIdles << early.cpuAtEnd - early.cpuAtIdle;
    }

    const double earlyIdle = median(earlyIdles);
    const double coreShare = 100.0 * earlyIdle / (kIdleMs / 1000.0);
    if (coreShare >= 1.0)
        std::fprintf(stderr, "idle-cpu: idle with checks every %d s used %.2f %% of one core (target under 1 %%)\n",
                     kEarlyCheckMs / 1000, coreShare);
    const auto ms = [](double seconds) { return QString::number(seconds * 1000, 'f', 1); };
    return bench::reportRatio(
        QStringLiteral("idle-cpu"), median(ratios), 1.2,
        QStringLiteral("CPU from start to the end of %1 s idle, medians of %2 rounds: checks on %3 ms, off %4 ms "
                       "(the idle %1 s alone: %5 ms and %6 ms). Checks every %7 s from %7 s after start-up "
                       "against an unreachable server: %8 ms, ratio %9 with their one-time costs; the idle "
                       "%1 s alone %10 ms = %11 % of one core (target under 1 %). Network %12.")
            .arg(kIdleMs / 1000)
            .arg(kRounds)
            .arg(ms(median(onTotals)), ms(median(offTotals)), ms(median(onIdles)), ms(median(offIdles)))
            .arg(kEarlyCheckMs / 1000)
            .arg(ms(median(earlyTotals)))
            .arg(median(earlyRatios), 0, 'f', 3)
            .arg(ms(earlyIdle))
            .arg(coreShare, 0, 'f', 3)
            .arg(netstate::InternetConnected() ? QStringLiteral("online") : QStringLiteral("offline")));
}
} // namespace

KALVET_BENCH("idle-cpu", benchIdleCpu);
