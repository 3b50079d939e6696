// The notification-area icon of the folded window.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "mainwindow/frmSystemTray.h"
#include "platform/pointer.h"

bool frmMain::CreateTray()
{
    if (!frmSystemTray::NotificationAreaAvailable())
        return false;
    oTray = new frmSystemTray;
    connect(oTray, &frmSystemTray::MenuClick, this, &frmMain::oTray_MenuClick);
    connect(oTray, &frmSystemTray::SysTrayDoubleClick, this, &frmMain::oTray_SysTrayDoubleClick);
    connect(oTray, &frmSystemTray::SysTrayMouseDown, this, &frmMain::oTray_SysTrayMouseDown);
    oTray->AddMenuItem(QStringLiteral("&Open ") + kProductName, QStringLiteral("open"), true);
    oTray->AddMenuItem(QStringLiteral("-"), QString(), false);
    oTray->AddMenuItem(QStringLiteral("&Exit"), QStringLiteral("exit"), false);
    oTray->setToolTip(kProductName);
    return true;
}

// The icon goes at once; the window object only once control is back in the event loop, since
// this may run inside one of its own events (its menu's "open", a double click).
void frmMain::UnloadTray()
{
    if (!oTray)
        return;
    const bool hourglass = IsHourglassPointer();
    SetHourglassPointer();
    frmSystemTray *tray = oTray;
    oTray = nullptr;
    tray->disconnect(this);
    tray->Unload();
    tray->deleteLater();
    if (!hourglass)
        SetDefaultPointer();
}

void frmMain::ShowTrayMenu()
{
    if (oTray)
        oTray->ShowMenu();
}
