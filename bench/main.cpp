/*
 * Runs one named benchmark per process: main looks the first argument up in a name-to-function
 * registry, hands the remaining arguments to that function and returns its result as the exit
 * code. The helpers give benchmarks a steady clock, memory figures from Linux's /proc and one
 * output format.
 */
#include "bench.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <chrono>
#include <cstdio>

namespace bench {

std::map<QString, BenchFn> &registry()
{
    static std::map<QString, BenchFn> r;
    return r;
}

int reportRatio(const QString &name, double ratio, double target, const QString &details)
{
    std::printf("%s: ratio %.3f (target %.2f) - %s\n", qPrintable(name), ratio, target, qPrintable(details));
    std::fflush(stdout);
    return 0;
}

// A line such as "VmRSS:   1234 kB" is cut down to "1234 kB", and 1234 * 1024 gives 1263616 bytes.
// An unreadable file or an absent field gives 0.
static qint64 statusField(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key(field);
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
            return parts.value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

qint64 peakRssBytes() { return statusField("VmHWM:"); }
qint64 currentRssBytes() { return statusField("VmRSS:"); }

// Writing 5 makes the kernel set the peak back to the current resident size, so call it just
// before the stretch to be measured.
void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace bench

int main(int argc, char **argv)
{
    // Must be set before a benchmark creates a GUI application object, which reads it; a value
    // already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || args.first() == QLatin1String("--list")) {
        for (const auto &[name, fn] : bench::registry())
            std::printf("%s\n", qPrintable(name));
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    auto it = bench::registry().find(name);
    if (it == bench::registry().end()) {
        std::fprintf(stderr, "unknown benchmark: %s (see --list)\n", qPrintable(name));
        return 2;
    }
    return it->second(args);
}
