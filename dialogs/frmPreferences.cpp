#include "dialogs/frmPreferences.h"

frmPreferences::frmPreferences(QWidget *parent) : StandInDialog(QStringLiteral("frmPreferences"), QStringLiteral("Preferences"), true, parent) {}

