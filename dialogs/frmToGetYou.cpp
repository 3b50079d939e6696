#include "dialogs/frmToGetYou.h"

#include <QPointer>

frmToGetYou::frmToGetYou(QWidget *parent) : StandInDialog(QStringLiteral("frmToGetYou"), QStringLiteral("To Get You Started in 3 Easy Steps"), false, parent) {}

frmToGetYou *frmToGetYou::instance()
{
    static QPointer<frmToGetYou> shared;
    if (!shared)
        shared = new frmToGetYou;
    return shared;
}
