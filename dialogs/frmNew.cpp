#include "dialogs/frmNew.h"

#include <QPointer>

frmNew::frmNew(QWidget *parent) : StandInDialog(QStringLiteral("frmNew"), QStringLiteral("What's New"), false, parent) {}

frmNew *frmNew::instance()
{
    static QPointer<frmNew> shared;
    if (!shared)
        shared = new frmNew;
    return shared;
}
