// Stand-ins for the main window's operations that later modules fill: update check and start
// notices, command state and item commands.
#include "mainwindow/frmMain.h"

#include "platform/listview.h"

#include <QFrame>
#include <QTreeWidget>

// Update check and start notices.
void frmMain::LoadSetups() {}
void frmMain::CheckForUpdateVersion() {}
void frmMain::AlertWindow() {}
void frmMain::ShowStartInfo() {}
void frmMain::mnuPatchwell_Click() {}
