#include "dialogs/frmSetup.h"

#include <QPointer>

frmSetup::frmSetup(QWidget *parent) : StandInDialog(QStringLiteral("frmSetup"), QStringLiteral("Setup"), false, parent) {}

frmSetup *frmSetup::instance()
{
    static QPointer<frmSetup> shared;
    if (!shared)
        shared = new frmSetup;
    return shared;
}
