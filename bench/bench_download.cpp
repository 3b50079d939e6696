// download: a 64 MB file from a loopback HTTP server through the FileDownloader, against curl
// fetching the same URL to a file in the same run. Also reports the downloader's CPU use while
// the server stalls for a second in the middle of a body.
#include "bench.h"

#include "support/httptestserver.h"
#include "updater/FileDownloader.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

namespace {
constexpr qint64 kBodyBytes = 64LL * 1024 * 1024;
constexpr qint64 kStallAt = 4LL * 1024 * 1024;
constexpr int kStallMs = 1000;

// The server runs its own event loop in a thread, as a real server would run apart from us.
class ServerThread : public QThread {
public:
    // Set by the main thread before start(), since run() copies it into the responses.
    QByteArray body;
    // Written in run() and read by the main thread only after it has acquired ready; 0 means that
    // listening failed.
    quint16 port = 0;
    QSemaphore ready;

protected:
    // The server is a local of run(), so it is created, serves its requests and is destroyed in
    // this thread. exec() keeps it alive until quit() is called.
    void run() override
    {
        HttpTestServer server;
        if (server.listen()) {
            HttpTestResponse file;
            file.body = body;
            server.route("/big.bin", file);
            HttpTestResponse stalling;
            // 8 MB of body with the pause after 4 MB, so the stall falls halfway through the
            // transfer.
            stalling.body = body.left(2 * kStallAt);
            stalling.stallAfter = kStallAt;
            stalling.stallMs = kStallMs;
            server.route("/stall.bin", stalling);
            port = server.port();
        }
        // Released even when listen() failed; otherwise the main thread would wait in acquire()
        // for good. It then finds the port still 0.
        ready.release();
        exec();
    }
};

double threadCpuSeconds()
{
    // RUSAGE_THREAD covers the calling thread alone, so the work of the server's thread is not
    // charged to the downloader. User and system time are added.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6 + double(u.ru_stime.tv_sec) + u.ru_stime.tv_usec / 1e6;
}

int benchDownload(const QStringList &)
{
    int argc = 1;
    char name[] = "kalvet_bench";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "download: curl is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    ServerThread server;
    server.body = QByteArray(kBodyBytes, Qt::Uninitialized);
    // The low byte of i * 131 repeats every 256 bytes, and i >> 12 shifts the pattern by one for
    // each 4096-byte block. Byte 0 is 0 and byte 4096 is 1, so neighbouring blocks differ.
    for (qint64 i = 0; i < kBodyBytes; ++i)
        server.body[i] = char((i * 131 + (i >> 12)) & 0xFF);
    server.start();
    server.ready.acquire();
    if (server.port == 0) {
        std::fprintf(stderr, "download: the loopback server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/big.bin").arg(server.port);

    FileDownloader downloader;
    double best = 1e9, bestCurl = 1e9;
    bool ok = true;
    for (int round = 0; round < 5; ++round) {
        const QString mine = dir.filePath(QStringLiteral("mine.bin"));
        const double t0 = bench::nowSeconds();
        // The call stands left of &&, so the download runs even when an earlier step has failed;
        // ok keeps the failure until the end.
        ok = downloader.DownloadFile(url, mine) && ok;
        best = std::min(best, bench::nowSeconds() - t0);
        // The size is looked up after the clock has been read, so the check costs the downloader
        // nothing.
        ok = ok && QFileInfo(mine).size() == kBodyBytes;

        const QString theirs = dir.filePath(QStringLiteral("curl.bin"));
        const double t1 = bench::nowSeconds();
        // execute() blocks until curl exits, so curl's time includes starting its process.
        const int rc = QProcess::execute(curl, {QStringLiteral("-s"), QStringLiteral("-o"), theirs, url});
        bestCurl = std::min(bestCurl, bench::nowSeconds() - t1);
        ok = ok && rc == 0 && QFileInfo(theirs).size() == kBodyBytes;
    }

    // CPU of this (the downloader's) thread across a download that stalls for kStallMs.
    const double c0 = threadCpuSeconds();
    const double w0 = bench::nowSeconds();
    ok = downloader.DownloadFile(QStringLiteral("http://127.0.0.1:%1/stall.bin").arg(server.port),
                                 dir.filePath(QStringLiteral("stall.bin")))
         && ok;
    const double stallWall = bench::nowSeconds() - w0;
    const double stallCpu = threadCpuSeconds() - c0;

    // quit() ends exec(), and wait() returns once run() has left. This comes before the check of
    // ok, so both returns below leave a finished thread, as destroying a running QThread aborts
    // the program.
    server.quit();
    server.wait();
    if (!ok) {
        std::fprintf(stderr, "download: a transfer failed\n");
        return 1;
    }
    const double mb = double(kBodyBytes) / (1024.0 * 1024.0);
    // The ratio uses the fastest round of each side; the stall figures appear in the text only.
    // With 0.05 s of CPU over a 1.25 s download, the share shown is 4 %.
    return bench::reportRatio(
        QStringLiteral("download"), best / bestCurl, 1.5,
        QStringLiteral("64 MB over loopback: FileDownloader %1 s (%2 MB/s), curl %3 s (%4 MB/s), best of 5; "
                       "CPU during a %5 s download with a %6 s server stall: %7 s (%8 %)")
            .arg(best, 0, 'f', 3)
            .arg(mb / best, 0, 'f', 0)
            .arg(bestCurl, 0, 'f', 3)
            .arg(mb / bestCurl, 0, 'f', 0)
            .arg(stallWall, 0, 'f', 2)
            .arg(kStallMs / 1000.0, 0, 'f', 1)
            .arg(stallCpu, 0, 'f', 3)
            .arg(100.0 * stallCpu / stallWall, 0, 'f', 1));
}
} // namespace

KALVET_BENCH("download", benchDownload);
