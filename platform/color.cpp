#include "platform/color.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
// The palette entry that stands in for each system colour index.
QColor systemColor(int index, const QPalette &p)
{
    using R = QPalette::ColorRole;
    switch (index) {
    case 0: return p.color(R::Button);                            // scroll bars
    case 1: return p.color(R::Dark);                              // desktop
    case 2: return p.color(QPalette::Active, R::Highlight);       // active title bar
    case 3: return p.color(QPalette::Inactive, R::Highlight);     // inactive title bar
    case 4: return p.color(R::Window);                            // menu
    case 5: return p.color(R::Base);                              // window background
    case 6: return p.color(R::Shadow);                            // window frame
    case 7: return p.color(R::WindowText);                        // menu text
    case 8: return p.color(R::Text);                              // window text
    case 9: return p.color(QPalette::Active, R::HighlightedText); // title bar text
    case 10: return p.color(R::Window);                           // active border
    case 11: return p.color(R::Window);                           // inactive border
    case 12: return p.color(R::Mid);                              // application workspace
    case 13: return p.color(R::Highlight);
    case 14: return p.color(R::HighlightedText);
    case 15: return p.color(R::Button);                   // button face
    case 16: return p.color(R::Mid);                      // button shadow
    case 17: return p.color(QPalette::Disabled, R::Text); // grey text
    case 18: return p.color(R::ButtonText);
    case 19: return p.color(QPalette::Inactive, R::HighlightedText);
    case 20: return p.color(R::Light);    // 3-D highlight
    case 21: return p.color(R::Shadow);   // 3-D dark shadow
    case 22: return p.color(R::Midlight); // 3-D light
    case 23: return p.color(R::ToolTipText);
    case 24: return p.color(R::ToolTipBase);
    case 26: return p.color(R::Link); // hot-tracked item
    case 27: return p.color(QPalette::Active, R::Highlight).lighter(140);
    case 28: return p.color(QPalette::Inactive, R::Highlight).lighter(140);
    case 29: return p.color(R::Highlight); // menu highlight
    case 30: return p.color(R::Window);    // menu bar
    default: return QColor(Qt::black);
    }
}

QPalette appPalette()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::palette() : QPalette();
}
} // namespace

OleColor TranslateColor(OleColor color, const QPalette &palette)
{
    if (!IsSystemColor(color))
        return color & 0x00FFFFFFu;
    return FromQColor(systemColor(int(color & 0xFF), palette));
}

OleColor TranslateColor(OleColor color) { return TranslateColor(color, appPalette()); }

QColor ToQColor(OleColor color, const QPalette &palette)
{
    const OleColor c = TranslateColor(color, palette);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor ToQColor(OleColor color) { return ToQColor(color, appPalette()); }

OleColor FromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}
