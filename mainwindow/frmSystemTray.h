// frmSystemTray: one icon in the notification area with its tip, balloons and popup menu.
// Reusable by any window (the main window folds into it; the connection monitor can too).
//
//   auto *oTray = new frmSystemTray;               // the first use below adds the icon
//   oTray->AddMenuItem("&Open " + kProductName, "open", true);   // -> 0, the bold default
//   oTray->AddMenuItem("-", "", false);                           // -> 1, a separator
//   oTray->AddMenuItem("&Exit", "exit", false);                   // -> 2
//   oTray->setToolTip(kProductName);
//   connect(oTray, &frmSystemTray::SysTrayMouseDown, ...);   // 1 left, 2 right
//   connect(oTray, &frmSystemTray::SysTrayDoubleClick, ...);
//   connect(oTray, &frmSystemTray::MenuClick, ...);          // (index, key), before ShowMenu returns
//   oTray->ShowMenu();                                       // popup at the mouse, returns when closed
//   delete oTray;                                            // unloading removes the icon at once
//
// Events are raised synchronously. To unload the instance from inside one of its own events,
// call Unload() (the icon goes at once) and then deleteLater(), never delete.
//
// frmSystemTray::NotificationAreaAvailable() is False where the desktop has no notification
// area (and in every headless run): a window must then stay minimised normally, since an icon
// would never appear and the window would be out of reach. The notification area in use is
// tray::area() (platform/tray.h).
#pragma once
#include "mainwindow/SysTrayModel.h"

#include <QIcon>
#include <QVariant>
#include <QWidget>
#include <memory>

class QMenu;
class TrayIcon;

class frmSystemTray : public QWidget {
    Q_OBJECT
public:
    explicit frmSystemTray(QWidget *parent = nullptr);
    ~frmSystemTray() override;

    static bool NotificationAreaAvailable();

    // Shows a balloon on the icon where balloons are supported; otherwise does nothing.
    // The time-out is milliseconds, any value that converts to a 32-bit integer.
    void ShowBalloonTip(const QString &text, const QString &title, int iconFlags, const QVariant &timeout);
    QString ToolTip();
    void setToolTip(const QString &text);
    QIcon IconHandle();
    void setIconHandle(const QIcon &icon);
    // Returns the new entry's index; "-" makes a separator; `isDefault` makes it the bold entry.
    int AddMenuItem(const QString &caption, const QString &key, bool isDefault);
    void EnableMenuItem(int index, bool enabled);
    // Later entries move up one index; index 0 only loses its caption.
    void RemoveMenuItem(int index);
    int DefaultMenuIndex();
    void setDefaultMenuIndex(int index);
    void ShowMenu();

    // Unloads now: removes the icon (the object itself is deleted by its owner).
    void Unload();

    const SysTrayModel &menuModel() const { return m_model; }
    bool balloonSupported() const { return bBalloonSupported; }

signals:
    void SysTrayMouseDown(int Button);
    void SysTrayMouseUp(int Button);
    void SysTrayMouseMove();
    void SysTrayDoubleClick(int Button);
    void MenuClick(int Index, const QString &Key);
    void BalloonShow();
    void BalloonHide();
    void BalloonTimeOut();
    void BalloonClicked();

private:
    void Form_Load();
    void Form_MouseMove(int message);
    void mnuSysTray_Click(int index);

    bool m_loaded = false;
    bool m_unloaded = false;
    bool bBalloonSupported = false;
    SysTrayModel m_model;
    QString m_tip;
    QIcon m_icon;
    std::unique_ptr<TrayIcon> m_trayIcon;
    QMenu *mnuPopup = nullptr;
};
