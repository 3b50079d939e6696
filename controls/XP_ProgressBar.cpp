/*
 * Draws a progress bar into an off-screen image and copies that image to the widget while a paint
 * event runs. Setters such as setValue store the new state, report it by name and call
 * DrawProgressBar, which fills the image through DrawBar and asks for an update. The paint event
 * that follows sets m_surfacePainter and calls DrawProgressBar again, and that call redraws the
 * image and copies it out. Progress is held as a whole percentage, so the range has to be set
 * before the value. When no image could be made, the bar is drawn straight onto the surface, which
 * works only inside the paint event.
 */
#include "controls/XP_ProgressBar.h"

#include "platform/propertybag.h"
#include "platform/vbconv.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// Red sits in the lowest byte and blue in the third, so 0x00FF0000 is pure blue. QRgb orders them
// the other way round, which is why colours go through qcolor before they reach Qt.
constexpr int RedOf(OleColor c) { return int(c & 0xFF); }
constexpr int GreenOf(OleColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(OleColor c) { return int((c >> 16) & 0xFF); }

constexpr OleColor kWhite = 0x00FFFFFF;
constexpr OleColor kBlack = 0x00000000;
constexpr OleColor kFrameShade = 0x00BEBEBE;
constexpr OleColor kFrameLight = 0x00EFEFEF;
constexpr OleColor kFrameOutline = 0x00686868;
constexpr OleColor kGlassTrack = 0x00C0C0C0;
constexpr OleColor kDarkStyleText = 0x00C0C0C0;
constexpr OleColor kDefaultColor = vbcolor::vbHighlight;
// The same number as the initial m_brushStyle in the header; keep the two equal, or a new control
// and one loaded from an empty store would differ.
constexpr int kDefaultBrushStyle = 4;

int whole(double v) { return int(RoundHalfEven(v)); }

QColor qcolor(OleColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

OleColor TranslateSysColor(OleColor c) { return TranslateColor(c); }

// Moves each channel towards white by a (0 keeps the colour).
OleColor LightenColor(OleColor c, int a)
{
    c = TranslateSysColor(c);
    // Integer arithmetic, truncated: with a = 100 a channel of 0 becomes 100, 51 becomes 31 + 100
    // = 131, and 255 stays 255. A channel cannot pass 255 while a is within 0 ... 255.
    const auto ch = [a](int x) { return std::min(x * (255 - a) / 255 + a, 255); };
    return RGB(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)));
}

// a / 255 of c1 and the rest of c2.
OleColor MixColors(OleColor c1, OleColor c2, int a)
{
    c1 = TranslateSysColor(c1);
    c2 = TranslateSysColor(c2);
    // Divides as double and rounds once at the end. Mixing with black at a = 200 scales a channel
    // by 200 / 255, so 255 becomes 200 and 128 becomes 100.
    const auto ch = [a](int x1, int x2) { return whole(x1 * a / 255.0 + x2 * (255 - a) / 255.0); };
    return RGB(ch(RedOf(c1), RedOf(c2)), ch(GreenOf(c1), GreenOf(c2)), ch(BlueOf(c1), BlueOf(c2)));
}

// Rectangles are (left, top, right, bottom) with the right and bottom edges outside.
void FillRectWithColor(QPainter &dc, int left, int top, int right, int bottom, OleColor colour)
{
    // Callers rely on empty or reversed rectangles being skipped: on a bar 16 pixels high the
    // solid band of DrawClassicBar, from row 8 to bottom - 8, has no rows.
    if (right > left && bottom > top)
        dc.fillRect(left, top, right - left, bottom - top, qcolor(TranslateSysColor(colour)));
}

void FrameRectWithColor(QPainter &dc, int left, int top, int right, int bottom, OleColor colour)
{
    if (right <= left || bottom <= top)
        return;
    // The four strips lie inside the rectangle and overlap at the corners, which does no harm
    // because they share one colour.
    FillRectWithColor(dc, left, top, right, top + 1, colour);
    FillRectWithColor(dc, left, bottom - 1, right, bottom, colour);
    FillRectWithColor(dc, left, top, left + 1, bottom, colour);
    FillRectWithColor(dc, right - 1, top, right, bottom, colour);
}

// Does not resolve system colours, unlike FillRectWithColor, so pass plain colours only.
void SetPixelColor(QPainter &dc, int x, int y, OleColor colour) { dc.fillRect(x, y, 1, 1, qcolor(colour)); }

// Two-pixel 3-D edges around a rectangle: outer ring, then inner ring; the top and left sides of
// each ring first, so the bottom and right sides own the corners.
enum EdgeKind { EdgeEtched, EdgeBump, EdgeSunken };

void DrawEdge(QPainter &dc, int left, int top, int right, int bottom, EdgeKind kind)
{
    using namespace vbcolor;
    // These starting values are the etched edge; the branches below replace them for the other two
    // kinds.
    OleColor outerLT = vbButtonShadow, outerRB = vb3DHighlight, innerLT = vb3DHighlight, innerRB = vbButtonShadow;
    if (kind == EdgeBump) {
        outerLT = vb3DLight;
        outerRB = vb3DDKShadow;
        innerLT = vb3DDKShadow;
        innerRB = vb3DLight;
    } else if (kind == EdgeSunken) {
        outerLT = vbButtonShadow;
        outerRB = vb3DHighlight;
        innerLT = vb3DDKShadow;
        innerRB = vb3DLight;
    }
    // r and b lie outside the ring, so the last column is r - 1 and the last row b - 1. DrawLine
    // leaves out its end point, so each line stops on the ring's last pixel.
    const auto ring = [&dc](int l, int t, int r, int b, OleColor lt, OleColor rb) {
        XP_ProgressBar::DrawLine(l, t, r, t, dc, lt);
        XP_ProgressBar::DrawLine(l, t, l, b, dc, lt);
        XP_ProgressBar::DrawLine(l, b - 1, r, b - 1, dc, rb);
        XP_ProgressBar::DrawLine(r - 1, t, r - 1, b, dc, rb);
    };
    ring(left, top, right, bottom, outerLT, outerRB);
    ring(left + 1, top + 1, right - 1, bottom - 1, innerLT, innerRB);
}

// An 8 x 8 hatch tile of the system hatch styles, lines in fore on back, aligned to the origin.
QImage HatchTile(int style, OleColor fore, OleColor back)
{
    // The tile is used as a repeating brush. The pattern is anchored at the painter's origin and
    // not at the filled rectangle, so the lines stay in place while the bar grows.
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(qcolor(back));
    const QRgb line = qcolor(fore).rgb();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool horizontal = y == 0;
            const bool vertical = x == 0;
            const bool forward = x == y;      // top left to bottom right
            const bool backward = x + y == 7; // bottom left to top right
            bool on = false;
            switch (style) {
            case 0: on = horizontal; break;
            case 1: on = vertical; break;
            case 2: on = forward; break;
            case 3: on = backward; break;
            case 4: on = horizontal || vertical; break;
            case 5: on = forward || backward; break;
            default: break;
            }
            if (on)
                tile.setPixel(x, y, line);
        }
    }
    return tile;
}

// The standard font a newly made font object has.
QFont StandardFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    return f;
}
} // namespace

// Assigns the members and the base class font directly instead of using the setters, so no
// PropertyChanged is emitted during construction. m_hwnd and m_color must be set before the
// closing DrawProgressBar, which reads both.
XP_ProgressBar::XP_ProgressBar(QWidget *parent) : QWidget(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QWidget::setFont(StandardFont());
    EnsureBackBuffer(width(), height());
    m_hwnd = this;
    m_max = 100;
    m_min = 0;
    m_percent = 0;
    m_orientation = 0;
    m_scrolling = 0;
    m_color = TranslateSysColor(kDefaultColor);
    DrawProgressBar();
}

XP_ProgressBar::~XP_ProgressBar() { ReleaseBackBuffer(); }

// The setters store the new value before calling this, so a slot that reads the property back gets
// the new one. The redraw, where there is one, comes after the signal.
void XP_ProgressBar::changed(const char *name) { emit PropertyChanged(QString::fromLatin1(name)); }

// ---- properties ----

void XP_ProgressBar::setBrushStyle(int NewValue)
{
    m_brushStyle = NewValue;
    changed("BrushStyle");
}

void XP_ProgressBar::setColor(OleColor NewValue)
{
    m_color = TranslateSysColor(NewValue);
    changed("Color");
    DrawProgressBar();
}

void XP_ProgressBar::setFont(const QFont &NewValue)
{
    QWidget::setFont(NewValue);
    changed("Font");
}

void XP_ProgressBar::setHwnd(QWidget *NewValue) { m_hwnd = NewValue; }

// The pointer is to a member image that is replaced when the control grows, so fetch it again for
// each use instead of keeping it.
QPaintDevice *XP_ProgressBar::hdc()
{
    if (m_useBackBuffer && !m_back.isNull())
        return &m_back;
    return this;
}

void XP_ProgressBar::setHdc(QPaintDevice *)
{
    // Runs at the start of every DrawProgressBar. Replacing the image clears m_useBackBuffer, and
    // the assignment below is the one place that sets it again.
    EnsureBackBuffer(width(), height());
    m_useBackBuffer = !m_back.isNull();
}

void XP_ProgressBar::setImage(const QImage &NewValue)
{
    m_image = NewValue;
    changed("Image");
    DrawProgressBar();
}

// Changing an end of the range leaves m_percent alone, so the fill stays and Value() moves. At 50
// percent of 0 ... 100, raising the maximum to 200 changes Value() from 50 to 100.
void XP_ProgressBar::setMin(int NewValue)
{
    m_min = NewValue;
    changed("Min");
}

void XP_ProgressBar::setMax(int NewValue)
{
    m_max = NewValue;
    changed("Max");
}

void XP_ProgressBar::setOrientation(int NewValue)
{
    m_orientation = NewValue;
    changed("Orientation");
    DrawProgressBar();
}

void XP_ProgressBar::setScrolling(int NewValue)
{
    m_scrolling = NewValue;
    changed("Scrolling");
    DrawProgressBar();
}

void XP_ProgressBar::setShowText(bool NewValue)
{
    m_showText = NewValue;
    changed("ShowText");
    DrawProgressBar();
}

// Worked back from the whole percentage, so it can differ from the number assigned: in a range of
// 0 ... 1000, setValue(333) stores 33 and this returns 330.
int XP_ProgressBar::Value() const
{
    if (m_max <= m_min)
        return m_min;
    return whole(m_min + m_percent / 100.0 * (double(m_max) - m_min));
}

void XP_ProgressBar::setValue(int NewValue)
{
    // The share of the range, with the range's ends as limits; an empty range has no share.
    if (m_max <= m_min) {
        m_percent = 0;
    } else {
        // The test above guarantees that the lower limit is below the upper, as std::clamp
        // requires. Working in double keeps the difference of two distant int limits from
        // overflowing.
        const double v = std::clamp(double(NewValue), double(m_min), double(m_max));
        m_percent = whole((v - m_min) * 100.0 / (double(m_max) - m_min));
    }
    changed("Value");
    DrawProgressBar();
}

void XP_ProgressBar::ReadProperties(const PropertyBag &bag)
{
    const QVariant font = bag.ReadProperty(QStringLiteral("Font"));
    if (font.isValid() && font.canConvert<QFont>())
        setFont(font.value<QFont>());
    readNumber(bag, "BrushStyle", kDefaultBrushStyle, [this](qint64 v) { setBrushStyle(int(v)); });
    readNumber(bag, "Color", qint64(kDefaultColor), [this](qint64 v) { setColor(OleColor(v)); });
    const QVariant image = bag.ReadProperty(QStringLiteral("Image"), QImage());
    if (image.canConvert<QImage>())
        setImage(image.value<QImage>());
    // Max and Min must be read before Value, because setValue turns its number into a percentage
    // of the current range. With a stored Max of 200, a Value of 150 gives 75 percent; read
    // against the default 0 ... 100 it would be cut to 100 percent.
    readNumber(bag, "Max", 100, [this](qint64 v) { setMax(int(v)); });
    readNumber(bag, "Min", 0, [this](qint64 v) { setMin(int(v)); });
    readNumber(bag, "Orientation", 0, [this](qint64 v) { setOrientation(int(v)); });
    readNumber(bag, "Scrolling", 0, [this](qint64 v) { setScrolling(int(v)); });
    const QVariant showText = bag.ReadProperty(QStringLiteral("ShowText"), false);
    if (showText.canConvert<bool>())
        setShowText(showText.toBool());
    readNumber(bag, "Value", 0, [this](qint64 v) { setValue(int(v)); });
}

// The defaults passed here match those in ReadProperties; change both lists together. Value() is
// saved and not the percentage, so a reload needs the saved Min and Max to arrive at the same
// fill.
void XP_ProgressBar::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Font"), Font());
    bag.WriteProperty(QStringLiteral("BrushStyle"), m_brushStyle, kDefaultBrushStyle);
    bag.WriteProperty(QStringLiteral("Color"), qint64(m_color), qint64(kDefaultColor));
    bag.WriteProperty(QStringLiteral("Image"), m_image, QImage());
    bag.WriteProperty(QStringLiteral("Max"), m_max, 100);
    bag.WriteProperty(QStringLiteral("Min"), m_min, 0);
    bag.WriteProperty(QStringLiteral("Orientation"), m_orientation, 0);
    bag.WriteProperty(QStringLiteral("Scrolling"), m_scrolling, 0);
    bag.WriteProperty(QStringLiteral("ShowText"), m_showText, false);
    bag.WriteProperty(QStringLiteral("Value"), Value(), 0);
}

// ---- off-screen image ----

void XP_ProgressBar::EnsureBackBuffer(int width, int height)
{
    if (!m_back.isNull()) {
        // The image only grows, each side on its own: a 200 x 20 image asked for 100 x 40 becomes
        // 200 x 40. A smaller control draws in its top left part, and the excess is clipped when
        // it is copied out.
        if (width > m_back.width() || height > m_back.height())
            CreateBackBuffer(std::max(width, m_back.width()), std::max(height, m_back.height()));
    } else if (width > 0 && height > 0) {
        CreateBackBuffer(width, height);
    }
}

bool XP_ProgressBar::CreateBackBuffer(int width, int height)
{
    // The old image goes first, so after a failed allocation there is none at all and
    // m_useBackBuffer is false. Its content is not carried over; DrawBar repaints the whole area
    // anyway.
    ReleaseBackBuffer();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false; // too large to allocate: no image, the surface is drawn directly
    image.fill(Qt::white);
    m_back = std::move(image);
    return true;
}

void XP_ProgressBar::ReleaseBackBuffer()
{
    m_back = QImage();
    m_useBackBuffer = false;
}

void XP_ProgressBar::pDraw(QPainter &dc, int srcX, int srcY, int width, int height, int dstX, int dstY) const
{
    // Without an image there is nothing to copy, and the zero sizes below would have no image size
    // to stand for.
    if (m_back.isNull())
        return;
    if (width <= 0)
        width = m_back.width();
    if (height <= 0)
        height = m_back.height();
    dc.drawImage(QPoint(dstX, dstY), m_back, QRect(srcX, srcY, width, height));
}

void XP_ProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // If this replaces the image, m_useBackBuffer stays false until the next DrawProgressBar calls
    // setHdc, and hdc() returns the widget in the meantime.
    EnsureBackBuffer(width(), height());
}

void XP_ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter surface(this);
    // Points to a local painter, so it must be cleared before this method returns. While it is
    // set, DrawProgressBar copies to the surface instead of calling update(), which would
    // otherwise request paint after paint.
    m_surfacePainter = &surface;
    DrawProgressBar();
    m_surfacePainter = nullptr;
}

// ---- drawing primitives ----

void XP_ProgressBar::DrawLine(int x1, int y1, int x2, int y2, QPainter &dc, OleColor colour)
{
    const QColor c = qcolor(TranslateSysColor(colour));
    if (x1 == x2 && y1 == y2)
        return;
    if (y1 == y2) {
        // Drawing backwards still includes the start and leaves out the end: from 5 to 2 the strip
        // begins at 3 and is 3 wide, covering 3, 4 and 5.
        const int from = x1 < x2 ? x1 : x2 + 1;
        dc.fillRect(from, y1, std::abs(x2 - x1), 1, c);
    } else if (x1 == x2) {
        const int from = y1 < y2 ? y1 : y2 + 1;
        dc.fillRect(x1, from, 1, std::abs(y2 - y1), c);
    } else {
        // Slanted lines: step along the longer axis and stop before the end point.
        const int dx = x2 - x1;
        const int dy = y2 - y1;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int i = 0; i < steps; ++i)
            dc.fillRect(x1 + whole(double(dx) * i / steps), y1 + whole(double(dy) * i / steps), 1, 1, c);
    }
}

void XP_ProgressBar::DrawGradient(OleColor colour1, OleColor colour2, int x1, int y1, int x2, int y2, QPainter &dc,
                                  bool across)
{
    const OleColor c1 = TranslateSysColor(colour1);
    const OleColor c2 = TranslateSysColor(colour2);
    // The argument for the running direction is a count and not an end coordinate, while the other
    // pair are real end points left out by DrawLine. Across from x1 = 2 with x2 = 10 paints
    // columns 2 to 12.
    const int n = across ? x2 : y2;
    // A count of 0 draws the first colour alone instead of dividing by zero.
    const auto step = [n](int from, int to) { return n == 0 ? 0.0 : double(to - from) / n; };
    const double stepR = step(RedOf(c1), RedOf(c2));
    const double stepG = step(GreenOf(c1), GreenOf(c2));
    const double stepB = step(BlueOf(c1), BlueOf(c2));
    // The loop includes n, so the last line has exactly the second colour and a count of 0 still
    // paints one line. A negative count paints nothing.
    for (int i = 0; i <= n; ++i) {
        const OleColor c =
            RGB(whole(RedOf(c1) + stepR * i), whole(GreenOf(c1) + stepG * i), whole(BlueOf(c1) + stepB * i));
        if (across)
            DrawLine(x1 + i, y1, x1 + i, y2, dc, c);
        else
            DrawLine(x1, y1 + i, x2, y1 + i, dc, c);
    }
}

// ---- the bar ----

void XP_ProgressBar::DrawProgressBar()
{
    setHdc();
    QPainter own;
    QPainter *dc = nullptr;
    if (m_useBackBuffer) {
        // An image takes one painter at a time, so this fails while another painter is active on
        // it, for example one opened on hdc(). Nothing is drawn or shown then.
        if (!own.begin(&m_back))
            return;
        dc = &own;
    } else if (m_surfacePainter) {
        dc = m_surfacePainter;
    } else {
        // Without an image the surface can only be drawn while it is painted.
        update();
        return;
    }
    DrawBar(*dc);
    // Ends the painter before the image is read by the copy below.
    if (own.isActive())
        own.end();
    if (m_useBackBuffer) {
        // Inside a paint event the finished image is copied at once; at other times update()
        // schedules a paint event, which comes back here with the surface painter set.
        if (m_surfacePainter)
            pDraw(*m_surfacePainter, 0, 0, 0, 0, 0, 0);
        else
            update();
    }
}

void XP_ProgressBar::DrawBar(QPainter &dc)
{
    const int P = std::min(m_percent, 100);
    const int left = 0;
    // m_hwnd is a QPointer and turns null when its window is destroyed; the size is then 0 and
    // nothing is drawn.
    const int right = m_hwnd ? m_hwnd->width() : 0;
    const int bottom = m_hwnd ? m_hwnd->height() : 0;
    if (right <= 0 || bottom <= 0)
        return;
    const int W = right - left;
    const OleColor C = m_color;

    // The image still holds the previous picture, so the whole area is cleared first. Otherwise a
    // shrinking bar would leave its old end behind.
    FillRectWithColor(dc, left, 0, right, bottom, m_scrolling == 6 ? kBlack : kWhite);

    switch (m_scrolling) {
    case 0:
    case 1:
    case 2:
        DrawClassicBar(dc, P, right, bottom);
        DrawClassicFrame(dc, right, bottom);
        break;
    case 3: {
        const int F = whole(P / 100.0 * W + left);
        FrameRectWithColor(dc, left, 0, right, bottom, LightenColor(C, 100));
        FillRectWithColor(dc, 1, 1, F, bottom - 1, LightenColor(C, 180));
        break;
    }
    case 4: {
        // F is the line count for the across gradient, which starts at column 2, and not the
        // column where it ends.
        const int F = whole(P / 100.0 * (W - 4) + left);
        DrawEdge(dc, left, 0, right, bottom, EdgeEtched);
        DrawGradient(LightenColor(C, 140), LightenColor(C, 200), 2, 2, F, bottom - 3, dc, true);
        break;
    }
    case 5: {
        // Dividing by 101 keeps the end of a full bar short of the right edge: with W = 202, 100
        // percent gives F = 200, so the marker line drawn at F stays visible.
        const int F = whole(P / 101.0 * W + left);
        FrameRectWithColor(dc, left, 0, right, bottom, LightenColor(C, 10));
        DrawGradient(C, LightenColor(C, 100), 2, 2, right - 2, bottom - 5, dc, false);
        DrawGradient(LightenColor(C, 250), C, 3, 3, F, bottom - 6, dc, false);
        DrawLine(F, 2, F, bottom - 2, dc, LightenColor(C, 25));
        break;
    }
    case 6: {
        // With F as a count from column 2, a full bar ends at column W - 3. That leaves one black
        // column between fill and frame, as on the left side.
        const int F = whole(P / 100.0 * (W - 5) + left);
        FrameRectWithColor(dc, left, 0, right, bottom, MixColors(C, kBlack, 200));
        DrawGradient(kBlack, MixColors(C, kBlack, 100), 2, 2, F, bottom - 2, dc, true);
        break;
    }
    case 7: {
        // F is the end column here, and the width F - 2 takes off the left edge. With W = 202 a
        // full bar covers columns 2 to 199, exactly the space inside the two-pixel edge.
        const int F = whole(P / 101.0 * W + left);
        DrawEdge(dc, left, 0, right, bottom, EdgeBump);
        // Styles outside the system's six make no brush, so nothing is filled.
        if (m_brushStyle >= 0 && m_brushStyle <= 5 && F > 2 && bottom - 2 > 2)
            dc.fillRect(2, 2, F - 2, bottom - 4, QBrush(HatchTile(m_brushStyle, C, LightenColor(C, 140))));
        break;
    }
    case 8: {
        const int F = whole(P / 101.0 * W + left);
        DrawEdge(dc, left, 0, right, bottom, EdgeSunken);
        if (!m_image.isNull() && F > 0 && bottom - 4 > 0)
            dc.fillRect(2, 2, F, bottom - 4, QBrush(m_image));
        break;
    }
    case 9: {
        const int F = whole(P / 100.0 * (W - 4) + left);
        // Splits the height into an upper and a lower gradient. With bottom = 23, half is 10 and
        // middle is 12, so the rows are 2 to 12 and 12 to 22; the second gradient repaints the
        // shared row.
        const int half = whole((bottom - 3) / 2.0);
        const int middle = 2 + half;
        DrawGradient(kWhite, kGlassTrack, 2, 2, right - 3, half, dc, false);
        DrawGradient(kGlassTrack, kGlassTrack, 2, middle, right - 3, half, dc, false);
        DrawGradient(LightenColor(C, 150), MixColors(C, kBlack, 180), 2, 2, F, half, dc, false);
        DrawGradient(MixColors(C, kBlack, 190), C, 2, middle, F, half, dc, false);
        // Must come after the gradients, as its lines and corners cover the rows where they run
        // into the border.
        DrawClassicFrame(dc, right, bottom);
        break;
    }
    // An unknown style leaves the cleared background, with the text on it if that is switched on.
    default: break;
    }

    if (m_showText)
        DrawPercentText(dc, P, right, bottom);
}

// Segmented, continuous and marquee styles; blocks are counted from the bar's start (its left
// edge, or its bottom when vertical).
void XP_ProgressBar::DrawClassicBar(QPainter &dc, int P, int right, int bottom)
{
    const int left = 0;
    const int top = 0;
    const OleColor C = m_color;
    // Only the segmented style has blocks. For the others unit is just the gap of 2, so their edge
    // snaps to steps of 2 pixels instead of 8.
    const int block = m_scrolling == 0 ? 6 : 0;
    const int gap = 2;
    const int unit = block + gap;
    const int barLeft = left + 3;
    // The bar counts as full at 98 percent, so the fraction reaches about 1.02 at 100 and the
    // position can pass the far end.
    const double fraction = std::max(0.0, P / 98.0);
    const bool vertical = m_orientation != 0;
    const OleColor light = LightenColor(C, 150);

    if (!vertical) {
        const int x = whole((right - barLeft) * fraction + barLeft);
        // Snaps back to a whole number of units from barLeft. Segmented with right = 203 at 50
        // percent: x is 105, 105 - 3 = 102 leaves 6 over 8, and the edge becomes 99.
        int edge = std::max(x - (x - barLeft) % unit, barLeft);
        if (m_scrolling == 2) {
            for (int i = 0; i < 3; ++i) {
                // Three bands of 11 columns start 12 apart, so one column stays clear between
                // them, and the later ones are darker. The shift falls from 45 pixels at 0 percent
                // to none at 100. With right = 203 they start at -42, -30 and -18 at 0 percent,
                // all out of sight, and from 207 on at 100 percent, past the right end.
                const int start = whole(edge + (gap + 10) * i - (100 - P) / 100.0 * 45);
                DrawGradient(LightenColor(C, 220 - 40 * i), LightenColor(C, 200 - 40 * i), start, 3, 10, bottom - 2, dc,
                             true);
            }
            return;
        }
        // In the segmented style the snapped edges 3 and 11 both become 12, so the first block
        // shows even at 0 percent.
        if (edge < 15)
            edge = 12;
        // For example, segmented with right = 203 at 100 percent snaps to 203 and is moved back to
        // 199.
        if (edge > right - 4)
            edge -= 4;
        // Shading runs from light to full colour and back. The count of 6 paints rows 3 to 9, the
        // solid band then covers from row 8, and the last gradient ends at row bottom - 4.
        DrawGradient(light, C, 4, 3, edge, 6, dc, false);
        FillRectWithColor(dc, 4, 8, edge, bottom - 8, C);
        DrawGradient(C, light, 4, bottom - 10, edge, 6, dc, false);
        if (block > 0) {
            // The gaps are painted white over the finished fill. The first is at columns 9 and 10,
            // then one every 8 pixels up to the edge.
            for (int gx = barLeft + block; gx < edge; gx += unit)
                FillRectWithColor(dc, gx, 3, gx + gap, bottom - 3, kWhite);
        }
        return;
    }

    const int height = bottom - top;
    // Measured from the top, so a larger share gives a smaller y. Segmented with bottom = 100 at
    // 49 percent: y is 50, -50 % 8 is -2, and the edge becomes 52, six units of 8 above the
    // bottom.
    const int y = whole((1 - fraction) * height + top);
    // The remainder takes the sign of y - bottom, so the edge snaps down towards the bottom.
    const int topEdge = std::min(y - (y - bottom) % unit, bottom);
    if (m_scrolling == 2) {
        for (int i = 0; i < 3; ++i) {
            const int start = whole(topEdge + (gap + 10) * i - (100 - P) / 100.0 * 45);
            DrawGradient(LightenColor(C, 220 - 40 * i), LightenColor(C, 200 - 40 * i), 3, start, right - 2, 10, dc,
                         false);
        }
        return;
    }
    // The same shading turned sideways: 4 is a count, so this paints columns 4 to 8, and the last
    // gradient covers right - 8 to right - 4.
    DrawGradient(light, C, 4, topEdge, 4, bottom, dc, true);
    FillRectWithColor(dc, 9, topEdge, right - 8, bottom, C);
    DrawGradient(C, light, right - 8, topEdge, 4, bottom, dc, true);
    if (block > 0) {
        // Counts up from the bottom, where each unit is a block with its gap above it: with bottom
        // = 100 the first block is rows 94 to 99 and its gap rows 92 and 93.
        for (int gy = bottom - unit; gy >= topEdge; gy -= unit)
            FillRectWithColor(dc, 3, gy, right - 3, gy + gap, kWhite);
    }
}

void XP_ProgressBar::DrawClassicFrame(QPainter &dc, int right, int bottom)
{
    DrawLine(1, 1, right - 1, 1, dc, kFrameShade);
    DrawLine(1, 1, 1, bottom - 1, dc, kFrameShade);
    DrawLine(2, 2, right - 2, 2, dc, kFrameLight);
    DrawLine(2, 2, 2, bottom - 2, dc, kFrameLight);
    DrawLine(1, bottom - 2, right - 1, bottom - 2, dc, kFrameLight);
    DrawLine(right - 2, 1, right - 2, bottom - 1, dc, kFrameLight);
    // The outline is drawn before the corners because they replace its end pixels.
    FrameRectWithColor(dc, 0, 0, right, bottom, kFrameOutline);
    // Rounded corners: three white pixels outside the curve, three grey ones on it.
    const int r = right - 1;
    const int b = bottom - 1;
    // dx and dy point from the corner into the bar, so one routine serves all four. At the top
    // right, with dx = -1, the white pixels are (r, 0), (r - 1, 0) and (r, 1).
    const auto corner = [&](int x, int y, int dx, int dy) {
        SetPixelColor(dc, x, y, kWhite);
        SetPixelColor(dc, x + dx, y, kWhite);
        SetPixelColor(dc, x, y + dy, kWhite);
        SetPixelColor(dc, x + 2 * dx, y, kFrameShade);
        SetPixelColor(dc, x + dx, y + dy, kFrameShade);
        SetPixelColor(dc, x, y + 2 * dy, kFrameShade);
    };
    corner(0, 0, 1, 1);
    corner(r, 0, -1, 1);
    corner(0, b, 1, -1);
    corner(r, b, -1, -1);
}

void XP_ProgressBar::DrawPercentText(QPainter &dc, int P, int right, int bottom)
{
    const QString text = m_scrolling == 2 ? QStringLiteral("Searching..") : QString::number(P) + QStringLiteral(" %");
    const QFont font = Font();
    // Measured for the device being drawn on, so that the centring fits the text as that device
    // renders it.
    const QFontMetrics fm(font, dc.device());
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    const QRect rect(whole(right / 2.0 - tw / 2.0), whole(bottom / 2.0 - th / 2.0), tw, th);
    const int flags = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;

    dc.save();
    dc.setFont(font);
    dc.setBackgroundMode(Qt::TransparentMode);
    // Where the fill ends, as an approximation for colouring the text; the styles compute their
    // own edges slightly differently.
    const double fillX = P / 100.0 * right;
    const bool overFill = (m_scrolling == 6 || m_scrolling == 9) && fillX >= rect.left();
    // The text is drawn in up to two passes. With right = 200 and text 40 wide from column 80, at
    // 50 percent the whole text is drawn in the first colour, then columns 80 to 99 again in the
    // second. From 60 percent on the fill covers all of it and the first pass is left out.
    if (!overFill || fillX < rect.left() + tw) {
        dc.setPen(qcolor(m_scrolling == 6 ? kDarkStyleText : kBlack));
        dc.drawText(rect, flags, text);
    }
    if (overFill) {
        dc.setPen(qcolor(m_scrolling == 6 ? LightenColor(m_color, 80) : kWhite));
        dc.setClipRect(QRect(rect.left(), rect.top(), whole(fillX) - rect.left(), th));
        dc.drawText(rect, flags, text);
    }
    // Undoes the clip, pen and font. The painter may be the surface's own, so these must not leak
    // into later drawing.
    dc.restore();
}
