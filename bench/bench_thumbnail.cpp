// A 12-megapixel JPEG into a 100 x 100 thumbnail: LoadPictureGDIPlus (decoding at reduced size)
// against a full decode followed by a smooth scale.
#include "bench.h"
#include "core/basImage.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

static QImage photoLike(int w, int h)
{
    // Gradients and fine noise: at quality 90 this compresses to about 3 MB, like a camera's 12-megapixel photograph.
    QImage img(w, h, QImage::Format_RGB32);
    // The painter must end before the loop below writes to the pixels through scanLine().
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(0.5, QColor(200, 180, 90));
    g.setColorAt(1, QColor(30, 110, 40));
    p.fillRect(img.rect(), g);
    p.end();
    // A fixed seed, so every run compresses the same picture.
    QRandomGenerator rng(12);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // bounded(20) gives 0 to 19, so n runs from -10 to 9. All three channels get the same
            // n, which varies brightness more than colour.
            const int n = int(rng.bounded(20)) - 10;
            const QRgb c = line[x];
            // Clamped because a channel must stay within a byte: 5 with n = -10 becomes 0, and 250
            // with n = 9 becomes 255.
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return img;
}

static int benchThumbnail(const QStringList &)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(photoLike(4000, 3000))) {
        std::fprintf(stderr, "thumbnail: cannot write the test picture\n");
        return 1;
    }

    const double megabytes = double(QFileInfo(path).size()) / 1e6;
    constexpr int kRuns = 8;
    const quint32 white = 0x00FFFFFF;
    double ours = 0, theirs = 0;
    // Nine passes, of which the first is not counted, so the sums are divided by kRuns below.
    for (int i = 0; i < kRuns + 1; ++i) {
        double t0 = bench::nowSeconds();
        // Fresh variables on each pass, so that nothing the call might change in them carries over
        // to the next one.
        QString p = path;
        int w = 100, h = 100;
        bool keep = true;
        const QImage thumb = LoadPictureGDIPlus(p, w, h, white, keep);
        const double t1 = bench::nowSeconds();
        // The baseline decodes all 4000 x 3000 pixels before it scales.
        QImage full(path);
        int fw = 0, fh = 0;
        // The target size comes from the program's own function, and IgnoreAspectRatio below makes
        // scaled() use exactly that size.
        GetImageResizeCoordinates(full.width(), full.height(), 100, 100, fw, fh);
        const QImage scaled = full.scaled(fw, fh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double t2 = bench::nowSeconds();
        // Checked after t2 is taken, so neither side's time includes it.
        if (thumb.isNull() || scaled.isNull()) {
            std::fprintf(stderr, "thumbnail: a picture did not load\n");
            return 1;
        }
        if (i == 0)
            continue; // warm-up: plugins load, caches fill
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    ours /= kRuns;
    theirs /= kRuns;
    // The ratio is of the mean times: 30 ms against 150 ms is 0.2, under the limit of 0.25. Each
    // arg() fills the lowest number left, so the file size comes last in the calls although %4
    // stands first in the text.
    return bench::reportRatio(
        QStringLiteral("thumbnail"), ours / theirs, 0.25,
        QStringLiteral("4000x3000 JPEG (%4 MB) into 100x100, mean of %1: LoadPictureGDIPlus %2 ms per picture "
                       "(target <= 40 ms), full decode + smooth scale %3 ms")
            .arg(kRuns)
            .arg(ours * 1000, 0, 'f', 1)
            .arg(theirs * 1000, 0, 'f', 1)
            .arg(megabytes, 0, 'f', 1));
}
KALVET_BENCH("thumbnail", benchThumbnail);
