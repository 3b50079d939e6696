#include "platform/apppath.h"
#include "updater/Form1.h"
#include "updater/UpdateInstaller.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KalvetPatchwell"));
    // An update cut off by the end of the process is undone before anything else.
    RecoverInterruptedInstall(AppPath());
    Form1 window;
    window.show();
    return app.exec();
}
