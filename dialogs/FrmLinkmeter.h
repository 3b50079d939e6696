// Stand-in until the window is built: Check Internet Connection.
#pragma once
#include "dialogs/StandInDialog.h"

class FrmLinkmeter : public StandInDialog {
    Q_OBJECT
public:
    explicit FrmLinkmeter(QWidget *parent = nullptr);
    static FrmLinkmeter *instance();
};
