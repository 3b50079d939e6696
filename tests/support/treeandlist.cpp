/*
 * Reads and drives the main window's category tree and item list, giving tests plain strings to
 * compare. List rows are identified by the KeyRole data in column 0 and taken in the order the
 * list's model holds them. selectIds finds its rows through rowOf, while showCategory and
 * addCategory look up nodes with CategoryTree::FindNode. An item has to be listed before it can be
 * selected.
 */
#include "support/treeandlist.h"

#include "controls/CategoryTree.h"
#include "mainwindow/frmMain.h"
#include "platform/listview.h"
#include "support/mainparts.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeWidget>

QStringList treeShape(QTreeWidget *tree)
{
    QStringList out;
    // A std::function because the lambda calls itself; a node is written before its children.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        out << CategoryTree::NodeKey(n) + QLatin1Char('<') + CategoryTree::NodeKey(n->parent()) + QLatin1Char(':')
                   + n->text(0);
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

QStringList listedIds(frmMain &w)
{
    QStringList ids;
    QAbstractItemModel *m = lstItemViewer(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->index(r, 0).data(ListView::KeyRole).toString();
    return ids;
}

QStringList selectedIds(frmMain &w)
{
    QStringList ids;
    QAbstractItemModel *m = lstItemViewer(w)->model();
    // Walking the rows instead of the selection gives list order, whatever order they were
    // selected in.
    for (int r = 0; r < m->rowCount(); ++r)
        if (lstItemViewer(w)->selectionModel()->isRowSelected(r, QModelIndex()))
            ids << m->index(r, 0).data(ListView::KeyRole).toString();
    return ids;
}

int rowOf(frmMain &w, const QString &id)
{
    QAbstractItemModel *m = lstItemViewer(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(ListView::KeyRole).toString() == id)
            return r;
    return -1;
}

void selectIds(frmMain &w, const QStringList &ids)
{
    QItemSelectionModel *sel = lstItemViewer(w)->selectionModel();
    sel->clear();
    for (const QString &id : ids) {
        const int r = rowOf(w, id);
        // QVERIFY2 returns from this function only, so the calling test runs on after a failure.
        QVERIFY2(r >= 0, qPrintable(id));
        // Select without Clear adds to the rows already chosen: for a then b, both end up selected
        // and b is current.
        sel->setCurrentIndex(lstItemViewer(w)->model()->index(r, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// An ID that is not listed leaves the selection as it was.
void selectItem(frmMain &w, const QString &id)
{
    QAbstractItemModel *m = lstItemViewer(w)->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, 0).data(ListView::KeyRole).toString() == id)
            lstItemViewer(w)->selectionModel()->setCurrentIndex(m->index(r, 0), QItemSelectionModel::ClearAndSelect
                                                                                    | QItemSelectionModel::Rows);
    }
}

void showCategory(frmMain &w, const QString &key)
{
    tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), key));
    w.LoadCategoryItems(key, QString());
}

QString addCategory(frmMain &w, const QString &parent, const QString &name)
{
    QString parentKey = parent, key;
    if (!w.AddCategory(parentKey, true, key))
        return QString();
    CategoryTree::FindNode(tvwMain(w), key)->setText(0, name);
    return key;
}

QString addCategory(frmMain &w, const QString &name) { return addCategory(w, QStringLiteral("ROOT"), name); }
