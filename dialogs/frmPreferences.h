// Stand-in until the window is built: Preferences.
#pragma once
#include "dialogs/StandInDialog.h"

class frmPreferences : public StandInDialog {
    Q_OBJECT
public:
    explicit frmPreferences(QWidget *parent = nullptr);
};
