#include "core/basMain.h"

#include "core/Globals.h"

#include <QApplication>
#include <QMainWindow>

int KalvetMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProductName);
    QMainWindow w;
    w.setWindowTitle(kProductName);
    w.resize(800, 600);
    w.show();
    return app.exec();
}
