// Stand-in until the window is built: Setup.
#pragma once
#include "dialogs/StandInDialog.h"

class frmSetup : public StandInDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget *parent = nullptr);
    // The one shared instance, made when there is none.
    static frmSetup *instance();
};
