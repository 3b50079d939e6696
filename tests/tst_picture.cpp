/*
 * Checks that pictures are measured, fitted and loaded correctly by comparing results with small
 * files whose size and colours are known. The files are written once into a temporary folder
 * before the first test, and the tests after that only read them. Most of them are red on the left
 * and blue on the right, so a few sampled pixels show where a picture landed and that it was not
 * mirrored. Message boxes are recorded by TestAnswerer, which is reset before each test, so a test
 * can demand either silence or exactly one error text.
 */
#include "core/Globals.h"
#include "core/basImage.h"
#include "support/filebytes.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

namespace {
// A 1 by 1 GIF: Qt has no GIF writer.
const QByteArray kGif1x1 =
    QByteArray::fromHex("47494638396101000100800000ffffff0000002c00000000010001000002024401003b");
// Green occurs in neither half of the test pictures, so a green pixel in a result can only be
// background.
constexpr quint32 kGreen = 0x0000FF00; // 0x00BBGGRR

// Left half red, right half blue.
QImage halves(int w, int h)
{
    // RGB32 has no transparency, so no background can shine through a loaded picture. The split
    // uses whole-number division: a width of 33 gives 16 red columns and 17 blue ones.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    return img;
}

// Compares channel by channel and ignores alpha. JPEG compression and scaling shift colours a
// little, hence the tolerance; pure red and pure blue differ by 255 in two channels, so 40 cannot
// confuse them.
bool near(QRgb actual, QColor expected, int tolerance = 40)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance && qAbs(qGreen(actual) - expected.green()) <= tolerance
           && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}
} // namespace

class TestPicture : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeBytes(const QString &name, const QByteArray &bytes) { return writtenFile(path(name), bytes); }
    // The format is passed explicitly and decides the content whatever the name's suffix says,
    // which makes a JPEG under a .png name possible.
    QString writeImage(const QString &name, const QImage &img, const char *format)
    {
        QImageWriter w(path(name), format);
        // A missing format plugin or an unwritable folder ends the whole run here, because later
        // failures on an absent picture would point at the wrong code.
        if (!w.write(img))
            qFatal("cannot write %s: %s", qPrintable(name), qPrintable(w.errorString()));
        return path(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Filled only while empty, so entries that are already there are not added twice. The list
        // has no "ico", yet validPicture() expects icon.ico to be accepted by its content.
        if (g.oImageExtensions.Count() == 0)
            for (const char *e : {"gif", "jpg", "jpeg", "png", "bmp", "tif", "tiff", "pcx"})
                g.oImageExtensions.Add(QLatin1String(e), QLatin1String(e));
        writeImage(QStringLiteral("photo.jpg"), halves(640, 480), "jpeg");
        writeImage(QStringLiteral("photo-named.png"), halves(64, 48), "jpeg");
        writeImage(QStringLiteral("pic.bmp"), halves(33, 17), "bmp");
        writeImage(QStringLiteral("icon.ico"), halves(32, 32), "ico");
        writeImage(QStringLiteral("pic.png"), halves(40, 30), "png");
        writeImage(QStringLiteral("pic.tif"), halves(40, 30), "tiff");
        writeImage(QStringLiteral("wide.png"), halves(400, 200), "png");
        writeImage(QStringLiteral("small.png"), halves(50, 50), "png");
        writeImage(QStringLiteral("big.jpg"), halves(2000, 1500), "jpeg");
        writeBytes(QStringLiteral("dot.gif"), kGif1x1);
        writeBytes(QStringLiteral("notes.txt"), "just text, not a picture\n");
        writeBytes(QStringLiteral("noext"), "x");
        // The loop sets every byte, so the uninitialised array is harmless and the noise is the
        // same on each run. It begins 0x00, 0xEF, which is not the FF D8 a JPEG starts with.
        QByteArray noise(4096, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) ^ (i >> 3));
        writeBytes(QStringLiteral("broken.jpg"), noise);
        // A JPEG cut off after its header: it measures, but there is no picture data.
        QFile jpeg(path(QStringLiteral("photo.jpg")));
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        const QByteArray whole = jpeg.readAll();
        // FF DA is the JPEG start-of-scan marker, after which the compressed pixels follow.
        // Cutting just before it keeps the frame header with its 640 by 480 size.
        writeBytes(QStringLiteral("cut.jpg"), whole.left(whole.indexOf(QByteArray("\xFF\xDA", 2))));
    }
    void init() { TestAnswerer::reset(); }

    void validPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg") << "photo.jpg" << true << QSize(640, 480);
        QTest::newRow("content decides, not the name") << "photo-named.png" << true << QSize(64, 48);
        QTest::newRow("bitmap") << "pic.bmp" << true << QSize(33, 17);
        QTest::newRow("icon") << "icon.ico" << true << QSize(32, 32);
        QTest::newRow("gif") << "dot.gif" << true << QSize(1, 1);
        QTest::newRow("png") << "pic.png" << true << QSize(40, 30);
        QTest::newRow("tiff") << "pic.tif" << true << QSize(40, 30);
        // The -7 is the value the test puts into both sizes beforehand, so these rows demand that
        // a refused file leaves them untouched.
        QTest::newRow("text") << "notes.txt" << false << QSize(-7, -7);
        QTest::newRow("missing") << "missing.jpg" << false << QSize(-7, -7);
    }
    void validPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, valid);
        QFETCH(QSize, size);
        float w = -7, h = -7;
        QCOMPARE(IsValidPicture(path(file), w, h), valid);
        QCOMPARE(QSize(int(w), int(h)), size);
        // Holds for the refused rows as well: a file that is no picture is an ordinary answer
        // here, not an error to report.
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    void fileProperties_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("size");
        QTest::newRow("picture") << "photo.jpg" << true << "jpg" << QSize(640, 480);
        QTest::newRow("tiff") << "pic.tif" << true << "tif" << QSize(40, 30);
        QTest::newRow("png") << "wide.png" << true << "png" << QSize(400, 200);
        QTest::newRow("no extension") << "noext" << true << "" << QSize(0, 0);
        // The extension must still be "keep" and the byte count still -1, the values the test
        // starts with. In the row above, by contrast, an existing file without a suffix must
        // overwrite "keep" with an empty text.
        QTest::newRow("missing file changes nothing") << "missing.bin" << false << "keep" << QSize(0, 0);
    }
    void fileProperties()
    {
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(QString, extension);
        QFETCH(QSize, size);
        QString ext = QStringLiteral("keep");
        qint64 bytes = -1;
        float w = 0, h = 0;
        QCOMPARE(GetFileProperties(path(file), ext, bytes, w, h), exists);
        QCOMPARE(ext, extension);
        QCOMPARE(bytes, exists ? QFileInfo(path(file)).size() : qint64(-1));
        QCOMPARE(QSize(int(w), int(h)), size);
    }

    void imageExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("image");
        QTest::newRow(".JPG") << ".JPG" << true;
        QTest::newRow("jpg") << "jpg" << true;
        // Dots are disregarded wherever they stand, not only at the front, and case does not
        // matter either.
        QTest::newRow("j.p.g") << "j.p.g" << true;
        QTest::newRow("tiff") << "TIFF" << true;
        QTest::newRow("png") << "PNG" << true;
        QTest::newRow("empty") << "" << false;
    }
    void imageExtension()
    {
        QFETCH(QString, extension);
        QFETCH(bool, image);
        QCOMPARE(IsImageExtension(extension), image);
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("fitted");
        // The smaller of the two ratios wins: 400/640 = 0.625 against 400/480 = 0.833, so 640 x
        // 480 becomes 400 x 300.
        QTest::newRow("landscape") << QSize(640, 480) << QSize(400, 400) << QSize(400, 300);
        QTest::newRow("portrait") << QSize(300, 600) << QSize(400, 400) << QSize(200, 400);
        QTest::newRow("small is enlarged") << QSize(50, 50) << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("wide") << QSize(400, 200) << QSize(100, 100) << QSize(100, 50);
        // The scale is 10/4 = 2.5, so height 1 gives 2.5 and must become 2, while height 3 in the
        // next row gives 7.5 and must become 8. Plain rounding up of halves would give 3 in this
        // row.
        QTest::newRow("half goes down to even") << QSize(4, 1) << QSize(10, 10) << QSize(10, 2);
        QTest::newRow("half goes up to even") << QSize(4, 3) << QSize(10, 10) << QSize(10, 8);
    }
    void fit()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(QSize, fitted);
        int w = -1, h = -1;
        GetImageResizeCoordinates(source.width(), source.height(), box.width(), box.height(), w, h);
        QCOMPARE(QSize(w, h), fitted);
    }

    void zeroHeightIsReported()
    {
        int w = 5, h = 6;
        // The height is a divisor, so zero must end in one reported error with both results left
        // at 5 and 6.
        GetImageResizeCoordinates(10, 0, 100, 100, w, h);
        QCOMPARE(QSize(w, h), QSize(5, 6));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt,
                 QStringLiteral("Error# 11: Division by zero, Location: Tovrin - basImage.GetImageResizeCoordinates"));
    }

    // Where the picture lands on the background: the rows (or columns) it covers.
    void load_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<QRect>("covered");
        // 400 x 200 fits as 100 x 50, which leaves (100 - 50) / 2 = 25 green rows above and below.
        QTest::newRow("wide fitted at (0,25)") << "wide.png" << true << QRect(0, 25, 100, 50);
        QTest::newRow("wide stretched") << "wide.png" << false << QRect(0, 0, 100, 100);
        QTest::newRow("small enlarged") << "small.png" << true << QRect(0, 0, 100, 100);
        // 2000 x 1500 fits as 100 x 75; the margin 12.5 rounds to 12.
        QTest::newRow("12.5 centres at 12") << "big.jpg" << true << QRect(0, 12, 100, 75);
    }
    void load()
    {
        QFETCH(QString, file);
        QFETCH(bool, keepAspect);
        QFETCH(QRect, covered);
        QString p = path(file);
        int w = 100, h = 100;
        const QImage img = LoadPictureGDIPlus(p, w, h, kGreen, keepAspect);
        QVERIFY(TestAnswerer::boxes().isEmpty());
        QCOMPARE(img.size(), QSize(100, 100));
        for (int y = 0; y < 100; ++y) {
            // QRect::bottom() is the last covered row, not the one after it: top 25 and height 50
            // give 74, so both comparisons include their ends.
            const bool inside = y >= covered.top() && y <= covered.bottom();
            // Each row is sampled at columns 5 and 94, well away from the red and blue seam and
            // from the outer edges, where scaling blends colours.
            const QRgb left = img.pixel(covered.left() + 5, y), right = img.pixel(covered.right() - 5, y);
            if (inside) {
                QVERIFY2(near(left, Qt::red) && near(right, Qt::blue), qPrintable(QString::number(y)));
            } else {
                // Background is compared exactly, without tolerance, so even a faint trace of the
                // picture outside its rectangle fails.
                QVERIFY2(left == qRgb(0, 255, 0) && right == qRgb(0, 255, 0), qPrintable(QString::number(y)));
            }
        }
    }

    void nativeSize()
    {
        QString p = path(QStringLiteral("photo.jpg"));
        int w = -1, h = -1;
        bool keep = true;
        // A width and height of -1 ask for the picture's own size, which comes back through the
        // same two variables.
        const QImage img = LoadPictureGDIPlus(p, w, h, kGreen, keep);
        QCOMPARE(QSize(w, h), QSize(640, 480));
        QCOMPARE(img.size(), QSize(640, 480));
        QVERIFY(near(img.pixel(10, 10), Qt::red));
    }

    // Stored bytes in memory give the same picture as the file they came from.
    void fromBytesMatchesFile()
    {
        QFile f(path(QStringLiteral("big.jpg")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        int w1 = 100, h1 = 100, w2 = 100, h2 = 100;
        QString p = f.fileName();
        bool keep = true;
        const QImage fromFile = LoadPictureGDIPlus(p, w1, h1, kGreen, keep);
        const QImage fromBytes = LoadPictureFromBytes(f.readAll(), w2, h2, kGreen, true);
        QVERIFY(!fromBytes.isNull());
        // Equality is exact, pixel for pixel, though the source is a JPEG: both ways must decode
        // and scale identically.
        QCOMPARE(fromBytes, fromFile);
        QString error;
        int w3 = 10, h3 = 10;
        // Loading from bytes reports failure through the error text and shows no box, unlike
        // loading from a file, which shows one.
        QVERIFY(LoadPictureFromBytes(QByteArray("nope"), w3, h3, kGreen, true, &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    void corruptPictureIsReported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("noise") << "broken.jpg";
        QTest::newRow("header without picture data") << "cut.jpg";
        QTest::newRow("missing") << "missing.jpg";
    }
    void corruptPictureIsReported()
    {
        QFETCH(QString, file);
        QString p = path(file);
        int w = 100, h = 100;
        bool keep = true;
        // All three causes, including a header that can still be measured, must give a null image
        // and the same single message with the full path in it.
        QVERIFY(LoadPictureGDIPlus(p, w, h, kGreen, keep).isNull());
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt,
                 QStringLiteral("Error# 999: Error loading picture ") + p
                     + QStringLiteral(", Location: Tovrin - basImage.LoadPictureGDIPlus"));
    }

    void placeholderIsFixed()
    {
        const QImage a = NoImagePicture();
        QCOMPARE(a.size(), QSize(200, 200));
        // A second call must give the same pixels, so the placeholder may not depend on earlier
        // calls.
        QCOMPARE(NoImagePicture(), a);
    }
};

KALVET_TEST_MAIN(TestPicture)
#include "tst_picture.moc"
