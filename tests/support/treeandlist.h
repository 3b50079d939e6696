// The main window's category tree and item list as the tests drive them: items by their IDs,
// categories by their keys.
#pragma once
#include <QString>
#include <QStringList>

class frmMain;
class QTreeWidget;

// Every node of the tree as "key<parent key:caption", in tree order.
QStringList treeShape(QTreeWidget *tree);

// The IDs the item list shows, in its order.
QStringList listedIds(frmMain &w);
// The IDs of the selected rows, in the list's order.
QStringList selectedIds(frmMain &w);
// The item's row in the list, or -1.
int rowOf(frmMain &w, const QString &id);
// Selects exactly those items, each made current in turn (an ID not listed fails the test).
void selectIds(frmMain &w, const QStringList &ids);
// Selects only that item and makes it current.
void selectItem(frmMain &w, const QString &id);
// Selects the node and lists its items.
void showCategory(frmMain &w, const QString &key);
// Adds a category under parent's key (under "All Items" when not given) and gives it that
// caption; its key, or a null QString when it was not added.
QString addCategory(frmMain &w, const QString &parent, const QString &name);
QString addCategory(frmMain &w, const QString &name);
