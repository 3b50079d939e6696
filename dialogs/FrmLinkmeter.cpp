/*
 * Polls the connection once a second, times it while it lasts and logs it when a tick finds it
 * gone; a second timer animates the status text and a third counts down to folding the window
 * away. SessionActive, ElapsedText and m_sessionStart carry a connection from tick to tick, while
 * TrayCountdown, MinimizedByUser and m_trayIcon steer hiding and coming back. Folding needs the
 * icon added first; a click on the icon returns through RestoreWindow. Mouse events on the labels
 * and on the window feed the same drag methods.
 */
#include "dialogs/FrmLinkmeter.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/ProgramVersion.h"
#include "core/SecsToLngTime.h"
#include "controls/CandyButton.h"
#include "dialogs/ConnectionTimeLog.h"
#include "platform/modal.h"
#include "platform/color.h"
#include "platform/netstate.h"
#include "platform/propertybag.h"
#include "platform/tray.h"
#include "platform/units.h"
#include "platform/vbconv.h"

#include <QCloseEvent>
#include <cmath>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr double kCountdownSeconds = 600;
const QString kIconTip = QStringLiteral("Net Connection Check");
const QString kCountdownCaption = QStringLiteral("Minimizing to tray in: ");
constexpr int kLeftButtonUp = 0x202;

// The window's outline, in pixels, in the order it is traced.
const QPolygon &windowOutline()
{
    // The shape is a wide upper part down to y 74 and a tab at the lower right from x 243, where
    // CmdMinToTray sits. Some points lie beyond the window's right edge; paintEvent clips them.
    static const QPolygon outline({QPoint(373, 94), QPoint(243, 94), QPoint(220, 74), QPoint(0, 74), QPoint(1, 3),
                                   QPoint(377, 3), QPoint(378, 95), QPoint(377, 93)});
    return outline;
}

// Refers to the shared window without owning it. QPointer turns null by itself when the window is
// destroyed, and closeEvent clears it earlier still.
QPointer<FrmLinkmeter> &shared()
{
    static QPointer<FrmLinkmeter> instance;
    return instance;
}

// The pictures of the two small buttons: a bar (minimise) and a cross (close).
QIcon smallButtonPicture(bool cross)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    if (cross) {
        p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
        p.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
    } else {
        p.drawLine(QPointF(2, 9.5), QPointF(10, 9.5));
    }
    return QIcon(pm);
}

QLabel *placeLabel(QWidget *parent, const char *name, const QRect &geometry, const QFont &font)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setGeometry(geometry);
    return label;
}

} // namespace

// buildWindow must come first: Form_Load writes to the labels and starts the timers it creates.
FrmLinkmeter::FrmLinkmeter(const QString &logFolder, Clock clock, QWidget *parent)
    : QWidget(parent), m_logFolder(logFolder), m_clock(std::move(clock))
{
    buildWindow();
    Form_Load();
}

FrmLinkmeter::~FrmLinkmeter() { DeleteTrayIcon(); }

FrmLinkmeter *FrmLinkmeter::instance(const QString &logFolder, Clock clock)
{
    if (!shared())
        shared() = new FrmLinkmeter(logFolder, std::move(clock));
    return shared();
}

FrmLinkmeter *FrmLinkmeter::existing() { return shared(); }

QDateTime FrmLinkmeter::Now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

// A window already on screen is only raised and its countdown runs on; a hidden or minimised one
// goes through RestoreWindow, which starts the countdown afresh.
void FrmLinkmeter::showModeless()
{
    AnnounceModeless(*this);
    const bool wasHidden = !isVisible() || (windowState() & Qt::WindowMinimized);
    if (wasHidden)
        RestoreWindow(true);
    raise();
    activateWindow();
}

void FrmLinkmeter::buildWindow()
{
    setObjectName(QStringLiteral("FrmLinkmeter"));
    setWindowTitle(QStringLiteral("Linkmeter"));
    setWindowIcon(ProgramIcon());
    // No border: the window draws its own outline. It keeps its taskbar button.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // After close() the window is destroyed later, from the event loop, so closeEvent has to stop
    // the timers and give up the shared pointer itself.
    setAttribute(Qt::WA_DeleteOnClose);
    // With the default, an open monitor would keep the program running after its last other window
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(TwipsToPixelsSize(5610, 1545));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(vbcolor::vbWindowBackground));
    setPalette(pal);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPointSizeF(8.25);
    setFont(windowFont);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    Lbl = placeLabel(this, "Lbl", QRect(1, 3, width() - 1, 22), titleFont);
    Lbl->setText(QStringLiteral("     Net Connection Monitor"));
    Lbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lbl->setAutoFillBackground(true);
    QPalette strip = Lbl->palette();
    strip.setColor(QPalette::Window, ToQColor(vbcolor::vbDesktop));
    strip.setColor(QPalette::WindowText, ToQColor(vbcolor::vbHighlightText));
    Lbl->setPalette(strip);

    PicIcon = placeLabel(this, "PicIcon", QRect(10, 33, 32, 32), windowFont);
    PicIcon->setPixmap(ProgramIconPixmap(32));

    LblDate = placeLabel(this, "LblDate", QRect(52, 28, 150, 15), windowFont);
    LblTime = placeLabel(this, "LblTime", QRect(52, 43, 150, 15), windowFont);
    LblWMinCountdown = placeLabel(this, "LblWMinCountdown", QRect(52, 58, 190, 15), windowFont);
    LblWMinCountdown->setToolTip(QStringLiteral("Double click to reset counter"));
    QFont fancyFont(QStringLiteral("Arial"));
    fancyFont.setPointSizeF(9.75);
    LblFancy = placeLabel(this, "LblFancy", QRect(220, 27, 150, 17), fancyFont);
    LblElapsedTime = placeLabel(this, "LblElapsedTime", QRect(220, 46, 150, 15), windowFont);

    for (QLabel *label : {Lbl, PicIcon, LblDate, LblTime, LblFancy, LblElapsedTime, LblWMinCountdown})
        label->installEventFilter(this);

    buildMinToTrayButton();

    const auto smallButton = [this](const char *name, const QString &tip, bool cross, int left) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tip);
        button->setIcon(smallButtonPicture(cross));
        button->setIconSize(QSize(12, 12));
        button->setGeometry(left, 5, 18, 18);
        button->setFocusPolicy(Qt::NoFocus);
        button->raise();
        return button;
    };
    MinFrmLinkmeter = smallButton("MinFrmLinkmeter", QStringLiteral("Minimize"), false, width() - 42);
    Command1 = smallButton("Command1", QStringLiteral("Close Monitor"), true, width() - 22);
    connect(MinFrmLinkmeter, &QToolButton::clicked, this, &FrmLinkmeter::MinFrmLinkmeter_Click);
    connect(Command1, &QToolButton::clicked, this, &FrmLinkmeter::Command1_Click);

    // The timers are only created and connected here; Form_Load starts the poll and the countdown,
    // and the poll starts TmrStupid once it finds a connection.
    TmrConnectedTimer = new QTimer(this);
    TmrConnectedTimer->setObjectName(QStringLiteral("TmrConnectedTimer"));
    connect(TmrConnectedTimer, &QTimer::timeout, this, &FrmLinkmeter::TmrConnectedTimer_Timer);
    TmrStupid = new QTimer(this);
    TmrStupid->setObjectName(QStringLiteral("TmrStupid"));
    TmrStupid->setInterval(500);
    connect(TmrStupid, &QTimer::timeout, this, &FrmLinkmeter::TmrStupid_Timer);
    TmrTrayCountdown = new QTimer(this);
    TmrTrayCountdown->setObjectName(QStringLiteral("TmrTrayCountdown"));
    TmrTrayCountdown->setInterval(1000);
    connect(TmrTrayCountdown, &QTimer::timeout, this, &FrmLinkmeter::TmrTrayCountdown_Timer);
}

void FrmLinkmeter::buildMinToTrayButton()
{
    CmdMinToTray = new CandyButton(this);
    CmdMinToTray->setObjectName(QStringLiteral("CmdMinToTray"));
    // The button as the window keeps it; what is not kept (style, picture, its alignment, the
    // caption colour) takes the button's default.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    PropertyBag stored;
    stored.WriteProperty(QStringLiteral("Font"), tahoma);
    stored.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Min. To Tray"));
    stored.WriteProperty(QStringLiteral("Checked"), false);
    stored.WriteProperty(QStringLiteral("ColorButtonHover"), 0xFFC090);
    stored.WriteProperty(QStringLiteral("ColorButtonUp"), 0xE99950);
    stored.WriteProperty(QStringLiteral("ColorButtonDown"), 0xE99950);
    stored.WriteProperty(QStringLiteral("BorderBrightness"), 0);
    stored.WriteProperty(QStringLiteral("ColorBright"), 0xFFEDB0);
    stored.WriteProperty(QStringLiteral("DisplayHand"), false);
    stored.WriteProperty(QStringLiteral("ColorScheme"), 0);
    CmdMinToTray->ReadProperties(stored);
    // Fits the tab of windowOutline: x 250 to 368 within 243 to 373, y 75 to 93 within 74 to 94.
    // Outside it the mask would cut the button off.
    CmdMinToTray->setGeometry(250, 75, 118, 18);
    connect(CmdMinToTray, &CandyButton::Click, this, &FrmLinkmeter::CmdMinToTray_Click);
}

void FrmLinkmeter::Form_Load()
{
    TmrTrayCountdown->start();
    TmrConnectedTimer->setInterval(1000);
    TmrConnectedTimer->start();

    setMask(QRegion(windowOutline(), Qt::OddEvenFill));

    Dragging = false;
    ElapsedText = QStringLiteral("00:00:00");
    FancyStep = 1;
    TrayCountdown = kCountdownSeconds;
    MinimizedByUser = false;

    PicIcon->setToolTip(kProductName + QStringLiteral(" (v") + RunningVersionText() + QStringLiteral(") by ")
                        + kCompanyName);
    const QDateTime now = Now();
    LblDate->setText(QStringLiteral("Date: ") + FormatDayMonthYear(now.date()));
    LblDate->setToolTip(FormatLongDate(now.date()));
    LblTime->setText(QStringLiteral("Time: ") + FormatTime24(now.time()));
    LblTime->setToolTip(FormatTimeAmPm(now.time()));
    double full = kCountdownSeconds;
    LblWMinCountdown->setText(kCountdownCaption + FormatSecondsAsTime(full));
}

bool FrmLinkmeter::Online() { return netstate::InternetConnected(); }

// ---- The connection poll ----

void FrmLinkmeter::TmrConnectedTimer_Timer()
{
    const QDateTime now = Now();
    LblTime->setText(QStringLiteral("Time: ") + FormatTime24(now.time()));
    LblTime->setToolTip(FormatTimeAmPm(now.time()));

    if (!Online()) {
        // The text leaves 00:00:00 with the first connected tick and is not reset when the
        // connection ends, so this branch runs on every later offline tick, not once.
        // SessionActive is what limits the logging to the first of them.
        if (ElapsedText != QLatin1String("00:00:00")) {
            // A connection has run since the window loaded: log it once, keep showing its time.
            if (SessionActive)
                SaveTime();
            SessionActive = false;
            LblElapsedTime->setText(QStringLiteral("Elapsed time: ") + ElapsedText);
            // Back from the notification area, unless the user sent it there; the instance the
            // update check loaded without showing it surfaces here too.
            if (!isVisible() && !MinimizedByUser)
                RestoreWindow(false);
            TmrStupid->stop();
            LblFancy->setText(QStringLiteral("Offline"));
            ElapsedSeconds = 0;
        } else {
            LblElapsedTime->setText(QStringLiteral("Status: No Connection"));
            // Qt counts a minimised window as visible, so the icon's tip matters only for a hidden
            // one. ModifyTrayTip does nothing when there is no icon.
            if (isVisible())
                DeleteTrayIcon();
            else
                ModifyTrayTip(kIconTip + QStringLiteral("\r\nStatus: No connection"));
            TmrStupid->stop();
            LblFancy->setText(QStringLiteral("Offline"));
        }
        return;
    }

    // The first tick of a connection fixes its start. StartTimeText is kept for the log record;
    // m_sessionStart keeps the date too, so the subtraction below also holds across midnight.
    // SessionActive is set only further down, or this block would be skipped.
    if (!SessionActive) {
        StartTimeText = FormatTime24(now.time());
        m_sessionStart = now;
        ElapsedSeconds = 0;
    }
    // Counted from the clock, not from ticks: a busy window or a late timer does not lose time.
    // The first tick that sees the connection counts its second, as every later one does.
    const double sinceStart = qMax<qint64>(0, m_sessionStart.msecsTo(now)) / 1000.0;
    // The qMax above covers a clock set back, so the sum is at least 1 and ElapsedText cannot fall
    // back to 00:00:00, which the offline branch tests. Example: 59.6 seconds round to 60, plus 1
    // is 61, shown as 00:01:01.
    ElapsedSeconds = 1 + RoundHalfEven(sinceStart);
    ElapsedText = FormatSecondsAsTime(ElapsedSeconds);
    LblElapsedTime->setText(QStringLiteral("Elapsed time: ") + ElapsedText);
    if (isVisible())
        DeleteTrayIcon();
    else
        ModifyTrayTip(kIconTip + QStringLiteral("\r\nElapsed time: ") + ElapsedText);
    SessionActive = true;
    if (!TmrStupid->isActive())
        TmrStupid->start();
}

void FrmLinkmeter::TmrStupid_Timer()
{
    // Runs through 1 to 4, which keeps the index below within the four texts: 4 becomes 5, is
    // reset to 1 and shows the first one.
    ++FancyStep;
    if (FancyStep == 5)
        FancyStep = 1;
    static const char *const steps[] = {"Connected   ", "Connected.  ", "Connected.. ", "Connected..."};
    LblFancy->setText(QString::fromLatin1(steps[FancyStep - 1]));
}

// ---- The countdown to the notification area ----

void FrmLinkmeter::TmrTrayCountdown_Timer()
{
    // Rounding down keeps the count whole, so the equality tests for 60 and 0 are met exactly.
    // Example: 600 becomes 599, shown as 00:09:59.
    TrayCountdown = std::floor(TrayCountdown) - 1;
    if (TrayCountdown == 60) {
        QFont bold = LblWMinCountdown->font();
        bold.setBold(true);
        LblWMinCountdown->setFont(bold);
    }
    if (TrayCountdown >= 0) {
        double left = TrayCountdown;
        LblWMinCountdown->setText(kCountdownCaption + FormatSecondsAsTime(left));
    }
    if (TrayCountdown == 0) {
        TmrTrayCountdown->stop();
        // The icon has to exist before FoldIntoTray, which hides the window only when there is
        // one. MinimizedByUser is not set here, so the poll may bring back a window that the
        // countdown folded.
        AddTrayIcon(kIconTip);
        FoldIntoTray();
    }
}

// One more than the full count, because the next tick subtracts 1 before showing it: 601 becomes
// 600, shown as 00:10:00.
void FrmLinkmeter::LblWMinCountdown_DblClick() { TrayCountdown = kCountdownSeconds + 1; }

// ---- Buttons ----

void FrmLinkmeter::CmdMinToTray_Click()
{
    TmrTrayCountdown->stop();
    AddTrayIcon(kIconTip);
    if (!SessionActive)
        TmrStupid->stop();
    FoldIntoTray();
    // Keeps the offline branch of the poll from bringing the window back; a click on the icon
    // clears it.
    MinimizedByUser = true;
}

void FrmLinkmeter::MinFrmLinkmeter_Click() { showMinimized(); }

void FrmLinkmeter::Command1_Click() { close(); }

// ---- The notification icon ----

void FrmLinkmeter::TrayIcon_Callback(int message)
{
    if (message != kLeftButtonUp)
        return;
    RestoreWindow(true);
    MinimizedByUser = false;
}

// Without a notification area no icon is made, and FoldIntoTray then minimises instead. When an
// icon is already there only its tip changes, so a second one is not created.
bool FrmLinkmeter::AddTrayIcon(const QString &tip)
{
    if (!tray::area().isAvailable())
        return false;
    MakeNotifyIconData(m_nid, 0, 1, NIF_MESSAGE | NIF_ICON | NIF_TIP, 0x200, 0, tip);
    if (m_trayIcon) {
        m_trayIcon->setTip(NotifyIconTip(m_nid));
        return true;
    }
    m_trayIcon = tray::area().createIcon();
    connect(m_trayIcon.get(), &TrayIcon::callback, this, [this](int message) {
        // The icon may go inside this call: let its signal finish first.
        QMetaObject::invokeMethod(
            this, [this, message] { TrayIcon_Callback(message); }, Qt::QueuedConnection);
    });
    m_trayIcon->add(windowIcon(), NotifyIconTip(m_nid));
    return true;
}

void FrmLinkmeter::ModifyTrayTip(const QString &tip)
{
    if (!m_trayIcon)
        return;
    MakeNotifyIconData(m_nid, 0, 1, NIF_TIP, 0x200, 0, tip);
    m_trayIcon->setTip(NotifyIconTip(m_nid));
}

void FrmLinkmeter::DeleteTrayIcon()
{
    if (!m_trayIcon)
        return;
    // Emptying the member first makes a nested or repeated call return at the check above. The
    // icon is disconnected and removed at once, but the object is left to deleteLater, because
    // this may run while it is still sending a signal.
    std::unique_ptr<TrayIcon> icon = std::move(m_trayIcon);
    icon->disconnect(this);
    icon->remove();
    icon.release()->deleteLater();
}

void FrmLinkmeter::FoldIntoTray()
{
    if (m_trayIcon) {
        hide();
    } else {
        // Without a notification area the window stays within reach on the taskbar.
        showMinimized();
    }
}

// Besides refilling the count, this undoes the bold face set when 60 seconds were left.
void FrmLinkmeter::ResetCountdownLabel()
{
    TrayCountdown = kCountdownSeconds;
    QFont normal = LblWMinCountdown->font();
    normal.setBold(false);
    LblWMinCountdown->setFont(normal);
    double full = kCountdownSeconds;
    LblWMinCountdown->setText(kCountdownCaption + FormatSecondsAsTime(full));
}

void FrmLinkmeter::RestoreWindow(bool resumeAnimation)
{
    // The minimised flag has to go before show(), which would otherwise leave the window on the
    // taskbar.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    ResetCountdownLabel();
    TmrTrayCountdown->start();
    if (resumeAnimation && SessionActive && !TmrStupid->isActive())
        TmrStupid->start();
    DeleteTrayIcon();
}

// ---- The log ----

void FrmLinkmeter::SaveTime()
{
    QString why;
    // The end time is read now, at the tick that found the connection gone; the elapsed text dates
    // from the last connected tick. Example: start 10:00:00, last connected tick 10:00:09 with
    // 00:00:10 elapsed, offline tick and end 10:00:10.
    if (!AppendConnectionRecord(m_logFolder, Now(), StartTimeText, ElapsedText, &why))
        qWarning("Connection log not written: %s", qPrintable(why));
}

// ---- Dragging by the labels, the icon and the window itself ----

void FrmLinkmeter::SimulateMouseDownDragDrop(float X, float Y)
{
    if (!isVisible())
        return;
    Dragging = true;
    DragX = qint16(RoundHalfEven(X));
    DragY = qint16(RoundHalfEven(Y));
}

void FrmLinkmeter::SimulateMouseMoveDragDrop(float X, float Y)
{
    if (!Dragging)
        return;
    // Positions are relative to the pressed control, which moves along with the window, so the
    // difference is what is still to be moved and DragX and DragY stay fixed during a drag.
    // Example: grabbed at 300 and now at 450, the 150 twips are 10 pixels at 15 twips to the
    // pixel.
    move(x() + TwipsToPixels(X - DragX), y() + TwipsToPixels(Y - DragY));
}

void FrmLinkmeter::SimulateMouseUpDragDrop()
{
    if (!isVisible())
        return;
    Dragging = false;
}

bool FrmLinkmeter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick && watched == LblWMinCountdown) {
        LblWMinCountdown_DblClick();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    // Only press, move and release events get this far, so the cast holds. The position is
    // converted because the drag methods count in twips.
    const QPointF at = static_cast<QMouseEvent *>(event)->position();
    const float x = float(PixelsToTwips(at.x()));
    const float y = float(PixelsToTwips(at.y()));
    if (type == QEvent::MouseButtonPress)
        SimulateMouseDownDragDrop(x, y);
    else if (type == QEvent::MouseMove)
        SimulateMouseMoveDragDrop(x, y);
    else
        SimulateMouseUpDragDrop();
    // Handled here, in the control's own coordinates: the window must not see it again in its own.
    return true;
}

void FrmLinkmeter::mousePressEvent(QMouseEvent *event)
{
    SimulateMouseDownDragDrop(float(PixelsToTwips(event->position().x())), float(PixelsToTwips(event->position().y())));
}

void FrmLinkmeter::mouseMoveEvent(QMouseEvent *event)
{
    SimulateMouseMoveDragDrop(float(PixelsToTwips(event->position().x())), float(PixelsToTwips(event->position().y())));
}

void FrmLinkmeter::mouseReleaseEvent(QMouseEvent *) { SimulateMouseUpDragDrop(); }

void FrmLinkmeter::closeEvent(QCloseEvent *event)
{
    // The object outlives the close until the event loop deletes it; a poll tick in that gap could
    // show the window again through RestoreWindow.
    TmrConnectedTimer->stop();
    TmrStupid->stop();
    TmrTrayCountdown->stop();
    // The icon goes with the window, not with the desktop's next look at it.
    DeleteTrayIcon();
    // Cleared now so that instance() makes a new window in that gap instead of returning this
    // closing one. The test leaves the pointer alone when a separately constructed window closes.
    if (shared() == this)
        shared() = nullptr;
    event->accept();
}

void FrmLinkmeter::paintEvent(QPaintEvent *)
{
    // The outline of the shape the window shows, one pixel wide inside its edge.
    QPainterPath shape;
    // The mask reaches past the right edge, so it is clipped to the window to get a line there
    // too. The region is added as rectangles; simplified() below merges them, or their inner seams
    // would be drawn.
    shape.addRegion((mask().isEmpty() ? QRegion(rect()) : mask()) & rect());
    QPainter p(this);
    // The two-pixel line is centred on the outline, so its outer half falls outside the shape and
    // one pixel remains.
    p.setPen(QPen(ToQColor(vbcolor::vbButtonShadow), 2));
    p.drawPath(shape.simplified());
}
