/*
 * Paints and shows the start-up window, which also serves as the about box. The constructor builds
 * the controls, lets Form_Load fill in the picture, the product name and the build, and then
 * starts a timer. That timer stops itself at its second tick and announces it by signal, while
 * setStatus updates the status line independently of it. For the about box, ConfigureAsAboutBox
 * swaps the status line for the button, whose click hides the window and so ends the modal loop.
 */
#include "dialogs/frmSplash.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/basError.h"
#include "platform/modal.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// Each window copies this value into its timer when it is constructed, so a later change does not
// reach a window that already exists.
int &intervalSetting()
{
    static int ms = 3000;
    return ms;
}

QFont tahoma(qreal points, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The splash picture: a train crossing a trestle in the evening light.
QPixmap paintSplashPicture(int w, int h)
{
    // A new pixmap has undefined contents; the sky fill below covers every pixel before anything
    // is blended over it.
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0xF4, 0xF8, 0xFF));
    sky.setColorAt(0.45, QColor(0xC9, 0xDD, 0xF2));
    sky.setColorAt(0.75, QColor(0xF6, 0xD3, 0xA6));
    sky.setColorAt(1.0, QColor(0xEE, 0xB0, 0x7A));
    p.fillRect(0, 0, w, h, sky);

    // The glow fades from alpha 230 to 0 at its radius and stays transparent beyond, so filling
    // the whole rectangle leaves the rest of the sky as it was.
    QRadialGradient sun(w * 0.8, h * 0.62, h * 0.35);
    sun.setColorAt(0, QColor(255, 244, 214, 230));
    sun.setColorAt(1, QColor(255, 244, 214, 0));
    p.fillRect(0, 0, w, h, sun);

    // Fills the area under two added sine waves, which together reach at most 1.5 * amp from base.
    // With h = 290, the first call has base 179.8 and amp 12, so its ridge lies between 161.8 and
    // 197.8. The step of 6 divides the width of 600, so the last point meets the right edge.
    const auto hills = [&](QColor colour, double base, double amp, double phase) {
        QPainterPath path;
        path.moveTo(0, h);
        for (int x = 0; x <= w; x += 6) {
            const double y = base + amp * std::sin(x / 70.0 + phase) + amp * 0.5 * std::sin(x / 23.0 + phase * 2);
            path.lineTo(x, y);
        }
        path.lineTo(w, h);
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    // The far ridge is drawn first, so the nearer and lower one covers its foot.
    hills(QColor(0x9A, 0xAE, 0xC4), h * 0.62, 12, 0.3);
    hills(QColor(0x6F, 0x8E, 0x79), h * 0.74, 9, 1.7);

    // Trestle.
    const double deck = h * 0.70;
    p.setPen(QPen(QColor(0x4A, 0x32, 0x22), 2));
    for (int x = 20; x < w; x += 34) {
        p.drawLine(QPointF(x, deck), QPointF(x - 10, h));
        p.drawLine(QPointF(x, deck), QPointF(x + 10, h));
        p.drawLine(QPointF(x - 7, deck + 25), QPointF(x + 7, deck + 25));
        p.drawLine(QPointF(x - 4, deck + 12), QPointF(x + 30, h));
    }
    // Drawn after the posts, so that the deck hides their top ends.
    p.fillRect(QRectF(0, deck - 4, w, 6), QColor(0x3A, 0x28, 0x1C));
    p.fillRect(QRectF(0, deck - 6, w, 2), QColor(0x55, 0x55, 0x5A));

    // Train: a steam engine with its tender and three coaches, in silhouette.
    const QColor body(0x22, 0x2B, 0x33);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    // The top of the rail, from which the whole train is measured upwards. At h = 290 the deck is
    // at 203 and the rail at 197.
    const double rail = deck - 6;
    // The left edge of the current vehicle, moving from the last coach to the engine: 70, 152 and
    // 234 for the coaches, 316 for the tender, 360 for the engine. The pilot then ends at 454,
    // well inside a width of 600.
    double x = 70;
    for (int coach = 0; coach < 3; ++coach) {
        p.drawRoundedRect(QRectF(x, rail - 30, 78, 24), 3, 3);
        p.setBrush(QColor(0xFF, 0xE0, 0x9A));
        for (int win = 0; win < 6; ++win)
            p.drawRect(QRectF(x + 6 + win * 12, rail - 25, 7, 8));
        // Back to the body colour, for these wheels and for the next coach or the tender.
        p.setBrush(body);
        p.drawEllipse(QPointF(x + 14, rail - 4), 5, 5);
        p.drawEllipse(QPointF(x + 64, rail - 4), 5, 5);
        x += 82;
    }
    p.drawRect(QRectF(x, rail - 26, 40, 20)); // tender
    p.drawEllipse(QPointF(x + 10, rail - 4), 5, 5);
    p.drawEllipse(QPointF(x + 30, rail - 4), 5, 5);
    x += 44;
    p.drawRect(QRectF(x, rail - 40, 26, 34));                   // cab
    p.drawRect(QRectF(x - 2, rail - 43, 30, 4));                // cab roof
    p.drawRoundedRect(QRectF(x + 24, rail - 30, 58, 20), 8, 8); // boiler
    p.drawRect(QRectF(x + 66, rail - 44, 8, 16));               // stack
    p.drawRect(QRectF(x + 44, rail - 36, 10, 8));               // dome
    QPainterPath pilot;
    pilot.moveTo(x + 82, rail - 12);
    pilot.lineTo(x + 94, rail - 2);
    pilot.lineTo(x + 80, rail - 2);
    pilot.closeSubpath();
    p.drawPath(pilot);
    // With radius 7 and centres 7 above the rail, the driving wheels just touch it.
    for (int d = 0; d < 3; ++d)
        p.drawEllipse(QPointF(x + 30 + d * 17, rail - 7), 7, 7);
    p.setBrush(QColor(0xFF, 0xE0, 0x9A));
    p.drawRect(QRectF(x + 6, rail - 36, 12, 10)); // cab window

    // Smoke drifting back over the train.
    for (int puff = 0; puff < 7; ++puff) {
        // The alpha falls from 150 to 42 over the seven puffs. A tenth puff would go below zero,
        // at 150 - 9 * 18 = -12.
        p.setBrush(QColor(235, 235, 240, 150 - puff * 18));
        p.drawEllipse(QPointF(x + 70 - puff * 26, rail - 56 - puff * 6), 10 + puff * 3, 7 + puff * 2);
    }

    p.setPen(QPen(QColor(0x80, 0x80, 0x80)));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the one-pixel pen on pixel centres; with antialiasing, whole
    // coordinates would blur the line over two pixels.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return pm;
}

} // namespace

// With a parent the window is an ordinary dialog, without one a splash screen. It is frameless
// either way, so paintEvent draws the border.
frmSplash::frmSplash(QWidget *parent)
    : QDialog(parent, (parent ? Qt::Dialog : Qt::SplashScreen) | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // 9135 x 4995 twips at 15 twips per pixel.
    setFixedSize(609, 333);
    setFont(tahoma(8.25));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Created before the icon, title and version labels, which lie inside its rectangle and so
    // stack above it.
    FXImage2 = new QLabel(this);
    FXImage2->setObjectName(QStringLiteral("FXImage2"));
    FXImage2->setGeometry(4, 4, 600, 290);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(16, 16, 32, 32);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(tahoma(14.25, true));
    lblTitle->setGeometry(58, 12, 536, 54);
    lblTitle->setWordWrap(true);
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(tahoma(8.25, true));
    lblVersion->setGeometry(58, 68, 300, 16);
    QPalette blue = lblVersion->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    lblVersion->setPalette(blue);

    lblStatus = new QLabel(QStringLiteral("Please wait..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Keeps a status text that contains markup characters from being read as rich text.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setGeometry(8, 304, 480, 20);
    QPalette black = lblStatus->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblStatus->setPalette(black);

    cmdOK = new QPushButton(QStringLiteral("Done"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(516, 302, 84, 25);
    cmdOK->setVisible(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmSplash::cmdOK_Click);

    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    tmrSplash->setInterval(SplashInterval());
    connect(tmrSplash, &QTimer::timeout, this, &frmSplash::tmrSplash_Timer);

    Form_Load();
    // Started after Form_Load, so the time spent painting the picture does not count towards the
    // first tick.
    tmrSplash->start();
}

void frmSplash::Form_Load()
{
    trapped(QStringLiteral("Tovrin - Form1.Form_Load"), [&] {
        FXImage2->setPixmap(paintSplashPicture(600, 290));
        imgIcon->setPixmap(ProgramIconPixmap(32));
        lblTitle->setText(kProductName);
        lblVersion->setText(BuildText(KALVET_VERSION_MAJOR, KALVET_VERSION_MINOR, KALVET_VERSION_PATCH));
    });
}

void frmSplash::tmrSplash_Timer()
{
    trapped(QStringLiteral("Tovrin - frmSplash.tmrSplash_Timer"), [&] {
        ++m_ticks;
        // At the default 3000 ms the ticks come at about 3 and 6 seconds, so the timer runs for
        // roughly six seconds.
        if (m_ticks == 2) {
            tmrSplash->stop();
            // Emitted after the stop, so a slot that asks timerActive() gets false.
            emit timerStopped();
        }
    });
}

void frmSplash::setStatus(const QString &text)
{
    lblStatus->setText(text);
    // repaint() draws immediately, so the text appears even if the caller goes on working without
    // handling events.
    lblStatus->repaint();
}

bool frmSplash::timerActive() const { return tmrSplash->isActive(); }

void frmSplash::cmdOK_Click() { hide(); }

QString frmSplash::BuildText(int major, int minor, int revision)
{
    // 2, 0 and 15 give "Build: 2.0.15".
    return QStringLiteral("Build: %1.%2.%3").arg(major).arg(minor).arg(revision);
}

void frmSplash::SetSplashInterval(int milliseconds) { intervalSetting() = milliseconds; }

int frmSplash::SplashInterval() { return intervalSetting(); }

// The timer keeps running here too, but its ticks do not hide the window, so the about box stays
// open until the user closes it.
void frmSplash::ConfigureAsAboutBox()
{
    cmdOK->setVisible(true);
    lblStatus->setVisible(false);
    setModal(true);
}

void frmSplash::ShowAboutBox(QWidget *owner)
{
    // The window can live on the stack because RunModal returns only after the modal loop has
    // ended.
    frmSplash about(owner);
    about.ConfigureAsAboutBox();
    // Hiding on "Done" ends the modal loop.
    RunModal(about);
}

void frmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With an owner, the owner's screen is used, but the window is centred on that screen, not
    // over the owner. On a 1920 x 1080 screen at the origin, the centre (959, 539) less (304, 166)
    // gives (655, 373).
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
}

void frmSplash::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so the rectangle
    // is shrunk by one to keep the right and bottom edges inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
