#include "mainwindow/frmMain.h"

#include "core/Globals.h"

static frmMain *s_instance = nullptr;

// Stand-in: an empty window with the product name as caption.
frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    s_instance = this;
    setWindowTitle(kProductName);
    resize(800, 600);
}

frmMain::~frmMain()
{
    if (s_instance == this)
        s_instance = nullptr;
}

frmMain *frmMain::instance() { return s_instance; }
