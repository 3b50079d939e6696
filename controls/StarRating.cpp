/*
 * Lays out five star labels in a fixed-size frame and gives each the lit or unlit picture.
 * SetRating stores which stars are lit, and SetPictures uses that to redraw them, so the two can
 * be called in either order. The rule for lighting a star comes from DetailsLayout::StarLit.
 */
#include "controls/StarRating.h"

#include "controls/DetailsLayout.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

// Twips at 15 per pixel: frame 1695 x 375, star n at left 360 x n, top 120, 240 x 240.
StarRating::StarRating(QWidget *parent) : QFrame(parent), m_on(drawnStar(true)), m_off(drawnStar(false))
{
    setFrameShape(QFrame::NoFrame);
    // 1695 / 15 = 113 and 375 / 15 = 25; below, 360 / 15 = 24 is the step from star to star.
    setFixedSize(113, 25);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);
    for (int i = 0; i < 5; ++i) {
        m_stars[i] = new QLabel(this);
        m_stars[i]->setObjectName(QStringLiteral("imgStars_%1").arg(i));
        m_stars[i]->setGeometry(24 * i, 8, 16, 16);
        // Pictures of another size are scaled to the 16 x 16 label.
        m_stars[i]->setScaledContents(true);
        m_stars[i]->setPixmap(m_off);
    }
}

void StarRating::SetPictures(const QPixmap &starOn, const QPixmap &starOff)
{
    // A null picture keeps the one in use, so either can be replaced alone.
    if (!starOn.isNull())
        m_on = starOn;
    if (!starOff.isNull())
        m_off = starOff;
    for (int i = 0; i < 5; ++i)
        m_stars[i]->setPixmap(m_lit[i] ? m_on : m_off);
}

void StarRating::SetRating(qint16 stars)
{
    // ShowRating is static and sets only the labels, so the lit flags are stored here.
    for (int i = 0; i < 5; ++i)
        m_lit[i] = DetailsLayout::StarLit(stars, i);
    ShowRating(m_stars, m_on, m_off, stars);
}

void StarRating::ShowRating(const std::array<QLabel *, 5> &stars, const QPixmap &starOn, const QPixmap &starOff,
                            qint16 rating)
{
    for (int i = 0; i < 5; ++i) {
        // Null entries are skipped, so a caller may pass fewer than five labels.
        if (stars[i])
            stars[i]->setPixmap(DetailsLayout::StarLit(rating, i) ? starOn : starOff);
    }
}

QPixmap StarRating::drawnStar(bool lit)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        // Ten points 36 degrees apart, starting at the top, alternate between the tips (radius
        // 7.5) and the notches (3.2); the tips stay just inside the 16-pixel square.
        const double r = (k % 2 == 0) ? 7.5 : 3.2;
        const double a = -M_PI / 2 + k * M_PI / 5;
        const QPointF pt(8 + r * std::cos(a), 8 + r * std::sin(a));
        k == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(QColor(lit ? 0xB0 : 0x90, lit ? 0x80 : 0x90, lit ? 0x00 : 0x90));
    p.setBrush(lit ? QColor(0xFF, 0xC8, 0x00) : QColor(0xE0, 0xE0, 0xE0));
    p.drawPath(path);
    return pm;
}
