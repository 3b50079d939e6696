// Stand-in until the window is built: What's New.
#pragma once
#include "dialogs/StandInDialog.h"

class frmNew : public StandInDialog {
    Q_OBJECT
public:
    explicit frmNew(QWidget *parent = nullptr);
    static frmNew *instance();
};
