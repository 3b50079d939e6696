// The picture button's looks: the window shape of each style, the face painters, and the
// placing of picture and caption. Every face is painted on the off-screen canvas, and the
// finished canvas is what the button shows.
#include "controls/CandyButton.h"
#include "controls/XP_ProgressBar.h"

#include "platform/vbconv.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr OleColor kWhite = 0xFFFFFF;
constexpr OleColor kBlack = 0x000000;

int Whole(double v) { return int(RoundHalfEven(v)); }

struct Rgb {
    int r, g, b;
};

// A gradient step: each channel start + (end - start) * t, rounded half to even and kept a
// valid channel value.
OleColor Lerp(Rgb from, Rgb to, double t)
{
    const auto ch = [t](int a, int b) { return std::clamp(int(RoundHalfEven(a + (b - a) * t)), 0, 255); };
    return RGB(ch(from.r, to.r), ch(from.g, to.g), ch(from.b, to.b));
}

OleColor Solid(Rgb c) { return RGB(c.r, c.g, c.b); }

// n / d for a gradient position; a span of no rows (very small buttons) stays at its start.
double Ratio(int n, int d) { return d > 0 ? double(n) / d : 0.0; }

void Line(QPainter &dc, int x1, int y1, int x2, int y2, OleColor colour)
{
    XP_ProgressBar::DrawLine(x1, y1, x2, y2, dc, colour);
}

void Pixel(QPainter &dc, int x, int y, OleColor colour) { dc.fillRect(x, y, 1, 1, ToQColor(colour)); }

// A filled box covering both corners.
void Box(QPainter &dc, int x1, int y1, int x2, int y2, OleColor colour)
{
    dc.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized(), ToQColor(colour));
}

// The dark rim with cut corners of styles 0 and 1: corner pixels k, diagonals g, edges e.
void DrawBorder(QPainter &dc, int W1, int H1, Rgb k, Rgb g, Rgb e)
{
    Pixel(dc, 0, 1, Solid(k));
    Pixel(dc, 1, 0, Solid(k));
    Line(dc, 0, 2, 2, 0, Solid(g));
    Line(dc, 2, 0, W1 - 2, 0, Solid(e));
    Pixel(dc, W1 - 1, 0, Solid(k));
    Pixel(dc, W1, 1, Solid(k));
    Line(dc, W1 - 2, 0, W1, 2, Solid(g));
    Line(dc, W1, 2, W1, H1 - 2, Solid(e));
    Pixel(dc, W1, H1 - 1, Solid(k));
    Pixel(dc, W1 - 1, H1, Solid(k));
    Line(dc, W1, H1 - 2, W1 - 2, H1, Solid(g));
    Line(dc, W1 - 2, H1, 2, H1, Solid(e));
    Pixel(dc, 1, H1, Solid(k));
    Pixel(dc, 0, H1 - 1, Solid(k));
    Line(dc, 2, H1, 0, H1 - 2, Solid(g));
    Line(dc, 0, H1 - 2, 0, 2, Solid(e));
}

// Corner test: the point (a, b) of a corner square of radius r lies inside its quarter circle.
bool IsInCircle(qint64 a, qint64 b, qint64 r)
{
    const qint64 n = r * r - a * a;
    if (n < 0)
        return false;
    const qint64 d = qint64(RoundHalfEven(std::sqrt(double(n))));
    return std::llabs(b - r) < d;
}

// Point test against a rounded rectangle of the given corner radius.
bool IsInRoundedRect(int x, int y, int left, int top, int width, int height, int radius)
{
    const qint64 X = qint64(x) - left;
    const qint64 Y = qint64(y) - top;
    const qint64 r = radius;
    const qint64 w = width;
    const qint64 h = height;
    if (!(Y <= r || Y + r >= h || X <= r || X + r >= w))
        return true;
    if (X < r && Y <= r)
        return IsInCircle(X - r, Y, r);
    if (X + r > w && Y <= r)
        return IsInCircle(X - w + r, Y, r);
    if (Y + r >= h && X < r)
        return IsInCircle(X - r, Y - h + 2 * r, r);
    if (X + r > w && Y + r >= h)
        return IsInCircle(X - w + r, Y - h + 2 * r, r);
    return 0 < X && X < w && 0 < Y && Y < h;
}
} // namespace

QRegion CandyButton::ButtonRegion() const { return m_shaped ? m_region : QRegion(rect()); }

void CandyButton::CreateButtonRegion()
{
    const int SW = width();
    const int SH = height();
    switch (m_style) {
    case 2:
    case 4:
    case 5: ApplyRoundedRegion(SW - 1, SH - 1, std::max(0, std::min(SH / 2, SW / 2))); break;
    case 3:
        // A fixed radius, but never more than a smaller button's half height or width.
        ApplyRoundedRegion(SW - 1, SH - 1, std::max(0, std::min({12, SH / 2, SW / 2})));
        break;
    case 6: ApplyRoundedRegion(SW - 1, SH - 1, std::max(0, std::min(SH / 3, SW / 3))); break;
    default:
        // The full rectangle; no radius is left behind for the caption layout.
        m_shaped = false;
        m_region = QRegion();
        m_cornerRadius = 0;
        clearMask();
        break;
    }
    m_canvas = SW > 0 && SH > 0 ? QImage(SW, SH, QImage::Format_RGB32) : QImage();
    redraw(StateUp);
}

// The shape is the left half tested point by point and mirrored to the right, made of the
// inside runs of each row 0 ... h - 1; so the last column and row of the button stay outside.
void CandyButton::ApplyRoundedRegion(int w, int h, int r)
{
    m_cornerRadius = r;
    QRegion region;
    for (int y = 0; y < h; ++y) {
        int runStart = -1;
        for (int x = 0; x <= w; ++x) {
            const int tested = x <= w / 2 ? x : w - x;
            const bool inside = x < w && IsInRoundedRect(tested, y, 0, 0, w, h, r);
            if (inside && runStart < 0) {
                runStart = x;
            } else if (!inside && runStart >= 0) {
                region += QRect(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    m_region = region;
    m_shaped = true;
    if (region.isEmpty())
        clearMask(); // too small for any pixel of the shape: a mask cannot be empty
    else
        setMask(region);
}

void CandyButton::RedrawButton(int &state)
{
    if (m_checked)
        state = StateChecked;
    if (!m_canvas.isNull()) {
        m_canvas.fill(ToQColor(vbcolor::vbButtonFace));
        switch (m_style) {
        case 0: DrawXPFace(state); break;
        case 1: DrawSilverFace(state); break;
        case 2:
        case 3:
        case 4:
        case 5: DrawCandyFace(state); break;
        case 6: DrawStyle6Face(state); break;
        default: break;
        }
    }
    DrawIconWCaption(state);
    m_lastState = state;
    emit FacePainted(state);
}

bool CandyButton::FillWithContainerColour(QPainter &dc)
{
    const QWidget *container = parentWidget();
    if (!container)
        return false;
    dc.fillRect(m_canvas.rect(), container->palette().color(container->backgroundRole()));
    return true;
}

void CandyButton::SetPixelV(int x, int y, OleColor colour)
{
    if (x < 0 || y < 0 || x >= m_canvas.width() || y >= m_canvas.height())
        return;
    reinterpret_cast<QRgb *>(m_canvas.scanLine(y))[x] =
        qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Style 0: a raised face with a gradient, a highlight frame for hover and focus, and a dark
// border with cut corners.
void CandyButton::DrawXPFace(int state)
{
    QPainter dc(&m_canvas);
    const int W1 = m_canvas.width() - 1;
    const int H1 = m_canvas.height() - 1;
    FillWithContainerColour(dc);

    if (state == StateUp || state == StateFocused || state == StateHover || state == StateChecked) {
        for (int y = 0; y <= H1 - 3; ++y)
            Line(dc, 1, y, W1, y, Lerp({255, 255, 255}, {236, 235, 230}, Ratio(y, H1 - 3)));
        for (int i = 0; i <= 3; ++i)
            Line(dc, 0, H1 - 4 + i, W1, H1 - 4 + i, Lerp({236, 235, 230}, {214, 208, 197}, i / 3.0));
    } else if (state == StateDown) {
        for (int i = 0; i <= 3; ++i)
            Line(dc, 0, i + 1, W1, i + 1, Lerp({209, 204, 193}, {229, 228, 221}, i / 3.0));
        for (int y = 4; y <= H1 - 4; ++y)
            Line(dc, 0, y, W1, y, Lerp({229, 228, 221}, {226, 226, 218}, Ratio(y, H1 - 6)));
        for (int i = 0; i <= 4; ++i)
            Line(dc, 0, H1 - 4 + i, W1, H1 - 4 + i, Lerp({226, 226, 218}, {242, 241, 238}, i / 3.0));
    }

    if (state == StateHover || state == StateFocused) {
        const bool hover = state == StateHover;
        const Rgb a = hover ? Rgb{255, 240, 202} : Rgb{206, 231, 255};
        const Rgb b = hover ? Rgb{253, 216, 137} : Rgb{188, 212, 246};
        const Rgb c = hover ? Rgb{248, 178, 48} : Rgb{137, 173, 228};
        const Rgb d = hover ? Rgb{229, 151, 0} : Rgb{105, 130, 238};
        Line(dc, 0, 1, W1, 1, Solid(a));
        Line(dc, 0, 2, W1, 2, Solid(b));
        for (int y = 3; y <= H1 - 3; ++y) {
            const OleColor side = Lerp(b, c, Ratio(y, H1));
            Line(dc, 0, y, 3, y, side);
            Line(dc, W1 - 2, y, W1, y, side);
        }
        Line(dc, 0, H1 - 2, W1, H1 - 2, Solid(c));
        Line(dc, 0, H1 - 1, W1, H1 - 1, Solid(d));
    }

    DrawBorder(dc, W1, H1, {122, 149, 168}, {37, 87, 131}, {0, 60, 116});
}

// Style 1: flat; a face only when hovered, pressed or checked.
void CandyButton::DrawSilverFace(int state)
{
    QPainter dc(&m_canvas);
    const int W1 = m_canvas.width() - 1;
    const int H1 = m_canvas.height() - 1;
    FillWithContainerColour(dc);

    if (state == StateDown || state == StateHover) {
        const bool down = state == StateDown;
        const Rgb s1 = down ? Rgb{220, 218, 209} : Rgb{254, 254, 253};
        const Rgb s2 = down ? Rgb{231, 230, 224} : Rgb{252, 252, 249};
        const Rgb s3 = down ? Rgb{225, 224, 216} : Rgb{238, 237, 229};
        const Rgb s4 = down ? Rgb{235, 234, 229} : Rgb{215, 210, 198};
        for (int i = 0; i <= 3; ++i)
            Line(dc, 0, i + 1, W1, i + 1, Lerp(s1, s2, i / 3.0));
        for (int y = 4; y <= H1 - 4; ++y)
            Line(dc, 0, y, W1, y, Lerp(s2, s3, Ratio(y, H1 - 6)));
        for (int i = 0; i <= 3; ++i)
            Line(dc, 0, H1 - 4 + i, W1, H1 - 4 + i, Lerp(s3, s4, i / 3.0));
        if (down)
            DrawBorder(dc, W1, H1, {215, 215, 204}, {179, 179, 168}, {157, 157, 146});
        else
            DrawBorder(dc, W1, H1, {232, 232, 221}, {216, 216, 205}, {206, 206, 195});
    } else if (state == StateChecked) {
        Box(dc, 1, 1, W1 - 1, H1 - 1, kWhite);
        DrawBorder(dc, W1, H1, {203, 213, 214}, {152, 175, 190}, {122, 152, 175});
    }
}

// Styles 2 to 5: a glossy rounded face.
void CandyButton::DrawCandyFace(int state)
{
    const int R = m_cornerRadius;
    const int W = m_canvas.width();
    const int SH = m_canvas.height();
    const int P6 = Whole(W + 2.0 * R);
    int P[9] = {};
    switch (m_style) {
    case 2: {
        const int p[9] = {0, 50, Whole(R / 2.0), 1, R / 2, R, P6, 100, 60};
        std::copy(p, p + 9, P);
        break;
    }
    case 3: {
        const int p8 = std::min(Whole(100.0 - 700.0 / SH), 80);
        const int p[9] = {0, 70, R / 3, 0, 5, 10, P6, 100, p8};
        std::copy(p, p + 9, P);
        break;
    }
    case 4: {
        const int p[9] = {0, 70, R / 3 - 1, 0, R / 2, R - 2, P6, 100, 70};
        std::copy(p, p + 9, P);
        break;
    }
    default: {
        const int p[9] = {0, 50, Whole(-R / 2.0), -2 - R, R, 2 * R + 1, P6, 80, 70};
        std::copy(p, p + 9, P);
        break;
    }
    }
    OleColor face = m_colorButtonUp;
    if (state == StateHover)
        face = m_colorButtonHover;
    else if (state == StateDown || state == StateChecked)
        face = m_colorButtonDown;
    ShadeRoundedLayer(0, 0, W - 1, SH - 1, face, P);
}

// P0, P1: the gloss blend from white at its top; P2 ... P6: the gloss shape (left, top, width,
// height, radius); P7, P8: how far the bright glow reaches across and up, in percent.
void CandyButton::ShadeRoundedLayer(int x0, int y0, int w, int h, OleColor c, const int (&P)[9])
{
    const int R = m_cornerRadius;
    // A button one pixel wide or high has no span to spread the glow over.
    const double fx = w > 0 ? (100.0 - P[7]) / w : 0.0;
    const double fy = h > 0 ? (100.0 - P[8]) / (2.0 * h) : 0.0;
    const OleColor border = m_borderBrightness >= 0 ? BlendColors(c, kWhite, int(m_borderBrightness))
                                                    : BlendColors(c, kBlack, -m_borderBrightness);
    OleColor gloss = kBlack;
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w / 2; ++x) {
            OleColor colour;
            if (IsInRoundedRect(x, y, 1, 1, w - 2, h - 2, R)) {
                if (P[3] < y && y < P[3] + P[5])
                    gloss = BlendColors(kWhite, c, P[0] + (R > 0 ? (P[1] * y) / R : 0));
                if (IsInRoundedRect(x, y, P[2], P[3], P[6], P[5], P[4])) {
                    colour = gloss;
                } else {
                    const double dx = fx * (x - x0 - w / 2);
                    const double dy = fy * (y - y0 - h);
                    // Anything past 100 blends fully; keep the figure a sane integer.
                    int p = Whole(std::min(dx * dx + dy * dy, 1000.0));
                    colour = BlendColors(m_colorBright, c, p);
                    if (x < R)
                        colour = BlendColors(kBlack, colour, ((3 * y) / 2 + x) * 70 / R);
                }
            } else if (IsInRoundedRect(x, y, 0, 0, w, h, R)) {
                colour = border;
            } else {
                continue;
            }
            SetPixelV(x0 + x, y0 + y, colour);
            SetPixelV(x0 + w - x, y0 + y, colour);
        }
    }
}

// Style 6: a rounded face with a crescent of light at the top.
void CandyButton::DrawStyle6Face(int state)
{
    OleColor face = m_colorButtonUp;
    if (state == StateDown || state == StateChecked)
        face = m_colorButtonDown;
    else if (state == StateHover)
        face = m_colorButtonHover;
    ShadeStyle6(0, 0, m_canvas.width() - 1, m_canvas.height() - 1, face);
}

void CandyButton::ShadeStyle6(int x0, int y0, int w, int h, OleColor c)
{
    const int R = m_cornerRadius;
    const OleColor border = BlendColors(kBlack, c, 50);
    OleColor top = kBlack;
    for (int y = 0; y <= h; ++y) {
        if (y < R)
            top = BlendColors(kWhite, c, (30 * y) / R);
        const int p = h > 0 ? std::abs(((2 * y - h) * 100) / h) : 0;
        for (int x = 0; x <= w / 2; ++x) {
            OleColor colour;
            if (IsInRoundedRect(x, y, 1, 1, w - 2, h - 2, R)) {
                const bool A = IsInRoundedRect(x, y, 4, 2, w - R, 2 * R - 1, (2 * R) / 3);
                const bool B = IsInRoundedRect(x, y, 4, R / 2, w - R, 2 * R - 1, (2 * R) / 3);
                colour = A && !B ? top : BlendColors(c, m_colorBright, int(p));
            } else if (IsInRoundedRect(x, y, 0, 0, w, h, R)) {
                colour = border;
            } else {
                continue;
            }
            SetPixelV(x0 + x, y0 + y, colour);
            SetPixelV(x0 + w - x, y0 + y, colour);
        }
    }
}

void CandyButton::DrawIconWCaption(int &vState)
{
    if (m_canvas.isNull()) {
        m_face = QImage();
        update();
        return;
    }
    const int SW = m_canvas.width();
    const int SH = m_canvas.height();
    int pw = 0, ph = 0, tw = 0, th = 0;
    if (!m_picture.isNull()) {
        pw = m_picture.width();
        ph = m_picture.height();
    }
    const QFontMetrics fm(m_canvasFont, &m_canvas);
    if (!m_caption.isEmpty()) {
        tw = fm.horizontalAdvance(m_caption);
        th = fm.height();
    }

    int px = 0, py = 0, cx = 0, cy = 0;
    const int R = m_cornerRadius;
    switch (m_pictureAlignment) {
    case 0:
        px = (SW - pw) / 2 + 1;
        py = (SH - (ph + th)) / 2;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(ph / 2 + SH / 2 - th / 2);
        break;
    case 1:
        px = (SW - pw) / 2;
        py = (SH + (th - ph)) / 2;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 - (ph + th) / 2);
        break;
    case 2:
        px = R != 0 ? R : 8;
        py = (SH - ph) / 2;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 - th / 2);
        break;
    case 3:
        px = R != 0 ? SW - R - pw : SW - 8 - pw;
        py = (SH - ph) / 2;
        cx = std::abs(SW / 2 - tw / 2);
        cy = std::abs(SH / 2 - th / 2);
        break;
    default:
        // No layout of its own: picture and caption at the canvas's origin.
        break;
    }
    if (vState == StateDown) {
        ++cx;
        ++cy;
        ++px;
        ++py;
    }

    QPainter dc(&m_canvas);
    if (!m_caption.isEmpty()) {
        dc.setFont(m_canvasFont);
        dc.setPen(ToQColor(m_foreColor));
        dc.drawText(QPoint(cx, cy + fm.ascent()), m_caption);
    }
    if (!m_picture.isNull())
        dc.drawImage(QPoint(px, py), m_picture);
    dc.end();

    m_face = m_canvas.copy();
    update();
}
