#include "dialogs/frmAlertWindow.h"

#include "core/Globals.h"
#include "platform/fonts.h"
#include "platform/units.h"
#include "platform/vbconv.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kSlotsInMask = 7;
constexpr int kOverflowSlot = 8;

int &levelOverride()
{
    static int level = -1;
    return level;
}

// Every loaded notice, so each can find what lies beneath it. A notice leaves the list when it
// unloads or is destroyed, whichever comes first, so no entry outlives its window.
QList<frmAlertWindow *> &openAlerts()
{
    static QList<frmAlertWindow *> list;
    return list;
}

quint8 detectOsLevel()
{
    if (levelOverride() >= 0)
        return quint8(std::min(levelOverride(), 2));
    // Gradients are painted by our own code and window opacity is a Qt window property, so
    // both are always available (a desktop without a compositor simply shows the notice opaque).
    return 2;
}

QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

void frmAlertWindow::SetSystemLevelOverride(int level) { levelOverride() = level; }

QList<frmAlertWindow *> frmAlertWindow::OpenAlerts()
{
    QList<frmAlertWindow *> list = openAlerts();
    std::stable_sort(list.begin(), list.end(), [](auto *a, auto *b) { return a->Slot < b->Slot; });
    return list;
}

frmAlertWindow::frmAlertWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(DialogFont());
    setWindowTitle(QStringLiteral("Alert"));
    setObjectName(QStringLiteral("frmAlertWindow"));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText); // an ampersand is shown as it stands
    lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMessage->setWordWrap(true);
    lblMessage->setAttribute(Qt::WA_TranslucentBackground);
    lblMessage->setAutoFillBackground(false);
    QPalette black = lblMessage->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblMessage->setPalette(black);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(16); // a nominal 1 ms: the system's timer granularity
    connect(Timer1, &QTimer::timeout, this, &frmAlertWindow::Timer1_Timer);
}

frmAlertWindow::~frmAlertWindow()
{
    Timer1->stop();
    ReleaseSlot();
}

void frmAlertWindow::Form_Load()
{
    m_loaded = true;
    OsLevel = detectOsLevel();

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect whole = screen ? screen->geometry() : work;
    // Edges as the system reports a work area: right and bottom lie just outside it.
    WorkBottom = PixelsToTwips(work.y() + work.height());
    const int workRight = PixelsToTwips(work.x() + work.width());
    m_screenTop = PixelsToTwips(whole.y());
    m_screenBottom = PixelsToTwips(whole.y() + whole.height());

    m_left = workRight - kDesignWidth;
    m_top = WorkBottom;
    m_width = kDesignWidth;
    m_height = kDesignHeight;
    ApplyGeometry();

    Slot = kOverflowSlot;
    for (int n = 1; n <= kSlotsInMask; ++n) {
        const quint32 bit = 1u << (n - 1);
        if (!(g.AlertSlotMask & bit)) {
            g.AlertSlotMask |= bit;
            Slot = n;
            break;
        }
    }
    openAlerts().append(this);
    Timer1->start();
}

void frmAlertWindow::DisplayMessage(const QString &Message, int Duration, bool FadeMode_, bool AutoHeight,
                                    bool SquareBorder, OleColor AccentColor)
{
    try {
        QString text = Message;
        if (Duration >= 1) {
            // Long enough to stay all day rather than wrapping round to a negative count.
            TicksLeft = Duration > INT_MAX / 100 ? INT_MAX : Duration * 100;
        } else {
            Sticky = true;
            TicksLeft = 1;
            if (Duration == 0)
                text = QStringLiteral("(click here to close)\r\n") + Message;
            else
                NoClickClose = true;
        }
        FadeMode = FadeMode_;

        if (!m_loaded)
            Form_Load();

        const int labelTop = Sticky ? 5 : 10;
        const int labelWidth = InnerWidthPixels() - 10;
        lblMessage->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        lblMessage->setGeometry(5, labelTop, labelWidth, lblMessage->heightForWidth(labelWidth));

        if (Slot == 1 && AutoHeight) {
            m_height = PixelsToTwips(labelTop + lblMessage->height() + 15);
            ApplyGeometry();
        }

        if (FadeMode) {
            Step = 100;
            MoveTo(std::max(TargetTop(), m_screenTop));
            SetTransparency(100);
            SetTopmost(true);
        } else {
            Step = Slot == 1 ? 50 : 100;
        }

        PaintGradient(AccentColor);
        DrawBorder(SquareBorder, AccentColor);

        show();
        if (!Timer1->isActive())
            Timer1->start();
    } catch (...) {
        // The notice keeps whatever it had reached.
    }
}

int frmAlertWindow::TargetTop() const
{
    // Each place below this one is as tall as the notice holding it, or the design height
    // while it is free, so a taller notice in place 1 pushes the others up instead of
    // lying under them, and a freed place stays open for the next notice.
    int below = 0;
    const int lowestSlot = std::min(Slot, kOverflowSlot);
    for (int n = 1; n < lowestSlot; ++n) {
        int h = kDesignHeight;
        for (const frmAlertWindow *other : openAlerts()) {
            if (other != this && other->Slot == n) {
                h = other->m_height;
                break;
            }
        }
        below += h;
    }
    return WorkBottom - below - m_height;
}

void frmAlertWindow::Timer1_Timer()
{
    if (m_unloaded || !m_loaded)
        return;
    const int target = TargetTop();
    const int restTop = std::max(target, m_screenTop);

    if (FadeMode) {
        if (TicksLeft > 0) {
            if (m_top != restTop)
                MoveTo(restTop); // the notices beneath changed
            if (Step > 0) {
                Step -= 2;
                SetTransparency(Step);
            } else if (!Sticky) {
                --TicksLeft;
            }
        } else {
            if (Step <= 100) {
                Step += 2;
                SetTransparency(Step);
            }
            if (Step > 100)
                Unload();
        }
        return;
    }

    if (TicksLeft > 0) {
        if (target < m_top && m_top > m_screenTop) {
            MoveTo(std::max(m_top - Step, target));
        } else {
            if (!Arrived) {
                MoveTo(restTop);
                Arrived = true;
                SetTopmost(true);
            } else if (m_top < restTop) {
                MoveTo(std::min(m_top + Step, restTop)); // a taller notice beneath has gone
            }
            if (!Sticky)
                --TicksLeft;
        }
    } else {
        if (m_top <= m_screenBottom) {
            if (Arrived) {
                Arrived = false;
                SetTopmost(false);
            }
            MoveTo(m_top + Step);
        } else {
            Unload();
        }
    }
}

void frmAlertWindow::Form_Click()
{
    if (!NoClickClose)
        TicksLeft = 0;
}

void frmAlertWindow::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the label arrive here too: it does not take the mouse.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void frmAlertWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Form_Click();
}

void frmAlertWindow::Unload()
{
    if (m_unloaded)
        return;
    close();
}

void frmAlertWindow::closeEvent(QCloseEvent *event)
{
    m_unloaded = true;
    Timer1->stop();
    ReleaseSlot();
    event->accept();
}

void frmAlertWindow::ReleaseSlot()
{
    if (!openAlerts().removeOne(this))
        return; // never loaded, or released already
    // Place 8 is shared and never recorded.
    if (Slot >= 1 && Slot <= kSlotsInMask)
        g.AlertSlotMask &= ~(1u << (Slot - 1));
}

void frmAlertWindow::MoveTo(int topTwips)
{
    m_top = topTwips;
    ApplyGeometry();
}

void frmAlertWindow::ApplyGeometry() { setGeometry(TwipsToPixelsRect(m_left, m_top, m_width, m_height)); }

int frmAlertWindow::InnerWidthPixels() const { return TwipsToPixels(double(m_width)); }
int frmAlertWindow::InnerHeightPixels() const { return TwipsToPixels(double(m_height)); }

void frmAlertWindow::SetTransparency(int level)
{
    if (OsLevel != 2)
        return;
    const int alpha = int(RoundHalfEven((100.0 - level) / 100.0 * 255.0));
    if (alpha < 0 || alpha > 255)
        return;
    m_alpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void frmAlertWindow::SetTopmost(bool on)
{
    if (m_topmost == on)
        return;
    m_topmost = on;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window flag hides the window; bring it back without taking the focus.
    if (visible)
        show();
}

void frmAlertWindow::PaintGradient(OleColor accent)
{
    const int W = InnerWidthPixels();
    const int H = InnerHeightPixels();
    m_canvas = QImage(W, H, QImage::Format_RGB32);
    if (OsLevel == 0) {
        m_canvas.fill(ToQColor(kDesignBackColor));
        return;
    }
    // White corners but the bottom-right, which has the accent colour, shaded across the two
    // triangles (0,0)-(W,0)-(W,H) and (0,0)-(W,H)-(0,H): the accent's share at a point is its
    // nearness to the bottom edge in the upper triangle and to the right edge in the lower.
    const QColor white(Qt::white);
    const QColor tint = ToQColor(accent);
    for (int y = 0; y < H; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_canvas.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const double t = std::min(W ? double(x) / W : 0.0, H ? double(y) / H : 0.0);
            line[x] = mix(white, tint, t).rgb();
        }
    }
}

void frmAlertWindow::DrawBorder(bool square, OleColor accent)
{
    const int W = InnerWidthPixels();
    const int H = InnerHeightPixels();
    const QColor face = ToQColor(vbcolor::vbButtonFace, palette());
    const QColor tint = ToQColor(accent);
    QPainter p(&m_canvas);
    if (square) {
        const auto outline = [&p](const QColor &c, int l, int t, int r, int b) {
            p.setPen(QPen(c, 1));
            p.drawLine(r, t, r, b);
            p.drawLine(l, b, r, b);
            p.drawLine(l, t, r, t);
            p.drawLine(l, t, l, b);
        };
        outline(face, 0, 0, W - 1, H - 1);
        outline(tint, 1, 1, W - 2, H - 2);
        clearMask();
    } else {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(face, 1));
        p.drawRoundedRect(QRect(0, 0, W - 2, H - 2), 10, 10);
        p.setPen(QPen(tint, 1));
        p.drawRoundedRect(QRect(1, 1, W - 4, H - 4), 9, 9);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, W, H), 9.5, 9.5);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    p.end();
    update();
}

void frmAlertWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_canvas.isNull())
        p.fillRect(rect(), ToQColor(kDesignBackColor));
    else
        p.drawImage(0, 0, m_canvas);
}
