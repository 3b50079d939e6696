// Stand-in until the window is built: Item Naming Wizard.
#pragma once
#include "dialogs/StandInDialog.h"

class frmNameWizard : public StandInDialog {
    Q_OBJECT
public:
    explicit frmNameWizard(QWidget *parent = nullptr);
};
