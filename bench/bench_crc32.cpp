// CRC-32 of 256 MB in memory: our engine against zlib's crc32 on the same buffer.
#include "bench.h"
#include "core/basImage.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <zlib.h>

static int benchCrc32(const QStringList &)
{
    // The shift makes 256 MiB, which is 268,435,456 bytes.
    constexpr qsizetype kSize = qsizetype(256) << 20;
    QByteArray buffer(kSize, Qt::Uninitialized);
    QRandomGenerator rng(2026);
    // fillRange counts 32-bit words, not bytes, hence the division by 4. The fixed seed gives the
    // same bytes on every run.
    rng.fillRange(reinterpret_cast<quint32 *>(buffer.data()), kSize / 4);
    // Called before the clock starts, so its cost falls into neither side's timing.
    InitializeCRC32();

    double ours = 1e9, theirs = 1e9;
    quint32 a = 0, b = 0;
    for (int round = 0; round < 3; ++round) {
        double t0 = bench::nowSeconds();
        a = quint32(CalculateBytes(buffer));
        ours = qMin(ours, bench::nowSeconds() - t0);
        t0 = bench::nowSeconds();
        b = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(buffer.constData()), size_t(kSize)));
        theirs = qMin(theirs, bench::nowSeconds() - t0);
    }
    // Both sides read the same unchanged buffer, so comparing the last round's values is enough. A
    // mismatch ends the benchmark before a ratio is reported.
    if (a != b) {
        std::fprintf(stderr, "crc32: checksums differ (%08X, zlib %08X)\n", a, b);
        return 1;
    }
    // Decimal gigabytes, about 0.268: a pass of 0.1 s reads as 2.68 GB/s.
    const double gb = double(kSize) / 1e9;
    return bench::reportRatio(
        QStringLiteral("crc32"), ours / theirs, 1.0,
        QStringLiteral("256 MB in memory, best of 3: ours %1 ms (%2 GB/s), zlib crc32 %3 ms (%4 GB/s)")
            .arg(ours * 1000, 0, 'f', 1)
            .arg(gb / ours, 0, 'f', 2)
            .arg(theirs * 1000, 0, 'f', 1)
            .arg(gb / theirs, 0, 'f', 2));
}
KALVET_BENCH("crc32", benchCrc32);
