// How many pixel rows of a rendered region hold ink: a pixel clearly darker than the background
// (the region's lightest pixel). Letters cut off at the top of their box show fewer rows.
#pragma once
#include <QColor>
#include <QImage>
#include <QRect>

inline int inkRows(const QImage &image, const QRect &region)
{
    const QRect r = region & image.rect();
    int background = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            background = std::max(background, qGray(image.pixel(x, y)));
    int rows = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < background - 80) {
                ++rows;
                break;
            }
    return rows;
}
