// Colour values as the program stores them: 0x00BBGGRR, red in the low byte. A set high bit
// (0x80000000) selects a system colour whose index is in the low byte; those follow the
// desktop's palette.
#pragma once
#include <QColor>
#include <QtGlobal>

class QPalette;

using OleColor = quint32;

// System colour indices as the original system numbered them.
namespace vbcolor {
constexpr OleColor vbScrollBars = 0x80000000;
constexpr OleColor vbDesktop = 0x80000001;
constexpr OleColor vbActiveTitleBar = 0x80000002;
constexpr OleColor vbInactiveTitleBar = 0x80000003;
constexpr OleColor vbMenuBar = 0x80000004;
constexpr OleColor vbWindowBackground = 0x80000005;
constexpr OleColor vbWindowFrame = 0x80000006;
constexpr OleColor vbMenuText = 0x80000007;
constexpr OleColor vbWindowText = 0x80000008;
constexpr OleColor vbTitleBarText = 0x80000009;
constexpr OleColor vbActiveBorder = 0x8000000A;
constexpr OleColor vbInactiveBorder = 0x8000000B;
constexpr OleColor vbApplicationWorkspace = 0x8000000C;
constexpr OleColor vbHighlight = 0x8000000D;
constexpr OleColor vbHighlightText = 0x8000000E;
constexpr OleColor vbButtonFace = 0x8000000F;
constexpr OleColor vbButtonShadow = 0x80000010;
constexpr OleColor vbGrayText = 0x80000011;
constexpr OleColor vbButtonText = 0x80000012;
constexpr OleColor vbInactiveCaptionText = 0x80000013;
constexpr OleColor vb3DHighlight = 0x80000014;
constexpr OleColor vb3DDKShadow = 0x80000015;
constexpr OleColor vb3DLight = 0x80000016;
constexpr OleColor vbInfoText = 0x80000017;
constexpr OleColor vbInfoBackground = 0x80000018;
constexpr OleColor vbHotLight = 0x8000001A;
constexpr OleColor vbGradientActiveCaption = 0x8000001B;
constexpr OleColor vbGradientInactiveCaption = 0x8000001C;
constexpr OleColor vbMenuHighlight = 0x8000001D;
constexpr OleColor vbMenuBarFace = 0x8000001E;

constexpr OleColor vbBlack = 0x000000;
constexpr OleColor vbRed = 0x0000FF;
constexpr OleColor vbGreen = 0x00FF00;
constexpr OleColor vbYellow = 0x00FFFF;
constexpr OleColor vbBlue = 0xFF0000;
constexpr OleColor vbMagenta = 0xFF00FF;
constexpr OleColor vbCyan = 0xFFFF00;
constexpr OleColor vbWhite = 0xFFFFFF;
} // namespace vbcolor

// The colour value of a (red, green, blue) triple.
constexpr OleColor RGB(int red, int green, int blue)
{
    return OleColor(red & 0xFF) | (OleColor(green & 0xFF) << 8) | (OleColor(blue & 0xFF) << 16);
}

constexpr bool IsSystemColor(OleColor color) { return (color & 0x80000000u) != 0; }

// A plain 0x00BBGGRR value: system colours resolved through the palette (the application's
// palette when none is given).
OleColor TranslateColor(OleColor color);
OleColor TranslateColor(OleColor color, const QPalette &palette);

QColor ToQColor(OleColor color);
QColor ToQColor(OleColor color, const QPalette &palette);
// The plain colour value of a Qt colour (alpha dropped).
OleColor FromQColor(const QColor &color);
