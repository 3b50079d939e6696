#include "dialogs/FrmLinkmeter.h"

#include <QPointer>

FrmLinkmeter::FrmLinkmeter(QWidget *parent) : StandInDialog(QStringLiteral("FrmLinkmeter"), QStringLiteral("Check Internet Connection"), false, parent) {}

FrmLinkmeter *FrmLinkmeter::instance()
{
    static QPointer<FrmLinkmeter> shared;
    if (!shared)
        shared = new FrmLinkmeter;
    return shared;
}
