// Stand-in until the window is built: Find.
#pragma once
#include "dialogs/StandInDialog.h"

class frmFind : public StandInDialog {
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);
};
