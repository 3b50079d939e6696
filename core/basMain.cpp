/*
 * Starts the Qt application, shows the main window and runs its event loop until exit.
 */
#include "core/basMain.h"

#include "core/Globals.h"
#include "mainwindow/frmMain.h"

#include <QApplication>

int KalvetMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProductName);
    auto *w = new frmMain;
    w->show();
    return app.exec();
}
