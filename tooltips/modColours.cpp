#include "tooltips/modColours.h"

#include <QApplication>
#include <QPalette>

namespace {
int32_t plain(const QColor &c) { return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16)); }
QPalette palette() { return QApplication::palette(); }
} // namespace

int32_t InfoBackColour() { return plain(palette().color(QPalette::ToolTipBase)); }
int32_t InfoTextColour() { return plain(palette().color(QPalette::ToolTipText)); }
int32_t ShadowColour() { return plain(palette().color(QPalette::Dark)); }
// The stock DKGRAY_BRUSH is RGB(64, 64, 64).
QColor FrameBrush() { return QColor(64, 64, 64); }

QColor ColourOf(int32_t value)
{
    const auto v = uint32_t(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
