// Stand-in until the window is built: Slide Show.
#pragma once
#include "dialogs/StandInDialog.h"

class frmSlideShow : public StandInDialog {
    Q_OBJECT
public:
    explicit frmSlideShow(QWidget *parent = nullptr);
};
