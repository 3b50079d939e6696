#include "dialogs/frmFind.h"

frmFind::frmFind(QWidget *parent) : StandInDialog(QStringLiteral("frmFind"), QStringLiteral("Find"), false, parent) {}

