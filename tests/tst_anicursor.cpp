/*
 * Tests the reading of animated cursor files and the widget that plays them. makeAni builds a file
 * in memory from an AniLayout, using le32 and chunk for the RIFF structure and iconFrame for the
 * pictures. The tests load such files whole, load copies damaged in one chosen spot, read cursors
 * from the program's folder, and play one in AnimatedCursorWidget. Since the file is built here,
 * the expected frames, order and durations are known exactly.
 */
#include "platform/anicursor.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSignalSpy>
#include <QtEndian>

namespace {
// RIFF numbers are little-endian whatever the machine, so the bytes are written explicitly and not
// copied from memory.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The size field counts the data alone, without the eight bytes of header or the padding. Chunks
// start at even offsets, so odd data gets one zero byte: 5 bytes are stored with size 5 and take
// up 8 + 5 + 1 = 14. The id must have at least four characters.
QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray c = QByteArray(id, 4) + le32(quint32(data.size())) + data;
    if (data.size() % 2)
        c.append('\0');
    return c;
}

// One frame as an icon file written by Qt's own ICO writer.
QByteArray iconFrame(const QColor &colour)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix to tell it from.
    QImageWriter w(&buf, "ico");
    if (!w.write(img))
        qFatal("cannot write an icon frame");
    return out;
}

// An empty seq or rates leaves that chunk out of the file; jiffies is then the duration for each
// step.
struct AniLayout {
    QList<QColor> frames;
    QList<quint32> seq;
    QList<quint32> rates;
    quint32 jiffies = 6;
    quint32 steps = 0; // 0: one step per frame
};

// The header is nine 32-bit words, the first being its own size, 36. The last holds the flags: 1
// for frames stored as icons, plus 2 when there is a sequence. The RIFF size at the end covers
// "ACON" and all the chunks, but not the first eight bytes.
QByteArray makeAni(const AniLayout &s)
{
    const quint32 steps = s.steps ? s.steps : quint32(s.frames.size());
    QByteArray anih;
    for (quint32 v :
         {36u, quint32(s.frames.size()), steps, 32u, 32u, 32u, 1u, s.jiffies, 1u | (s.seq.isEmpty() ? 0u : 2u)})
        anih += le32(v);
    QByteArray body = "ACON" + chunk("anih", anih);
    if (!s.rates.isEmpty()) {
        QByteArray r;
        for (quint32 v : s.rates)
            r += le32(v);
        body += chunk("rate", r);
    }
    if (!s.seq.isEmpty()) {
        QByteArray q;
        for (quint32 v : s.seq)
            q += le32(v);
        body += chunk("seq ", q);
    }
    QByteArray icons = "fram";
    for (const QColor &c : s.frames)
        icons += chunk("icon", iconFrame(c));
    body += chunk("LIST", icons);
    return "RIFF" + le32(quint32(body.size())) + body;
}
} // namespace

class TestAniCursor : public QObject {
    Q_OBJECT
private slots:
    // Four steps over three frames, with the last frame shown twice, so that sequence and
    // durations must follow the steps and not the frames.
    void madeFile()
    {
        AniLayout layout;
        layout.frames = {Qt::red, Qt::green, Qt::blue};
        layout.seq = {0, 2, 1, 2};
        layout.rates = {6, 12, 30, 1};
        layout.steps = 4;
        AniCursor c;
        QVERIFY2(c.loadData(makeAni(layout)), qPrintable(c.errorString()));
        QCOMPARE(c.frames().size(), 3);
        QCOMPARE(c.frames()[1].image.size(), QSize(32, 32));
        QCOMPARE(c.frames()[2].image.pixelColor(10, 10), QColor(Qt::blue));
        QCOMPARE(c.sequence(), (QList<int>{0, 2, 1, 2}));
        QCOMPARE(c.durations(), (QList<int>{100, 200, 500, 16})); // one jiffy is 1/60 s, never under 16 ms
    }

    // Each row spoils one thing in a file that is otherwise well formed, so that a row tests one
    // particular check of the loader.
    void damagedFiles_data()
    {
        AniLayout good;
        good.frames = {Qt::red, Qt::green};
        const QByteArray ok = makeAni(good);
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not riff") << QByteArray("GIF89a........................");
        QTest::newRow("truncated in the middle") << ok.left(ok.size() / 2);
        QTest::newRow("truncated header") << ok.left(20);
        QByteArray garbledFrame = ok;
        // Skips the chunk's id and size, 8 bytes, and overwrites the first 32 bytes of the icon.
        // The chunk structure stays intact, so the failure must come from decoding the frame.
        const int icon = int(garbledFrame.indexOf("icon"));
        for (int i = icon + 8; i < icon + 40; ++i)
            garbledFrame[i] = char(0xA5);
        QTest::newRow("garbled frame") << garbledFrame;
        QByteArray hugeChunk = ok;
        const int anih = int(hugeChunk.indexOf("anih"));
        // The size field follows the four-letter id directly, hence the offset of 4.
        qToLittleEndian(0x7FFFFFF0u, hugeChunk.data() + anih + 4);
        QTest::newRow("chunk size beyond the end") << hugeChunk;
        QByteArray lyingCount = ok;
        // Past id and size (8) and the first header word (4) lies the frame count: it now claims 9
        // while the file holds 2.
        qToLittleEndian(9u, lyingCount.data() + anih + 8 + 4);
        QTest::newRow("frame count does not match") << lyingCount;
        AniLayout badSeq = good;
        // With two frames the valid indexes are 0 and 1. The step count is 2 and matches the
        // sequence length, so the 7 is the one thing wrong.
        badSeq.seq = {0, 7};
        QTest::newRow("sequence names a missing frame") << makeAni(badSeq);
        // The noise is computed, not random, so a failure can be repeated.
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 131 + 7) % 251);
        QTest::newRow("noise after a RIFF header") << QByteArray("RIFF") + le32(4096 + 4) + "ACON" + noise;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, data);
        AniCursor c;
        QVERIFY(!c.loadData(data));
        QVERIFY(c.isNull());
        QVERIFY(!c.errorString().isEmpty());
    }

    void shippedCursors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("del2") << "del2.ani";
        QTest::newRow("delBlue") << "delBlue.ani";
        QTest::newRow("digitalAddress") << "digitalAddress.ani";
    }
    // Needs KALVET_BIN_DIR in the environment, naming the folder that holds AnimatedCursors.
    void shippedCursors()
    {
        QFETCH(QString, name);
        const QString path =
            QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("AnimatedCursors/") + name);
        AniCursor c;
        QVERIFY2(c.load(path), qPrintable(c.errorString()));
        QVERIFY(c.frames().size() > 1);
        QCOMPARE(c.frames().first().image.size(), QSize(32, 32));
        QCOMPARE(c.frames().first().hotSpot, QPoint(16, 16));
    }

    void widgetPlays()
    {
        AniLayout layout;
        layout.frames = {Qt::red, Qt::green, Qt::blue};
        // One jiffy gives 16 ms a step, so a full round of three steps takes about 50 ms, well
        // within the two-second limits below.
        layout.jiffies = 1;
        // The process ID keeps test runs going on at the same time from writing to the same file.
        const QString path =
            QDir::temp().filePath(QStringLiteral("kalvet-test-%1.ani").arg(QCoreApplication::applicationPid()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(makeAni(layout));
        f.close();
        AnimatedCursorWidget w;
        QVERIFY(w.load(path));
        // Removed right after loading: playing must work from memory and not go back to the file.
        QFile::remove(path);
        QCOMPARE(w.size(), QSize(32, 32));
        QVERIFY(w.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(w.currentStep() == 2, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(w.currentStep() == 0, 2000); // wraps round
        // A failed load must also stop the animation that was playing before it.
        QVERIFY(!w.load(QStringLiteral("/no/such.ani")));
        QVERIFY(!w.isPlaying());
    }
};

KALVET_TEST_MAIN(TestAniCursor)
#include "tst_anicursor.moc"
