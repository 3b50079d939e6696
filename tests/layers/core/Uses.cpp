// Every spelling of an include that reaches a folder core/ may not use, beside allowed ones.
#include "core/Uses.h"
#include "controls/Fine.h"
#include <QString>
#include <mainwindow/frmMain.h>
#include "../mainwindow/frmMain.h"
#  include "./../mainwindow/frmMain.h"
#include "platform/../mainwindow/frmMain.h"
#include "support/mainparts.h"
#include KALVET_HEADER
