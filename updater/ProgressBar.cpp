/*
 * Draws a themed progress bar into an off-screen image that paintEvent only copies to the screen.
 * Setters store their value and end in changed(), which emits the signal and has RedrawBar rebuild
 * the whole image at once. RedrawBar derives the filled length from value and maximum, loads nine
 * theme colours, and paints the bands, the outline and the text in that order. ReadProperties and
 * WriteProperties move the settings from and to a property bag.
 */
#include "updater/ProgressBar.h"

#include "platform/propertybag.h"
#include "platform/vbconv.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

namespace {
// c0, c2, c4, c6, c8, c10, c12, c14, c16 of themes 1 to 9.
constexpr OleColor kThemes[9][9] = {
    {0x00F2F6F8, 0x00D3E3E9, 0x00B6D7E2, 0x00D7E9EF, 0x00DFF4FB, 0x0085D5EF, 0x0039A6CB, 0x00BBE0ED, 0x003EA8CC},
    {0x00F2F8F7, 0x00D3E9E7, 0x00B6E2DE, 0x00D7EFED, 0x00DFFBF9, 0x0085EFE6, 0x0039CBBE, 0x00BBEDE9, 0x003ECCC0},
    {0x00F3F8F2, 0x00D5E9D3, 0x00BAE2B6, 0x00D9EFD7, 0x00E1FBDF, 0x008EEF85, 0x0046CB39, 0x00BFEDBB, 0x004ACC3E},
    {0x00F7F8F2, 0x00E7E9D3, 0x00DEE2B6, 0x00EDEFD7, 0x00F9FBDF, 0x00E6EF85, 0x00BECB39, 0x00E9EDBB, 0x00C0CC3E},
    {0x00F8F2F3, 0x00E9D3D5, 0x00E2B6BA, 0x00EFD7D9, 0x00FBDFE1, 0x00EF858E, 0x00CB3946, 0x00EDBBBF, 0x00CC3E4A},
    {0x00F7F2F8, 0x00E7D3E9, 0x00DEB6E2, 0x00EDD7EF, 0x00F9DFFB, 0x00E685EF, 0x00BE39CB, 0x00E9BBED, 0x00C03ECC},
    {0x00F2F2F8, 0x00D3D3E9, 0x00B6B6E2, 0x00D7D7EF, 0x00DFDFFB, 0x008585EF, 0x003939CB, 0x00BBBBED, 0x003E3ECC},
    {0x00FEFDFA, 0x00FCF3E4, 0x00F9E6C7, 0x00FDF7ED, 0x00FFF7E1, 0x00FFD043, 0x00E9703F, 0x00F6E23F, 0x00D38B17},
    {0x00E8F3E7, 0x00E1DBE1, 0x00B3BDB3, 0x00E2EEE2, 0x00DFFBDF, 0x006CFF6C, 0x001AE41A, 0x00D9F4D9, 0x00BCB8BC},
};

// Red is the low byte: 0x00F2F6F8 splits into red 0xF8, green 0xF6 and blue 0xF2.
constexpr int RedOf(OleColor c) { return int(c & 0xFF); }
constexpr int GreenOf(OleColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(OleColor c) { return int((c >> 16) & 0xFF); }

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundToInt(double v) { return int(RoundHalfEven(v)); }

// a / b in single precision; 0 when either is 0.
float SafeRatio(float a, float b) { return (a == 0 || b == 0) ? 0.0f : a / b; }

// count + 1 colours from `from` to `to`.
QList<OleColor> BuildGradientRow(int count, OleColor from, OleColor to)
{
    QList<OleColor> row;
    row.reserve(count + 1);
    // Each channel is interpolated on its own and rounded. From 0 to 255 with a count of 4 the row
    // is 0, 64, 128, 191, 255. With a count of 0, SafeRatio gives 0 and the row is just the start
    // colour.
    const auto channel = [count](int a, int b, int i) {
        return std::clamp(roundToInt(a + double(i * SafeRatio(float(b - a), float(count)))), 0, 255);
    };
    for (int i = 0; i <= count; ++i)
        row.append(RGB(channel(RedOf(from), RedOf(to), i), channel(GreenOf(from), GreenOf(to), i),
                       channel(BlueOf(from), BlueOf(to), i)));
    return row;
}

QColor qcolor(OleColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
} // namespace

// The attribute tells Qt not to erase the background before painting. That holds because the image
// covers the whole widget.
ProgressBar::ProgressBar(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// The signal goes out before the redraw, so a receiver sees the new value but still the old image.
// There is no test for an unchanged value: each call costs a full redraw.
void ProgressBar::changed(const char *name)
{
    emit PropertyChanged(QString::fromLatin1(name));
    RedrawBar();
}

// Out-of-range values are clamped, not refused: with a range of 0 to 100, 130 becomes 100 and -5
// becomes 0.
void ProgressBar::setValue(int NewValue)
{
    if (NewValue > m_max)
        NewValue = m_max;
    if (NewValue < m_min)
        NewValue = m_min;
    m_value = NewValue;
    changed("Value");
}

// Keeps the maximum at 1 or more and above the minimum; BarText and RedrawBar divide by it. With a
// minimum of 10, a request for 5 stores 11. A value now out of range is pulled in through
// setValue, so the change of Value is signalled before that of Max.
void ProgressBar::setMax(int NewValue)
{
    if (NewValue <= 0)
        NewValue = 1;
    if (NewValue <= m_min)
        NewValue = m_min + 1;
    m_max = NewValue;
    if (m_value > m_max)
        setValue(m_max);
    changed("Max");
}

// Keeps the minimum below the maximum and not negative: with a maximum of 100, a request for 100
// stores 99. The two tests cannot conflict, because setMax stores nothing below 1.
void ProgressBar::setMin(int NewValue)
{
    if (NewValue >= m_max)
        NewValue = m_max - 1;
    if (NewValue < 0)
        NewValue = 0;
    m_min = NewValue;
    if (m_value < m_min)
        setValue(m_min);
    changed("Min");
}

void ProgressBar::setRoundedValue(int NewValue)
{
    m_roundedValue = NewValue;
    changed("RoundedValue");
}
// The number is not checked here; LoadThemeColours leaves the palette as it was for anything
// outside 1 to 10.
void ProgressBar::setTheme(int NewValue)
{
    m_theme = NewValue;
    changed("Theme");
}
void ProgressBar::setTextStyle(int NewValue)
{
    m_textStyle = NewValue;
    changed("TextStyle");
}
void ProgressBar::setOrientations(int NewValue)
{
    m_orientations = NewValue;
    changed("Orientations");
}
void ProgressBar::setTextAlignment(int NewValue)
{
    m_textAlignment = NewValue;
    changed("TextAlignment");
}
void ProgressBar::setText(const QString &NewValue)
{
    m_text = NewValue;
    changed("Text");
}
void ProgressBar::setTextEffectColor(OleColor NewValue)
{
    m_textEffectColor = NewValue;
    changed("TextEffectColor");
}
void ProgressBar::setTextEffect(int NewValue)
{
    m_textEffect = NewValue;
    changed("TextEffect");
}
void ProgressBar::setTextForeColor(OleColor NewValue)
{
    m_textForeColor = NewValue;
    changed("TextForeColor");
}
void ProgressBar::setPBSCustomeColor1(OleColor NewValue)
{
    m_custom1 = NewValue;
    changed("PBSCustomeColor1");
}
void ProgressBar::setPBSCustomeColor2(OleColor NewValue)
{
    m_custom2 = NewValue;
    changed("PBSCustomeColor2");
}

// The text font is the widget's own font, which DrawBarText and WriteProperties read back through
// font().
void ProgressBar::setTextFont(const QFont &NewValue)
{
    setFont(NewValue);
    changed("TextFont");
}

// A real change is announced by changeEvent; calling changed() here as well would signal and
// redraw twice. Only the case without a change has to report by itself.
void ProgressBar::letEnabled(bool NewValue)
{
    if (isEnabled() != NewValue)
        setEnabled(NewValue); // reported by changeEvent
    else
        changed("Enabled");
}

// Also catches a change that comes from outside, such as a parent being disabled. The image must
// be rebuilt then, since grey or colour is painted into it.
void ProgressBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        changed("Enabled");
}

// These starting values are not the fallbacks of ReadProperties: TextStyle is 3 here and 1 there,
// and TextEffect is 5 here and 1 there.
void ProgressBar::InitProperties()
{
    setMax(100);
    setMin(0);
    setValue(50);
    setRoundedValue(5);
    letEnabled(true);
    setTheme(1);
    setTextForeColor(0);
    setText(QStringLiteral("Themed ProgressBar"));
    setTextAlignment(5);
    setTextEffect(5);
    setTextEffectColor(0x00FFFFFF);
    setTextStyle(3);
    setOrientations(1);
    setTextFont(parentWidget() ? parentWidget()->font() : QApplication::font());
}

namespace {
const OleColor kDefaultEffectColor = 0x00C8C8C8;
} // namespace

// Max and Min are read before Value because setValue clamps to the current range: a stored Value
// of 150 with a Max of 200 would be cut to the old maximum if it came first. A stored entry that
// cannot be converted to a switch, text or font leaves that property as it is.
void ProgressBar::ReadProperties(const PropertyBag &bag)
{
    readNumber(bag, "Max", 100, [this](qint64 v) { setMax(int(v)); });
    readNumber(bag, "Min", 0, [this](qint64 v) { setMin(int(v)); });
    readNumber(bag, "Value", 50, [this](qint64 v) { setValue(int(v)); });
    readNumber(bag, "RoundedValue", 5, [this](qint64 v) { setRoundedValue(int(v)); });
    const QVariant enabled = bag.ReadProperty(QStringLiteral("Enabled"), true);
    if (enabled.canConvert<bool>())
        letEnabled(enabled.toBool());
    readNumber(bag, "Theme", 1, [this](qint64 v) { setTheme(int(v)); });
    readNumber(bag, "TextStyle", 1, [this](qint64 v) { setTextStyle(int(v)); });
    readNumber(bag, "Orientations", 1, [this](qint64 v) { setOrientations(int(v)); });
    // The fallback text is the object name, so the name has to be set before this call to have an
    // effect.
    const QVariant text = bag.ReadProperty(QStringLiteral("Text"), objectName());
    if (text.canConvert<QString>())
        setText(text.toString());
    readNumber(bag, "TextEffectColor", kDefaultEffectColor, [this](qint64 v) { setTextEffectColor(OleColor(v)); });
    readNumber(bag, "TextEffect", 1, [this](qint64 v) { setTextEffect(int(v)); });
    readNumber(bag, "TextAlignment", 5, [this](qint64 v) { setTextAlignment(int(v)); });
    const QFont containerFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    const QVariant font = bag.ReadProperty(QStringLiteral("TextFont"), containerFont);
    if (font.canConvert<QFont>())
        setTextFont(font.value<QFont>());
    readNumber(bag, "TextForeColor", 0, [this](qint64 v) { setTextForeColor(OleColor(v)); });
    readNumber(bag, "PBSCustomeColor2", 0, [this](qint64 v) { setPBSCustomeColor2(OleColor(v)); });
    readNumber(bag, "PBSCustomeColor1", 0, [this](qint64 v) { setPBSCustomeColor1(OleColor(v)); });
}

// The last argument is the default that belongs to the value. The numeric ones equal the fallbacks
// in ReadProperties, so a change to one needs the same change in the other.
void ProgressBar::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Max"), m_max, 100);
    bag.WriteProperty(QStringLiteral("Min"), m_min, 0);
    bag.WriteProperty(QStringLiteral("Value"), m_value, 50);
    bag.WriteProperty(QStringLiteral("RoundedValue"), m_roundedValue, 5);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("Theme"), m_theme, 1);
    bag.WriteProperty(QStringLiteral("TextStyle"), m_textStyle, 1);
    bag.WriteProperty(QStringLiteral("Orientations"), m_orientations, 1);
    bag.WriteProperty(QStringLiteral("Text"), m_text, QString());
    bag.WriteProperty(QStringLiteral("TextEffectColor"), qint64(m_textEffectColor), qint64(kDefaultEffectColor));
    bag.WriteProperty(QStringLiteral("TextEffect"), m_textEffect, 1);
    bag.WriteProperty(QStringLiteral("TextAlignment"), m_textAlignment, 5);
    bag.WriteProperty(QStringLiteral("TextFont"), font(),
                      parentWidget() ? parentWidget()->font() : QApplication::font());
    bag.WriteProperty(QStringLiteral("TextForeColor"), qint64(m_textForeColor), qint64(0));
    bag.WriteProperty(QStringLiteral("PBSCustomeColor2"), qint64(m_custom2), qint64(0));
    bag.WriteProperty(QStringLiteral("PBSCustomeColor1"), qint64(m_custom1), qint64(0));
}

// A plain average of the three channels, without weights: 203, 166 and 57 add up to 426 and give
// 142. Dividing by 3.0 keeps the fraction for the rounding.
OleColor ProgressBar::GreyOf(OleColor c)
{
    const int g = roundToInt((RedOf(c) + GreenOf(c) + BlueOf(c)) / 3.0);
    return RGB(g, g, g);
}

// Adds the same amount to each channel and caps it at 255: with 180, a channel of 100 becomes 255,
// and with 50 it becomes 150. A negative sum is mirrored to its positive value, so 10 shifted by
// -30 gives 20.
OleColor ProgressBar::ShiftColour(OleColor c, int d)
{
    const auto shift = [d](int v) { return std::min(std::abs(v + d), 255); };
    return RGB(shift(RedOf(c)), shift(GreenOf(c)), shift(BlueOf(c)));
}

// In RedrawBar, entries 0 to 3 colour the empty bar, 4 to 7 the filled part and 8 the outline.
// Theme 10 derives the first four from m_custom2 and the rest from m_custom1.
void ProgressBar::LoadThemeColours()
{
    if (m_theme >= 1 && m_theme <= 9) {
        std::copy(std::begin(kThemes[m_theme - 1]), std::end(kThemes[m_theme - 1]), m_palette);
    } else if (m_theme == 10) {
        const OleColor T = m_custom2;
        const OleColor F = m_custom1;
        const OleColor derived[9] = {ShiftColour(T, 180),
                                     ShiftColour(T, 50),
                                     T,
                                     ShiftColour(T, 80),
                                     ShiftColour(F, 180),
                                     ShiftColour(F, 50),
                                     F,
                                     ShiftColour(F, 80),
                                     F};
        std::copy(std::begin(derived), std::end(derived), m_palette);
    }
}

// Direction 1 runs from top to bottom and 0 from left to right. Right and Bottom are exclusive, so
// neighbouring areas can share a coordinate without overlap. The first test also keeps the step
// count above 0 for the division.
void ProgressBar::GradientTwoColour(QPainter &dc, int Direction, OleColor StartColor, OleColor EndColor, int Left,
                                    int Top, int Right, int Bottom)
{
    if ((Direction != 0 && Direction != 1) || Right <= Left || Bottom <= Top)
        return;
    // Linear in 16-bit channels (each byte in the high byte), as the vertex colours are given.
    const int steps = Direction == 1 ? Bottom - Top : Right - Left;
    // The end colour is approached but not reached: four steps from 0 to 200 give 0, 50, 100, 150.
    const auto channel = [steps](int from, int to, int i) {
        const qint64 a = qint64(from) << 8;
        const qint64 b = qint64(to) << 8;
        return int((a + (b - a) * i / steps) >> 8);
    };
    for (int i = 0; i < steps; ++i) {
        const QColor c(channel(RedOf(StartColor), RedOf(EndColor), i),
                       channel(GreenOf(StartColor), GreenOf(EndColor), i),
                       channel(BlueOf(StartColor), BlueOf(EndColor), i));
        if (Direction == 1)
            dc.fillRect(Left, Top + i, Right - Left, 1, c);
        else
            dc.fillRect(Left + i, Top, 1, Bottom - Top, c);
    }
}

// Blends the left corners down one edge and the right corners down the other, then fills each line
// between the two edge colours at that height. One single-line image is reused for all lines, and
// the extra last colour of each gradient row is not drawn.
void ProgressBar::DrawGradientFourColour(QPainter &dc, int Left, int Top, int Width, int Height, OleColor TopLeftColour,
                                         OleColor TopRightColour, OleColor BottomLeftColour, OleColor BottomRightColour)
{
    if (Width <= 0 || Height <= 0)
        return;
    const QList<OleColor> left = BuildGradientRow(Height, TopLeftColour, BottomLeftColour);
    const QList<OleColor> right = BuildGradientRow(Height, TopRightColour, BottomRightColour);
    QImage row(Width, 1, QImage::Format_RGB32);
    for (int i = 0; i < Height; ++i) {
        const QList<OleColor> colours = BuildGradientRow(Width, left[i], right[i]);
        auto *pixels = reinterpret_cast<QRgb *>(row.scanLine(0));
        for (int x = 0; x < Width; ++x)
            pixels[x] = qRgb(RedOf(colours[x]), GreenOf(colours[x]), BlueOf(colours[x]));
        dc.drawImage(Left, Top + i, row);
    }
}

// Style 2 shows the share of the maximum and leaves the minimum out: 30 of 120 is 25%. Up to 15
// significant digits are kept, so 1 of 3 shows 33.3333333333333% with the locale's decimal sign.
QString ProgressBar::BarText() const
{
    switch (m_textStyle) {
    case 1: return QString::number(m_value);
    case 2: {
        QLocale locale;
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return locale.toString(100.0 * m_value / m_max, 'g', 15) + QLatin1Char('%');
    }
    case 3: return m_text;
    default: return QString();
    }
}

// Paints from back to front, each step over the one before, so the order below decides what stays
// visible. An empty widget returns early and keeps the previous image.
void ProgressBar::RedrawBar()
{
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;

    // Window shape: corners of RoundedValue x RoundedValue.
    if (m_roundedValue > 0) {
        // The radius is half of RoundedValue, 2.5 for 5. The mask cuts the corners off the widget
        // itself; the other branch has to clear it, or an earlier rounding would stay.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, W, H), m_roundedValue / 2.0, m_roundedValue / 2.0);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }

    // The filled length is measured from 0, not from the minimum. A bar 209 pixels wide at 50 of
    // 100 gives 104.5, rounded to 104.
    const double ratio = 100.0 * m_value / m_max;
    const int fill = roundToInt((m_orientations == 2 ? H : W) * ratio / 100.0);
    LoadThemeColours();
    // Greying works on a copy, so m_palette keeps the real theme colours.
    OleColor c[9];
    for (int i = 0; i < 9; ++i)
        c[i] = isEnabled() ? m_palette[i] : GreyOf(m_palette[i]);

    // The new image starts with undefined pixels, and an orientation other than 1 or 2 paints no
    // bands, so the background fill is needed.
    m_surface = QImage(W, H, QImage::Format_RGB32);
    m_surface.fill(palette().color(QPalette::Window));
    QPainter p(&m_surface);
    if (m_orientations == 1) {
        // The two bands meet at h2 without a gap: a height of 25 gives 12, so the upper band takes
        // rows 0 to 11 and the lower one 12 to 24.
        const int h2 = roundToInt(H / 2.0);
        GradientTwoColour(p, 1, c[0], c[1], 0, 0, W, h2);
        GradientTwoColour(p, 1, c[2], c[3], 0, h2, W, H);
        if (m_value > 0) {
            GradientTwoColour(p, 1, c[4], c[5], 0, 0, fill, h2);
            GradientTwoColour(p, 1, c[6], c[7], 0, h2, fill, H);
        }
    } else if (m_orientations == 2) {
        // Here the colours run from left to right and the filled part grows from the top down.
        const int w2 = roundToInt(W / 2.0);
        GradientTwoColour(p, 0, c[0], c[1], 0, 0, w2, H);
        GradientTwoColour(p, 0, c[2], c[3], w2, 0, W, H);
        if (m_value > 0) {
            GradientTwoColour(p, 0, c[4], c[5], 0, 0, w2, fill);
            GradientTwoColour(p, 0, c[6], c[7], w2, 0, W, fill);
        }
    }

    // One-pixel outline from (0, 0) to (W - 1, H - 1), the right and bottom edge excluded.
    p.setPen(QPen(qcolor(c[8]), 1));
    // Without a brush the bands stay visible inside. The pen adds one pixel to the size, so with a
    // width of 209 the outline covers columns 0 to 207.
    p.setBrush(Qt::NoBrush);
    if (m_roundedValue > 0)
        p.drawRoundedRect(QRect(0, 0, W - 2, H - 2), m_roundedValue / 2.0, m_roundedValue / 2.0);
    else
        p.drawRect(QRect(0, 0, W - 2, H - 2));

    if (m_textStyle >= 1 && m_textStyle <= 3)
        DrawBarText(p, BarText(), m_textAlignment);
    p.end();
    update();
}

// Alignments 1 to 3 are left, 4 to 6 centred and 7 to 9 right, each in the order top, middle,
// bottom. For 5, a text 30 wide in a bar 209 wide starts at 88.5, rounded to 88. Other numbers
// leave it at the top left corner.
void ProgressBar::DrawBarText(QPainter &p, const QString &text, int alignment)
{
    const OleColor fore = isEnabled() ? m_textForeColor : GreyOf(m_textForeColor);
    const OleColor effect = isEnabled() ? m_textEffectColor : GreyOf(m_textEffectColor);
    const QFontMetrics fm(font());
    const double tw = fm.horizontalAdvance(text);
    const double th = fm.height();
    const double W = width();
    const double H = height();
    double x = 0;
    double y = 0;
    switch (alignment) {
    case 1:
        x = 1;
        y = 0;
        break;
    case 2:
        x = 1;
        y = H / 2 - th / 2 - 1;
        break;
    case 3:
        x = 1;
        y = H - th - 1;
        break;
    case 4:
        x = W / 2 - tw / 2 - 1;
        y = 0;
        break;
    case 5:
        x = W / 2 - tw / 2 - 1;
        y = H / 2 - th / 2 - 1;
        break;
    case 6:
        x = W / 2 - tw / 2 - 1;
        y = H - th - 1;
        break;
    case 7:
        x = W - tw - 3;
        y = 0;
        break;
    case 8:
        x = W - tw - 3;
        y = H / 2 - th / 2 - 1;
        break;
    case 9:
        x = W - tw - 3;
        y = H - th - 1;
        break;
    default: break;
    }
    const int ix = roundToInt(x);
    const int iy = roundToInt(y);
    p.setFont(font());
    // Text is placed by its top-left corner.
    const auto print = [&](int px, int py, OleColor colour) {
        p.setPen(qcolor(colour));
        p.drawText(QPoint(px, py + fm.ascent()), text);
    };
    // The offset copies are drawn first so that the text itself, printed after the switch, lies on
    // top. Style 4 surrounds it on four sides, and style 5 is a shadow one pixel right and down.
    switch (m_textEffect) {
    case 1: break;
    case 2:
        print(ix - 1, iy - 1, effect);
        print(ix + 1, iy + 1, 0x00808080);
        break;
    case 3:
        print(ix + 1, iy + 1, effect);
        print(ix - 1, iy, 0x00808080);
        break;
    case 4:
        print(ix + 1, iy, effect);
        print(ix - 1, iy, effect);
        print(ix, iy - 1, effect);
        print(ix, iy + 1, effect);
        break;
    case 5: print(ix + 1, iy + 1, effect); break;
    default: return; // no text at all
    }
    print(ix, iy, fore);
}

// The image is null until the first redraw at a non-empty size.
void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_surface.isNull())
        p.drawImage(0, 0, m_surface);
}

// Image and mask are made for one exact size, so both are rebuilt here.
void ProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RedrawBar();
}
