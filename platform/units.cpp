/*
 * Converts between twips and pixels at one fixed ratio, rounding halves to even: 37.5 twips are
 * 2.5 pixels and give 2.
 */
#include "platform/units.h"

#include "platform/vbconv.h"

#include <cmath>

int TwipsPerPixelX() { return kTwipsPerPixel; }
int TwipsPerPixelY() { return kTwipsPerPixel; }

int TwipsToPixels(double twips) { return int(RoundHalfEven(twips / kTwipsPerPixel)); }

int PixelsToTwips(double pixels) { return int(RoundHalfEven(pixels * kTwipsPerPixel)); }

QPoint TwipsToPixels(int leftTwips, int topTwips)
{
    return {TwipsToPixels(double(leftTwips)), TwipsToPixels(double(topTwips))};
}

QSize TwipsToPixelsSize(int widthTwips, int heightTwips)
{
    return {TwipsToPixels(double(widthTwips)), TwipsToPixels(double(heightTwips))};
}

QRect TwipsToPixelsRect(int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    // Position and size are rounded separately: left 8 and width 8 give 1 and 1, though 16 twips
    // together round to 1.
    return {TwipsToPixels(leftTwips, topTwips), TwipsToPixelsSize(widthTwips, heightTwips)};
}
