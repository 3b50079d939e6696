#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "updater/Form1.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateLock.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KalvetPatchwell"));
    // Held for the whole run: Kalvet started meanwhile waits for the update instead of undoing it.
    UpdateLock lock(AppPath());
    QString why;
    if (!lock.tryLock(&why)) {
        MsgBox(QStringLiteral("KalvetPatchwell cannot start: %1.").arg(why), vb::vbCritical,
               QStringLiteral("Kalvet - Patchwell"));
        return 1;
    }
    // An update cut off by the end of the process is undone before anything else.
    const RecoveryReport recovered = RecoverInterruptedInstall(AppPath());
    if (!recovered.failure.isEmpty())
        MsgBox(QStringLiteral("An update that was cut off cannot be undone: %1.\r\rMake the program folder and its "
                              "files writable for you and start KalvetPatchwell again.")
                   .arg(recovered.failure),
               vb::vbCritical, QStringLiteral("Error"));
    else if (const QString notice = LeftoversNotice(recovered); !notice.isEmpty())
        MsgBox(notice, vb::vbExclamation, QStringLiteral("Kalvet - Patchwell"));
    Form1 window;
    window.show();
    return app.exec();
}
