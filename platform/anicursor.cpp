/*
 * Parses an animated cursor from memory and plays it in a label. loadData() walks the RIFF chunks,
 * gathers the raw images, step order and display rates, checks them against the header, then
 * decodes the frames and stores its three result lists together. A failure during loading goes
 * through fail(), which leaves the cursor null with a message. In the widget, showStep() sets one
 * picture and starts a single-shot timer, whose timeout calls showStep() again for the next step.
 */
#include "platform/anicursor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <QtEndian>

namespace {
// A file with more frames or steps than these limits is rejected before a single frame is decoded.
constexpr int kMaxFrames = 1024;
constexpr int kMaxSteps = 4096;
// A tick is a "jiffy", 1/60 s; timers never tick faster than every 16 ms.
constexpr int kMinStepMs = 16;

quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char *p) { return qFromLittleEndian<quint16>(p); }

bool decodeFrame(const QByteArray &data, AniFrame *frame)
{
    // A 6-byte directory header and one 16-byte entry make 22 bytes, which keeps every
    // fixed-offset read in this function inside the data.
    if (data.size() < 6 + 16)
        return false;
    const quint16 type = le16(data.constData() + 2);
    const quint16 count = le16(data.constData() + 4);
    // Type 1 is an icon and type 2 a cursor; only the latter has a hot spot, so an icon frame
    // keeps the default (0, 0).
    if ((type != 1 && type != 2) || count == 0)
        return false;
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "ico");
    const QImage img = reader.read();
    if (img.isNull())
        return false;
    frame->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A cursor's directory entry carries the hot spot where an icon's has planes and bit count.
    if (type == 2)
        frame->hotSpot = QPoint(le16(data.constData() + 6 + 4), le16(data.constData() + 6 + 6));
    return true;
}
} // namespace

bool AniCursor::fail(const QString &why)
{
    // Emptying the lists makes isNull() true, so a failed load never leaves the previous cursor
    // half in use. The constant false lets callers write "return fail(...)".
    m_frames.clear();
    m_sequence.clear();
    m_durations.clear();
    m_error = why;
    return false;
}

bool AniCursor::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(path, f.errorString()));
    return loadData(f.readAll());
}

bool AniCursor::loadData(const QByteArray &data)
{
    m_frames.clear();
    m_sequence.clear();
    m_durations.clear();
    m_title.clear();
    m_error.clear();
    const char *p = data.constData();
    // The size test comes first because both comparisons read within the first 12 bytes.
    if (data.size() < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "ACON", 4) != 0)
        return fail(QStringLiteral("not an animated cursor (no RIFF ACON header)"));
    // The stored size leaves out the 8 bytes of id and size: 1000 means the data ends at 1008. The
    // sum is 64-bit so that a size near 4 GB cannot wrap round; bytes beyond riffEnd are ignored.
    const quint64 riffEnd = quint64(le32(p + 4)) + 8;
    if (riffEnd > quint64(data.size()))
        return fail(QStringLiteral("truncated file: %1 of %2 bytes").arg(data.size()).arg(riffEnd));

    bool haveHeader = false;
    quint32 nFrames = 0, nSteps = 0, jifRate = 0, flags = 0;
    QList<quint32> rates, seq;
    QList<QByteArray> icons;

    // Leftover bytes that do not fill a whole value are dropped: a size of 10 gives two values.
    auto readDwords = [&](const char *at, quint32 size, QList<quint32> *out) {
        for (quint32 i = 0; i + 4 <= size; i += 4)
            out->append(le32(at + i));
    };

    quint64 pos = 12;
    while (pos + 8 <= riffEnd) {
        const char *id = p + pos;
        const quint32 size = le32(p + pos + 4);
        const quint64 body = pos + 8;
        // Once this holds, the reads below may rely on `size` bytes being there from `body` on.
        if (body + size > riffEnd)
            return fail(QStringLiteral("truncated chunk '%1'").arg(QString::fromLatin1(id, 4)));
        if (memcmp(id, "anih", 4) == 0) {
            // The last field used, the flags, occupies bytes 32 to 35 of the header.
            if (size < 36)
                return fail(QStringLiteral("header chunk too short"));
            nFrames = le32(p + body + 4);
            nSteps = le32(p + body + 8);
            jifRate = le32(p + body + 28);
            flags = le32(p + body + 32);
            haveHeader = true;
        } else if (memcmp(id, "rate", 4) == 0) {
            readDwords(p + body, size, &rates);
        } else if (memcmp(id, "seq ", 4) == 0) {
            readDwords(p + body, size, &seq);
        } else if (memcmp(id, "LIST", 4) == 0 && size >= 4) {
            const bool frames = memcmp(p + body, "fram", 4) == 0;
            const bool info = memcmp(p + body, "INFO", 4) == 0;
            // The entries of a list start after its four-byte type.
            quint64 sub = body + 4;
            const quint64 listEnd = body + size;
            while (sub + 8 <= listEnd) {
                const quint32 subSize = le32(p + sub + 4);
                if (sub + 8 + subSize > listEnd)
                    return fail(QStringLiteral("truncated list entry"));
                if (frames && memcmp(p + sub, "icon", 4) == 0) {
                    if (icons.size() >= kMaxFrames)
                        return fail(QStringLiteral("too many frames"));
                    icons.append(QByteArray(p + sub + 8, int(subSize)));
                } else if (info && memcmp(p + sub, "INAM", 4) == 0) {
                    // The length stops at the first NUL or at the entry's end, so a title without
                    // a terminator is not read past its entry.
                    m_title = QString::fromLatin1(p + sub + 8, int(qstrnlen(p + sub + 8, subSize)));
                }
                // Chunks are padded to an even length and the size does not count the pad byte: a
                // 5-byte entry advances by 8 + 5 + 1 = 14.
                sub += 8 + subSize + (subSize & 1);
            }
        }
        pos = body + size + (size & 1);
    }

    if (!haveHeader)
        return fail(QStringLiteral("no 'anih' header chunk"));
    if (!(flags & 1))
        return fail(QStringLiteral("frames are raw bitmaps, not cursor images"));
    if (nFrames == 0 || nFrames > quint32(kMaxFrames))
        return fail(QStringLiteral("bad frame count %1").arg(nFrames));
    // From here on nFrames is also the number of images collected, so checking an index against
    // nFrames is enough.
    if (quint32(icons.size()) != nFrames)
        return fail(QStringLiteral("header announces %1 frames, file holds %2").arg(nFrames).arg(icons.size()));
    // A step count of zero means one step for each frame.
    if (nSteps == 0)
        nSteps = nFrames;
    if (nSteps > quint32(kMaxSteps))
        return fail(QStringLiteral("bad step count %1").arg(nSteps));
    // A longer table is accepted, and its surplus entries are not used.
    if (!seq.isEmpty() && quint32(seq.size()) < nSteps)
        return fail(QStringLiteral("sequence shorter than its step count"));
    if (!rates.isEmpty() && quint32(rates.size()) < nSteps)
        return fail(QStringLiteral("rates shorter than their step count"));

    // Results are built in locals, so the members stay empty if a later frame or step turns out
    // bad.
    QList<AniFrame> frames;
    for (int i = 0; i < icons.size(); ++i) {
        AniFrame fr;
        if (!decodeFrame(icons[i], &fr))
            return fail(QStringLiteral("frame %1 is not a readable cursor image").arg(i + 1));
        frames.append(fr);
    }
    QList<int> sequence, durations;
    for (quint32 s = 0; s < nSteps; ++s) {
        // Without a sequence the frames run in order and wrap: 3 frames and 5 steps give 0, 1, 2,
        // 0, 1.
        const quint32 frame = seq.isEmpty() ? s % nFrames : seq[int(s)];
        if (frame >= nFrames)
            return fail(QStringLiteral("step %1 names frame %2 of %3").arg(s + 1).arg(frame + 1).arg(nFrames));
        const quint32 jif = rates.isEmpty() ? jifRate : rates[int(s)];
        sequence.append(int(frame));
        // Converts jiffies to milliseconds and clamps to 16..60000: 10 gives 166, 0 gives 16. The
        // product is 64-bit because a large rate times 1000 would overflow 32 bits.
        durations.append(qMax(kMinStepMs, int(qMin<quint64>(quint64(jif) * 1000 / 60, 60000))));
    }
    m_frames = frames;
    m_sequence = sequence;
    m_durations = durations;
    return true;
}

AnimatedCursorWidget::AnimatedCursorWidget(QWidget *parent) : QLabel(parent), m_timer(new QTimer(this))
{
    // Steps differ in length, so showStep() restarts the timer with the duration of the step it
    // shows.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { showStep((m_step + 1) % int(m_cursor.sequence().size())); });
}

bool AnimatedCursorWidget::load(const QString &path)
{
    // Must come before the reload: after a failed one, a running timer would find an empty
    // sequence and take a remainder by zero.
    m_timer->stop();
    if (!m_cursor.load(path)) {
        clear();
        return false;
    }
    showStep(0);
    return true;
}

bool AnimatedCursorWidget::isPlaying() const { return m_timer->isActive(); }

void AnimatedCursorWidget::showStep(int step)
{
    if (m_cursor.isNull())
        return;
    m_step = step;
    const QImage &img = m_cursor.frames()[m_cursor.sequence()[step]].image;
    setPixmap(QPixmap::fromImage(img));
    resize(img.size());
    // A cursor of one step is a still picture: no timer runs, and isPlaying() stays false.
    if (m_cursor.sequence().size() > 1)
        m_timer->start(m_cursor.durations()[step]);
}
