#include "platform/tray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TrayIcon::~TrayIcon() = default;
TrayArea::~TrayArea() = default;

namespace {

// Tips are written with CR LF line breaks; the desktop's tooltip wants plain ones.
QString tipText(const QString &tip) { return QString(tip).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

QSystemTrayIcon::MessageIcon messageIcon(int flags)
{
    switch (flags & 0x0F) {
    case tray::BalloonInfo: return QSystemTrayIcon::Information;
    case tray::BalloonWarning: return QSystemTrayIcon::Warning;
    case tray::BalloonError: return QSystemTrayIcon::Critical;
    default: return QSystemTrayIcon::NoIcon;
    }
}

// Where the desktop's notification area takes icons as embedded windows, an icon is a small window
// of this program, and Qt holds back the input of every window of the program while a modal window
// is open. The icon must answer all the same: it is the one way back to a window folded into it,
// and a window folds with a modal window open when the window manager minimises the dialog with
// the window it belongs to. Qt does not hold back a window that is transient for the modal window,
// so whenever Qt holds an icon's window back, it is made transient for the modal window that does.
class IconWindowsAnswer : public QObject {
public:
    static void watchIconWindows()
    {
        static IconWindowsAnswer answer;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            // Qt's own name for the window of an embedded icon.
            if (w->objectName() != QLatin1String("QSystemTrayIconSys") || !w->windowHandle())
                continue;
            w->windowHandle()->installEventFilter(&answer);
            answerModal(w->windowHandle());
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            answerModal(static_cast<QWindow *>(watched));
        return false;
    }

private:
    static void answerModal(QWindow *icon)
    {
        QWindow *modal = QGuiApplication::modalWindow();
        if (modal && modal != icon && icon->transientParent() != modal)
            icon->setTransientParent(modal); // Qt looks again at once whether the icon is held back
    }
};

// The desktop's notification area through QSystemTrayIcon. It reports clicks, not presses:
// a click becomes a press and a release, and the pointer passing over the icon is not reported.
class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon()
    {
        m_icon = new QSystemTrayIcon;
        m_balloonTimer.setSingleShot(true);
        QObject::connect(&m_balloonTimer, &QTimer::timeout, this, [this] {
            m_balloonUp = false;
            emit callback(tray::BalloonTimeout);
        });
        // Reported from the event loop, never from inside the click on the icon: the receiver may
        // run the icon's menu and remove the icon from a choice in it, and removing it deletes the
        // icon's window, which must not happen while that window still handles its own click.
        QObject::connect(
            m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // The receiver may remove this icon in any of these: stop once it is gone.
                QPointer<QtTrayIcon> self(this);
                const auto send = [&](int message) {
                    if (self)
                        emit callback(message);
                };
                switch (why) {
                case QSystemTrayIcon::Trigger:
                    send(tray::LeftButtonDown);
                    send(tray::LeftButtonUp);
                    break;
                case QSystemTrayIcon::Context:
                    send(tray::RightButtonDown);
                    send(tray::RightButtonUp);
                    break;
                case QSystemTrayIcon::DoubleClick: send(tray::LeftDoubleClick); break;
                default: break;
                }
            },
            Qt::QueuedConnection);
        QObject::connect(
            m_icon, &QSystemTrayIcon::messageClicked, this,
            [this] {
                if (!m_balloonUp)
                    return;
                m_balloonUp = false;
                m_balloonTimer.stop();
                emit callback(tray::BalloonUserClick);
            },
            Qt::QueuedConnection); // a click on the balloon, which removing the icon deletes
    }
    ~QtTrayIcon() override { QtTrayIcon::remove(); }

    void add(const QIcon &icon, const QString &tip) override
    {
        if (!m_icon)
            return;
        m_icon->setIcon(icon);
        m_icon->setToolTip(tipText(tip));
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            m_icon->show();
            IconWindowsAnswer::watchIconWindows();
        }
    }
    void setTip(const QString &tip) override
    {
        if (m_icon)
            m_icon->setToolTip(tipText(tip));
    }
    void setIcon(const QIcon &icon) override
    {
        if (m_icon)
            m_icon->setIcon(icon);
    }
    void showBalloon(const QString &title, const QString &text, int iconFlags, int timeoutMs) override
    {
        if (!m_icon || !m_icon->isVisible())
            return;
        hideBalloon();
        // A balloon without a time of its own stays the usual ten seconds.
        const int ms = timeoutMs > 0 ? timeoutMs : 10000;
        m_icon->showMessage(title, text, messageIcon(iconFlags), ms);
        m_balloonUp = true;
        emit callback(tray::BalloonShow);
        m_balloonTimer.start(ms);
    }
    void remove() override
    {
        if (!m_icon)
            return;
        hideBalloon();
        m_icon->hide();
        // It may be the sender of the signal being handled: let that finish first.
        m_icon->disconnect(this);
        m_icon->deleteLater();
        m_icon = nullptr;
    }

private:
    void hideBalloon()
    {
        if (!m_balloonUp)
            return;
        m_balloonUp = false;
        m_balloonTimer.stop();
        emit callback(tray::BalloonHide);
    }

    QSystemTrayIcon *m_icon = nullptr;
    QTimer m_balloonTimer;
    bool m_balloonUp = false;
};

class QtTrayArea : public TrayArea {
public:
    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool supportsBalloons() const override { return QSystemTrayIcon::supportsMessages(); }
    std::unique_ptr<TrayIcon> createIcon() override { return std::make_unique<QtTrayIcon>(); }
    QAction *popupMenu(QMenu *menu) override { return menu->exec(QCursor::pos()); }
};

TrayArea *&installedArea()
{
    static TrayArea *area = nullptr;
    return area;
}

} // namespace

namespace tray {

TrayArea &area()
{
    static QtTrayArea desktop;
    if (TrayArea *installed = installedArea())
        return *installed;
    return desktop;
}

void setArea(TrayArea *area) { installedArea() = area; }

} // namespace tray
