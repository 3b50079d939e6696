// Stand-ins for the main window's operations that later modules fill: update check and start
// notices, command state and item commands, splitters.
#include "mainwindow/frmMain.h"

#include "mainwindow/clsSplitter.h"

#include "platform/listview.h"

#include <QFrame>
#include <QTreeWidget>

// Update check and start notices.
void frmMain::LoadSetups() {}
void frmMain::CheckForUpdateVersion() {}
void frmMain::AlertWindow() {}
void frmMain::ShowStartInfo() {}
void frmMain::mnuPatchwell_Click() {}

// Tree context menu.
void frmMain::PopupTreeMenu() {}

// Splitters: the two bars stand at half of their containers, the lower pane kept between 1000 and
// 2500 twips high and the tree at least 1500 twips wide.
void frmMain::SetupSplitterView()
{
    oVerticalSplit = new clsSplitter(this);
    oHorizontalSplit = new clsSplitter(this);
    picSplitMain_Resize();
    picSplitVertical_Resize();
}

void frmMain::picSplitMain_Resize()
{
    if (!oHorizontalSplit)
        return;
    const int h = picSplitMain->height();
    const int w = picSplitMain->width();
    int pos = int(h * 0.5);
    const int bar = 3, min2 = 67, max2 = 167, min1 = 8;
    if (h - pos - bar > max2)
        pos = h - max2 - bar;
    if (h - pos - bar < min2)
        pos = h - min2 - bar;
    if (pos < min1)
        pos = min1;
    picSplitVertical->setGeometry(10, 10, w - 20, pos - 20);
    fraFooter->setGeometry(10, pos + bar + 10, w - 20, h - pos - bar - 20);
    shpDescription->resize(fraFooter->width(), shpDescription->height());
}

void frmMain::picSplitVertical_Resize()
{
    if (!oVerticalSplit)
        return;
    const int h = picSplitVertical->height();
    const int w = picSplitVertical->width();
    int pos = int(w * 0.5);
    const int bar = 3;
    if (pos < 100)
        pos = 100;
    tvwMain->setGeometry(10, 10, pos - 20, h - 20);
    lstItemViewer->setGeometry(pos + bar + 10, 10, w - pos - bar - 20, h - 20);
}
