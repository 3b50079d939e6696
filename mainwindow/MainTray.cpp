// The notification-area icon of the folded window.
#include "mainwindow/MainTray.h"

#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "mainwindow/frmSystemTray.h"
#include "platform/pointer.h"

// A window destroyed with its icon still up (not through its shutdown) takes the icon with it,
// once control is back in the event loop: this may run inside one of the icon's own events.
MainTray::~MainTray()
{
    if (!oTray)
        return;
    oTray->disconnect(m_window);
    oTray->Unload();
    oTray->deleteLater();
}

bool MainTray::CreateTray()
{
    if (!frmSystemTray::NotificationAreaAvailable())
        return false;
    oTray = new frmSystemTray;
    QObject::connect(oTray, &frmSystemTray::MenuClick, m_window, &frmMain::oTray_MenuClick);
    QObject::connect(oTray, &frmSystemTray::SysTrayDoubleClick, m_window, &frmMain::oTray_SysTrayDoubleClick);
    QObject::connect(oTray, &frmSystemTray::SysTrayMouseDown, m_window, &frmMain::oTray_SysTrayMouseDown);
    oTray->AddMenuItem(QStringLiteral("&Open ") + kProductName, QStringLiteral("open"), true);
    oTray->AddMenuItem(QStringLiteral("-"), QString(), false);
    oTray->AddMenuItem(QStringLiteral("&Exit"), QStringLiteral("exit"), false);
    oTray->setToolTip(kProductName);
    return true;
}

// The icon goes at once; the window object only once control is back in the event loop, since
// this may run inside one of its own events (its menu's "open", a double click).
void MainTray::UnloadTray()
{
    if (!oTray)
        return;
    const bool hourglass = IsHourglassPointer();
    SetHourglassPointer();
    frmSystemTray *tray = oTray;
    oTray = nullptr;
    tray->disconnect(m_window);
    tray->Unload();
    tray->deleteLater();
    if (!hourglass)
        SetDefaultPointer();
}

void MainTray::ShowTrayMenu()
{
    if (oTray)
        oTray->ShowMenu();
}
