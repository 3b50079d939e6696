// Stand-in until the window is built: To Get You Started in 3 Easy Steps.
#pragma once
#include "dialogs/StandInDialog.h"

class frmToGetYou : public StandInDialog {
    Q_OBJECT
public:
    explicit frmToGetYou(QWidget *parent = nullptr);
    static frmToGetYou *instance();
};
