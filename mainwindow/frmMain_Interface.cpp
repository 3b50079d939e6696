// What the dialogs and core modules may ask of the main window.
#include "mainwindow/frmMain.h"

#include "controls/CategoryTree.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/statusbar.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QTreeView>
#include <QLabel>
#include <QTreeWidget>

#include <memory>

namespace {
// The list's multi-selection switch: both views share one selection.
void setMultiSelect(ListView *list, bool on)
{
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    list->iconView()->setSelectionMode(mode);
    list->reportView()->setSelectionMode(mode);
}
} // namespace

QWidget *frmMain::mainWidget() { return this; }

bool frmMain::isUnloaded() const { return IsUnloaded(); }

void frmMain::requestUnload() { RequestUnload(); }

void frmMain::clearStatusText()
{
    // The bar or its panel may be absent; then there is nothing to clear.
    if (stbMain && stbMain->Panels(1))
        stbMain->Panels(1)->clear();
}

bool frmMain::categoryExists(const QString &key) const
{
    return tvwMain && CategoryTree::FindNode(tvwMain, key) != nullptr;
}

QString frmMain::categoryCaption(const QString &key) const
{
    // An unknown key and a missing tree both give an empty string; categoryExists tells them apart
    // from a blank caption.
    const QTreeWidgetItem *node = tvwMain ? CategoryTree::FindNode(tvwMain, key) : nullptr;
    return node ? node->text(0) : QString();
}

QString frmMain::selectedCategoryKey() const
{
    if (!tvwMain || !tvwMain->currentItem())
        return QString();
    return CategoryTree::NodeKey(tvwMain->currentItem());
}

QStringList frmMain::selectedItemIDs() const
{
    QStringList ids;
    for (const int r : lstItemViewer->SelectedRows())
        ids << lstItemViewer->Key(r);
    return ids;
}

// The empty key makes the load take the tree's current category. While another load runs, the
// request is only stored and that load cancelled, so this can return before the list is refilled.
void frmMain::reloadItems(const QString &selectID) { LoadCategoryItems(QString(), selectID); }

// The guard below does not own the list: its deleter only switches multi-selection back on, after
// the details and menus have been updated.
void frmMain::showItem(const QString &categoryKey, const QString &itemID)
{
    // One item ends up selected: the list takes a single selection for the jump.
    setMultiSelect(lstItemViewer, false);
    // Back on even when a step below fails.
    const std::unique_ptr<ListView, void (*)(ListView *)> restore(lstItemViewer,
                                                                  [](ListView *list) { setMultiSelect(list, true); });
    QTreeWidgetItem *node = CategoryTree::FindNode(tvwMain, categoryKey);
    if (node != tvwMain->currentItem()) {
        tvwMain->setCurrentItem(node);
        tvwMain->scrollToItem(node);
        // The load selects the item itself when it reads the row with this ID, ignoring case.
        LoadCategoryItems(categoryKey, itemID);
    } else {
        // The category is already current, so its rows are searched instead of loaded again. A
        // negative row means the item is not listed, and the selection stays as it was.
        const int row = lstItemViewer->FindKey(itemID);
        if (row >= 0) {
            lstItemViewer->SetSelectedItem(row);
            lstItemViewer->EnsureVisible(row);
        }
    }
    // Selecting a row that was already selected emits no selection change, so the details are
    // refreshed explicitly.
    LoadItemDetails();
    UpdateMenusAndTools();
}

int frmMain::tell(const QString &prompt, int style, const QString &title) { return MsgBox(prompt, style, title); }
