#include "dialogs/frmNameWizard.h"

frmNameWizard::frmNameWizard(QWidget *parent) : StandInDialog(QStringLiteral("frmNameWizard"), QStringLiteral("Item Naming Wizard"), true, parent) {}

