/*
 * Runs a short countdown on two independent timers and then passes control to a separate utility
 * process. Construction builds the widgets and starts both timers, so the count runs whether or
 * not the window is shown. One timer only updates the captions; the other fires once, starts the
 * utility and either unloads the main window or, on failure, brings it back. Each path ends in
 * close(), whose handler stops the timers and releases the shared pointer, so closing the window
 * early also cancels the hand-over.
 */
#include "dialogs/frmSplashShutDown.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "dialogs/SSPanel.h"
#include "core/IMainWindow.h"
#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/units.h"
#include "updater/UpdateServer.h"
#include "platform/modal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>

namespace {
QPointer<frmSplashShutDown> &shared()
{
    // A QPointer turns null by itself when the window is deleted, so a deletion that bypasses
    // closeEvent leaves no dangling pointer here.
    static QPointer<frmSplashShutDown> instance;
    return instance;
}

// The window's picture: a locomotive's lamp on a line of rails running into a dusk sky.
QPixmap paintShutDownPicture(int w, int h)
{
    // A new pixmap starts with undefined content; the sky fill below covers every pixel of it.
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x1B, 0x24, 0x4A));
    sky.setColorAt(0.65, QColor(0xC8, 0x6B, 0x3C));
    sky.setColorAt(1, QColor(0x3A, 0x2A, 0x22));
    p.fillRect(0, 0, w, h, sky);
    const int horizon = h * 2 / 3;
    p.fillRect(0, horizon, w, h - horizon, QColor(0x2E, 0x26, 0x20));
    p.setPen(QPen(QColor(0xB8, 0xB0, 0xA8), 3));
    p.drawLine(w / 2 - 4, horizon, w / 2 - 150, h);
    p.drawLine(w / 2 + 4, horizon, w / 2 + 150, h);
    p.setPen(QPen(QColor(0x5A, 0x46, 0x36), 4));
    for (int i = 1; i < 8; ++i) {
        // Squaring i crowds the sleepers near the horizon for perspective. With h = 290 the
        // horizon is 193, so i = 1 gives y = 194, i = 4 gives 224 and i = 7 gives 290. Multiplying
        // before dividing keeps the integer steps from collapsing to zero.
        const int y = horizon + (h - horizon) * i * i / 49;
        const int half = 10 + 150 * (y - horizon) / (h - horizon);
        p.drawLine(w / 2 - half, y, w / 2 + half, y);
    }
    // The gradient's radius matches the ellipse's, so the glow is fully transparent where the
    // shape ends and shows no edge.
    QRadialGradient lamp(w / 2, horizon - 6, 40);
    lamp.setColorAt(0, QColor(0xFF, 0xF6, 0xC8));
    lamp.setColorAt(1, QColor(0xFF, 0xF6, 0xC8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QPointF(w / 2, horizon - 6), 40, 40);
    return pm;
}
} // namespace

frmSplashShutDown::frmSplashShutDown(IMainWindow *main, QWidget *parent)
    : QDialog(parent), m_mainWidget(main ? main->mainWidget() : nullptr), m_main(main)
{
    buildWindow();
    Form_Load();
}

// `main` counts only when a window is created; a call that finds one already loaded ignores the
// argument.
frmSplashShutDown *frmSplashShutDown::instance(IMainWindow *main)
{
    if (!shared())
        shared() = new frmSplashShutDown(main);
    return shared();
}

frmSplashShutDown *frmSplashShutDown::existing() { return shared(); }

void frmSplashShutDown::showModeless() { ShowModeless(*this); }

QString frmSplashShutDown::UtilityPath() { return QDir(AppPath()).filePath(kUpdateUtilityName); }

void frmSplashShutDown::buildWindow()
{
    setObjectName(QStringLiteral("frmSplashShutDown"));
    setWindowTitle(kProductName);
    setWindowIcon(ProgramIcon());
    // No caption bar and no taskbar button; the border is painted.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Deletion on close is deferred to the event loop, which lets Timer1_Timer go on using its
    // members after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setFixedSize(TwipsToPixelsSize(9135, 5295));

    FXImage2 = new QLabel(this);
    FXImage2->setObjectName(QStringLiteral("FXImage2"));
    FXImage2->setGeometry(4, 4, 600, 290);
    FXImage2->setPixmap(paintShutDownPicture(600, 290));

    QFont info(QStringLiteral("Arial"));
    info.setBold(true);
    info.setPointSizeF(14.25);
    InfoPanel = new SSPanel(QStringLiteral("  Kalvet is shutting down, Please wait..."), this);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setFont(info);
    InfoPanel->setGeometry(TwipsToPixelsRect(60, 4500, 7740, 705));

    QFont count = info;
    count.setPointSizeF(18);
    // The first tick writes 10 again, so this caption stays for about a second.
    cntPanel = new SSPanel(QStringLiteral("10"), this);
    cntPanel->setObjectName(QStringLiteral("cntPanel"));
    cntPanel->setFont(count);
    cntPanel->setGeometry(TwipsToPixelsRect(7875, 4500, 1200, 705));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &frmSplashShutDown::Timer1_Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &frmSplashShutDown::Timer2_Timer);

    // Centring uses rect(), so the fixed size must be set before this.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplashShutDown::Form_Load()
{
    // Equals ten ticks of Timer2's 500 ms, so the count reaches 0 about when the hand-over is due.
    Timer1->setInterval(5000);
    Timer1->start();
    Timer2->start();
    m_count = 10;
}

void frmSplashShutDown::Timer2_Timer()
{
    cntPanel->setCaption(QString::number(m_count));
    // The caption is set before the decrement: the ninth tick shows 2, and the tenth writes 1 but
    // replaces it with 0 in the same call.
    --m_count;
    if (m_count <= 0) {
        InfoPanel->setCaption(QStringLiteral("     Kalvet is shutting down!"));
        cntPanel->setCaption(QStringLiteral("0"));
        Timer2->stop();
    }
}

bool frmSplashShutDown::StartUpdateUtility()
{
    // The utility by its absolute path, no arguments, started from the program folder: nothing
    // passes between the two programs but files there. The main program does not wait for it.
    return QProcess::startDetached(UtilityPath(), QStringList(), AppPath());
}

void frmSplashShutDown::Timer1_Timer()
{
    Timer1->stop();
    // Guards against a second launch of the utility if the handler is ever entered again.
    if (m_handedOver)
        return;
    m_handedOver = true;

    const QString utility = UtilityPath();
    if (!StartUpdateUtility()) {
        // Ending the program now would leave the user with neither program: say why, close this
        // window and give the main window back.
        Timer2->stop();
        const QString reason = QFileInfo(utility).isFile()
                                   ? QStringLiteral("The update utility could not be started:")
                                   : QStringLiteral("The update utility was not found in the program folder:");
        MsgBox(
            reason + QStringLiteral("\n\n") + QDir::toNativeSeparators(utility)
                + QStringLiteral("\n\nKalvet stays open; please reinstall the program to get the update utility back."),
            vb::vbExclamation, kProductName);
        close();
        // The widget pointer is tested first because m_main is a plain pointer that cannot tell
        // whether its object still exists.
        if (m_mainWidget && !m_main->isUnloaded()) {
            m_mainWidget->show();
            m_mainWidget->raise();
            m_mainWidget->activateWindow();
        }
        return;
    }

    // Closing first clears the shared instance, so existing() already returns null while the main
    // window unloads.
    close();
    // The main window's shutdown sequence (temporary files, settings, database, backup) ends the
    // program; without a main window there is nothing to save.
    if (m_mainWidget)
        m_main->requestUnload();
    else
        QCoreApplication::exit(0);
}

void frmSplashShutDown::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    Timer2->stop();
    // The object outlives this event until its deferred deletion; without the reset, instance()
    // could hand out a window that is closing.
    if (shared() == this)
        shared() = nullptr;
    event->accept();
}

void frmSplashShutDown::paintEvent(QPaintEvent *)
{
    // The fixed dialog border the window keeps without its caption bar.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    // The dark lines come last and so own the top right and bottom left corners, which gives a
    // raised edge.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}
