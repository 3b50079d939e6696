// The handlers and operations of the window's panes under the window's own names: each forwards
// to the pane that holds the behaviour and its state.
#include "mainwindow/frmMain.h"

#include "mainwindow/CategoryTreePane.h"
#include "mainwindow/DetailsPanel.h"
#include "mainwindow/ItemListPane.h"
#include "mainwindow/MainReport.h"
#include "mainwindow/MainSplitters.h"
#include "mainwindow/MainTray.h"
#include "mainwindow/UpdateCheck.h"
#include "platform/listview.h"

#include <QFrame>
#include <QTreeWidget>

// ---- Splitters ----

void frmMain::SetupSplitterView()
{
    m_splitters->SetupSplitterView(
        tvwMain, lstItemViewer, m_details->footer(), [this] { m_details->LayOutDetailsPanel(); },
        [this] { m_list->FitFirstColumn(); });
}
void frmMain::picSplitMain_Resize() { m_splitters->picSplitMain_Resize(); }
void frmMain::picSplitVertical_Resize() { m_splitters->picSplitVertical_Resize(); }
void frmMain::picSplitVertical_MouseDown(short b, short s, float x, float y)
{
    m_splitters->picSplitVertical_MouseDown(b, s, x, y);
}
void frmMain::picSplitVertical_MouseMove(short b, short s, float x, float y)
{
    m_splitters->picSplitVertical_MouseMove(b, s, x, y);
}
void frmMain::picSplitVertical_MouseUp(short b, short s, float x, float y)
{
    m_splitters->picSplitVertical_MouseUp(b, s, x, y);
}
void frmMain::picSplitMain_MouseDown(short b, short s, float x, float y)
{
    m_splitters->picSplitMain_MouseDown(b, s, x, y);
}
void frmMain::picSplitMain_MouseMove(short b, short s, float x, float y)
{
    m_splitters->picSplitMain_MouseMove(b, s, x, y);
}
void frmMain::picSplitMain_MouseUp(short b, short s, float x, float y)
{
    m_splitters->picSplitMain_MouseUp(b, s, x, y);
}

// ---- Category tree ----

void frmMain::tvwMain_BeforeLabelEdit(bool &cancel) { m_tree->tvwMain_BeforeLabelEdit(cancel); }
void frmMain::tvwMain_AfterLabelEdit(bool &cancel, const QString &newText)
{
    m_tree->tvwMain_AfterLabelEdit(cancel, newText);
}
void frmMain::tvwMain_Collapse(QTreeWidgetItem *node) { m_tree->tvwMain_Collapse(node); }
void frmMain::tvwMain_Expand(QTreeWidgetItem *node) { m_tree->tvwMain_Expand(node); }
void frmMain::tvwMain_MouseDown(int button) { m_tree->tvwMain_MouseDown(button); }
void frmMain::tvwMain_MouseUp() { m_tree->tvwMain_MouseUp(); }
void frmMain::tvwMain_NodeClick(QTreeWidgetItem *node) { m_tree->tvwMain_NodeClick(node); }
void frmMain::LoadCategories(bool bReload, const QString &sSelectKey, bool bLoadItems)
{
    m_tree->LoadCategories(bReload, sSelectKey, bLoadItems);
}
void frmMain::SaveCategories() { m_tree->SaveCategories(); }
void frmMain::EstablishNewConnection(const QString &sPath) { m_tree->EstablishNewConnection(sPath); }
bool frmMain::AddCategory(QString &sParentKey, bool bAsChild, QString &sNewKey)
{
    return m_tree->AddCategory(sParentKey, bAsChild, sNewKey);
}
void frmMain::AddSingleCategory(bool bAsChild) { m_tree->AddSingleCategory(bAsChild); }
void frmMain::RenameItem() { m_tree->RenameItem(); }
// The delete lets the window paint between its batches: a close meanwhile waits for it to end.
void frmMain::DeleteCategory()
{
    const EventPumpScope pumping(this);
    m_tree->DeleteCategory();
}
void frmMain::GetAllChildren(QTreeWidgetItem *node, QString &sKeys) { m_tree->GetAllChildren(node, sKeys); }
void frmMain::SortTree() { m_tree->SortTree(); }
void frmMain::PopupTreeMenu() { m_tree->PopupTreeMenu(); }
void frmMain::tvwMain_OLEStartDrag(QMimeData *data, int &allowedEffects)
{
    m_tree->tvwMain_OLEStartDrag(data, allowedEffects);
}
void frmMain::tvwMain_OLEDragOver(const QMimeData *data, int &effect, int button, int shift, float x, float y,
                                  int state)
{
    m_tree->tvwMain_OLEDragOver(data, effect, button, shift, x, y, state);
}
void frmMain::tvwMain_OLEDragDrop(const QMimeData *data, int &effect, int button, int shift, float x, float y)
{
    m_tree->tvwMain_OLEDragDrop(data, effect, button, shift, x, y);
}
void frmMain::tmrScroll_Timer() { m_tree->tmrScroll_Timer(); }
QTreeWidgetItem *frmMain::DropHighlight() const { return m_tree->DropHighlight(); }
const TreeDragState &frmMain::treeDrag() const { return m_tree->dragState(); }

// ---- Update check and start notices ----

void frmMain::SetUpdateCheckSchedule(int firstMs, int periodMs)
{
    UpdateCheck::SetUpdateCheckSchedule(firstMs, periodMs);
}
void frmMain::SetUpdateCheckLimits(qint64 maxBytes, int deadlineMs)
{
    UpdateCheck::SetUpdateCheckLimits(maxBytes, deadlineMs);
}
void frmMain::LoadSetups() { m_updateCheck->LoadSetups(); }
void frmMain::CheckForUpdateTimer_Timer() { m_updateCheck->CheckForUpdateTimer_Timer(); }
void frmMain::CheckForUpdateVersion() { m_updateCheck->CheckForUpdateVersion(); }
void frmMain::AlertWindow() { m_updateCheck->AlertWindow(); }
void frmMain::ShowStartInfo() { m_updateCheck->ShowStartInfo(); }
void frmMain::mnuPatchwell_Click() { m_updateCheck->mnuPatchwell_Click(); }
QString frmMain::newVersion() const { return m_updateCheck->newVersion(); }
QString frmMain::currentVersion() const { return m_updateCheck->currentVersion(); }
quint32 frmMain::alertColor() const { return m_updateCheck->alertColor(); }

// ---- Notification-area icon ----

bool frmMain::CreateTray() { return m_tray->CreateTray(); }
void frmMain::UnloadTray() { m_tray->UnloadTray(); }
void frmMain::ShowTrayMenu() { m_tray->ShowTrayMenu(); }
frmSystemTray *frmMain::trayWindow() const { return m_tray->trayWindow(); }

// ---- Report ----

void frmMain::RunReports(bool bAskScope)
{
    // The report lets the window paint while it works: a close meanwhile waits for it to end.
    const EventPumpScope pumping(this);
    m_report->RunReports(bAskScope);
}
QString frmMain::CalculateNetGain(Currency purchasePrice, Currency sellPrice)
{
    return m_report->CalculateNetGain(purchasePrice, sellPrice);
}
void frmMain::DeleteReportImages() { m_report->DeleteReportImages(); }
const Dictionary<QString> *frmMain::reportImages() const { return m_report->reportImages(); }

// ---- Details panel ----

void frmMain::LoadItemDetails() { m_details->LoadItemDetails(); }
void frmMain::SetRating(short stars) { m_details->SetRating(stars); }
void frmMain::LoadDetailCollections() { m_details->LoadDetailCollections(); }
void frmMain::lblTitle_Click() { m_details->lblTitle_Click(); }

// ---- Item list ----

void frmMain::LoadCategoryItems(const QString &sCategoryKey, const QString &sSelectID)
{
    m_list->LoadCategoryItems(sCategoryKey, sSelectID);
}
void frmMain::ChangeView(int view) { m_list->ChangeView(view); }
void frmMain::lstItemViewer_Clear() { m_list->lstItemViewer_Clear(); }
void frmMain::lstItemViewer_StartRename() { m_list->lstItemViewer_StartRename(); }
void frmMain::SetItemCountText(const QString &text) { m_list->SetItemCountText(text); }
void frmMain::lstItemViewer_BeforeLabelEdit(bool &cancel) { m_list->lstItemViewer_BeforeLabelEdit(cancel); }
void frmMain::lstItemViewer_AfterLabelEdit(bool &cancel, const QString &newText)
{
    m_list->lstItemViewer_AfterLabelEdit(cancel, newText);
}
void frmMain::lstItemViewer_ColumnClick(int column) { m_list->lstItemViewer_ColumnClick(column); }
void frmMain::lstItemViewer_ItemClick() { m_list->lstItemViewer_ItemClick(); }
void frmMain::lstItemViewer_DblClick() { m_list->lstItemViewer_DblClick(); }
void frmMain::lstItemViewer_MouseMove(QAbstractItemView *view, const QPoint &point)
{
    m_list->lstItemViewer_MouseMove(view, point);
}
void frmMain::lstItemViewer_MouseUp(QAbstractItemView *view, const QPoint &point)
{
    m_list->lstItemViewer_MouseUp(view, point);
}
void frmMain::lstItemViewer_OLEStartDrag() { m_list->lstItemViewer_OLEStartDrag(sDragCategoryKey); }
void frmMain::tmrSort_Timer() { m_list->tmrSort_Timer(); }
QString frmMain::ListToolTipTextAt(QAbstractItemView *view, const QPoint &point) const
{
    return m_list->ListToolTipTextAt(view, point);
}
bool frmMain::hasToolTips() const { return m_list->hasToolTips(); }
