// Benchmark registry: each benchmark measures this project against a real baseline in one run
// and ends with one line "NAME: ratio R (target T) - details".
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace bench {

using BenchFn = std::function<int(const QStringList &args)>;

std::map<QString, BenchFn> &registry();

struct Registrar {
    Registrar(const char *name, BenchFn fn) { registry()[QString::fromLatin1(name)] = std::move(fn); }
};

// Prints the closing line of a benchmark; returns 0.
int reportRatio(const QString &name, double ratio, double target, const QString &details);

// Peak resident set size of this process so far, in bytes (from /proc/self/status VmHWM).
qint64 peakRssBytes();
// Current resident set size, in bytes.
qint64 currentRssBytes();
// Resets the peak counter where the kernel allows it (writes 5 to /proc/self/clear_refs).
void resetPeakRss();

// Monotonic seconds.
double nowSeconds();

} // namespace bench

#define KALVET_BENCH(name, fn) static bench::Registrar bench_registrar_##fn(name, fn)
