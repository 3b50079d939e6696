#include "dialogs/frmSlideShow.h"

frmSlideShow::frmSlideShow(QWidget *parent) : StandInDialog(QStringLiteral("frmSlideShow"), QStringLiteral("Slide Show"), false, parent) {}

