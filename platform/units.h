// Window positions and sizes are kept in twips; drawing works in pixels.
// The program was laid out at 96 dpi, where one pixel is 15 twips, and keeps that ratio.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

constexpr int kTwipsPerPixel = 15;

// The screen's twips per pixel, horizontally and vertically.
int TwipsPerPixelX();
int TwipsPerPixelY();

// Twips to whole pixels, rounded (halves to even).
int TwipsToPixels(double twips);
// Pixels to twips.
int PixelsToTwips(double pixels);

QPoint TwipsToPixels(int leftTwips, int topTwips);
QSize TwipsToPixelsSize(int widthTwips, int heightTwips);
QRect TwipsToPixelsRect(int leftTwips, int topTwips, int widthTwips, int heightTwips);
