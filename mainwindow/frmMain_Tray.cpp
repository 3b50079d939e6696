// The notification-area icon of the folded window.
#include "mainwindow/frmMain.h"

// Stand-in until the icon window exists: no icon, so the window minimises normally.
bool frmMain::CreateTray() { return false; }
void frmMain::UnloadTray() { oTray = nullptr; }
void frmMain::ShowTrayMenu() {}
