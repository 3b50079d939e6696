// The notification area: one icon per TrayIcon, its tip, its balloons, and the mouse callbacks
// it reports as the notification-icon message numbers (tray::Callback) so that the window
// owning the icon dispatches them from one table.
//
// Where no notification area exists, area().isAvailable() says so: a window must then stay
// minimised in the normal way instead of folding into an icon nobody can reach.
#pragma once
#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

class QAction;
class QMenu;

namespace tray {
// Mouse and balloon callbacks, by the numbers the icon's owner dispatches on.
enum Callback : int {
    MouseMove = 512,
    LeftButtonDown = 513,
    LeftButtonUp = 514,
    LeftDoubleClick = 515,
    RightButtonDown = 516,
    RightButtonUp = 517,
    RightDoubleClick = 518,
    BalloonShow = 1026,
    BalloonHide = 1027,
    BalloonTimeout = 1028,
    BalloonUserClick = 1029,
};
// Balloon icon flags.
enum BalloonIcon : int { BalloonNone = 0, BalloonInfo = 1, BalloonWarning = 2, BalloonError = 3 };
} // namespace tray

// One icon in the notification area.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    ~TrayIcon() override;
    // Adds the icon with its picture and tip.
    virtual void add(const QIcon &icon, const QString &tip) = 0;
    virtual void setTip(const QString &tip) = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    // Shows a balloon for `timeoutMs`; reports BalloonShow, then BalloonTimeout, BalloonUserClick
    // or (when replaced or removed) BalloonHide.
    virtual void showBalloon(const QString &title, const QString &text, int iconFlags, int timeoutMs) = 0;
    // Removes the icon at once.
    virtual void remove() = 0;

signals:
    void callback(int message);
};

class TrayArea {
public:
    virtual ~TrayArea();
    virtual bool isAvailable() const = 0;
    virtual bool supportsBalloons() const = 0;
    virtual std::unique_ptr<TrayIcon> createIcon() = 0;
    // Runs `menu` as a popup at the mouse position; returns the chosen entry or null.
    virtual QAction *popupMenu(QMenu *menu) = 0;
};

namespace tray {
// The notification area in use: the desktop's, or the one put in its place.
TrayArea &area();
// Puts `area` (not owned) in place of the desktop's notification area; null puts the desktop's back.
void setArea(TrayArea *area);
} // namespace tray
