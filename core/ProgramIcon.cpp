/*
 * Paints the icon in code on a 32 by 32 grid that the painter scales to the requested size. The
 * shapes go from back to front, tile, book, track, and each covers what lies under it, so the
 * order of drawing matters. The multi-size icon paints each size afresh instead of shrinking one
 * picture.
 */
#include "core/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// A green rounded tile with an open book and a piece of track under it.
QPixmap ProgramIconPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates and pen widths below are in 32nds of the side: at size 64 the factor is 2, so a
    // 1-unit border comes out 2 pixels wide.
    p.scale(size / 32.0, size / 32.0);

    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0, QColor(0x3C, 0x8D, 0x5A));
    tile.setColorAt(1, QColor(0x1E, 0x5A, 0x37));
    p.setPen(QPen(QColor(0x14, 0x3F, 0x26), 1));
    p.setBrush(tile);
    // Inset by half the pen's width, so that the border, centred on the outline, stays inside the
    // square.
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);

    // Open book.
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 0.8));
    p.setBrush(QColor(0xFA, 0xF6, 0xE8));
    QPainterPath left;
    left.moveTo(16, 9);
    left.cubicTo(12, 6.5, 8, 6.5, 5, 8);
    left.lineTo(5, 20);
    left.cubicTo(8, 18.5, 12, 18.5, 16, 21);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(16, 9);
    right.cubicTo(20, 6.5, 24, 6.5, 27, 8);
    right.lineTo(27, 20);
    right.cubicTo(24, 18.5, 20, 18.5, 16, 21);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.6));
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(7, 11 + 2.5 * i), QPointF(14, 12 + 2.5 * i));
        p.drawLine(QPointF(18, 12 + 2.5 * i), QPointF(25, 11 + 2.5 * i));
    }

    // Track: sleepers and two rails.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));
    // Six sleepers, at x = 4, 8 and so on to 24; the rails come after them and so lie on top.
    for (int x = 4; x <= 26; x += 4)
        p.drawRect(QRectF(x, 23, 2, 6));
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(3, 24, 26, 1.2));
    p.drawRect(QRectF(3, 27, 26, 1.2));
    return pm;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}
