/*
 * Turns font settings into Qt fonts, measures text, builds regions and paints them. Measuring and
 * drawing share BalloonTextLines and the same line height, so drawn text takes up the size that
 * was measured. The fill, frame and text methods use m_painter without a check, so they must run
 * between StartPainting and Finish; the destructor calls Finish for a painter still open.
 */
#include "tooltips/clsDraw.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>
#include <cstdlib>

QFont clsDraw::MakeFont(const QString &face, int size, bool bold, bool italic, bool underline)
{
    QFont f(face.left(kFaceNameChars));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    const int height = size == 0 ? 13 : std::abs(size);
    f.setPixelSize(height);
    if (size > 0) {
        // The record's positive height is the whole cell; Qt's pixel size is the em.
        const int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != height) {
            // Scales the em so that the cell comes out near the wanted height: for 16, with a
            // first cell of 20, 16 * 16 / 20 = 12.8 rounds to 13. If rounding still leaves the
            // cell too tall, one pixel comes off.
            f.setPixelSize(qMax(1, qRound(double(height) * height / cell)));
            if (QFontMetrics(f).height() > height && f.pixelSize() > 1)
                f.setPixelSize(f.pixelSize() - 1);
        }
    }
    return f;
}

QStringList BalloonTextLines(const QString &text)
{
    // CR LF stands first in the pattern so that the pair counts as one break. "a\r\nb\n" gives two
    // lines, "a" and "b".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // A final line break ends the last line; it starts no empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QSize clsDraw::GetTextSize(const QString &text, const QFont &font)
{
    // Needed because splitting an empty text yields one empty line, which would otherwise measure
    // one line high.
    if (text.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm(font);
    const QStringList lines = BalloonTextLines(text);
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return QSize(width, int(lines.size()) * fm.height());
}

QRegion clsDraw::CreateRegion(int left, int top, int width, int height, int curveSize)
{
    if (width <= 0 || height <= 0)
        return QRegion();
    if (curveSize < 1)
        return QRegion(left, top, width, height);
    QBitmap mask(width, height);
    mask.fill(Qt::color0);
    {
        // The inner scope ends the painter before the mask is read as a region.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::color1);
        // The curve is a diameter, capped by the shorter side: 10 gives a radius of 5, but 20 on a
        // 100 by 8 box gives 4.
        const qreal r = qMin<qreal>(curveSize, qMin(width, height)) / 2.0;
        p.drawRoundedRect(QRectF(0, 0, width, height), r, r);
    }
    return QRegion(mask).translated(left, top);
}

void clsDraw::StartPainting(QWidget *window)
{
    delete m_painter;
    m_painter = new QPainter(window);
    m_painter->setBackgroundMode(Qt::TransparentMode);
}

void clsDraw::Finish()
{
    if (m_painter) {
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
    }
}

clsDraw::~clsDraw() { Finish(); }

void clsDraw::SetRegionBackgroundColor(const QRegion &region, const QColor &color)
{
    for (const QRect &r : region)
        m_painter->fillRect(r, color);
}

void clsDraw::SetRegionBackgroundImage(const QRegion &region, const QImage &pattern)
{
    // The pattern repeats from the window's origin, as a pattern brush does.
    const QBrush brush(pattern);
    for (const QRect &r : region)
        m_painter->fillRect(r, brush);
}

void clsDraw::FrameRegion(const QRegion &region, const QColor &color)
{
    // A pixel is inner when its four direct neighbours also belong to the region. A 10 by 10
    // square keeps 8 by 8 inside and frames 36 pixels; a region two pixels wide is all frame.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
                          & region.translated(0, -1);
    SetRegionBackgroundColor(region - inner, color);
}

void clsDraw::DrawCustomText(const QString &text, const QColor &color, const QFont &font, int left, int top)
{
    m_painter->save();
    m_painter->setClipping(false);
    m_painter->setFont(font);
    m_painter->setPen(color);
    const QFontMetrics fm(font);
    int y = top;
    for (const QString &line : BalloonTextLines(text)) {
        // drawText expects the baseline, hence the ascent: with top 10, ascent 12 and height 15,
        // the baselines lie at 22 and 37.
        m_painter->drawText(QPoint(left, y + fm.ascent()), line);
        y += fm.height();
    }
    m_painter->restore();
}
