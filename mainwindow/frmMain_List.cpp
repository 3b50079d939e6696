// The item list and its views.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "platform/listview.h"

#include <QAction>

// Stand-in until the list is filled from the catalogue.
void frmMain::LoadCategoryItems(const QString &, const QString &) {}

// Stand-in: switches the view and its check mark.
void frmMain::ChangeView(int view)
{
    lstItemViewer->SetView(view);
    g.settings.ListViewType = view;
    mnuViewThumb->setChecked(view == 0);
    mnuViewIcons->setChecked(view == 1);
    mnuViewList->setChecked(view == 2);
    mnuViewDetails->setChecked(view == 3);
}
