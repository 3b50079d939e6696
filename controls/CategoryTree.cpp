/*
 * Ties the live tree items to their stored form: key and tag sit in data roles of column 0, from
 * which lookup, key listing and export read them back. Export copies the items recursively into
 * plain Node values, whose sibling order is the tree's current one, so sorting before export
 * changes what is exported.
 */
#include "controls/CategoryTree.h"

#include <QCollator>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

CategoryNode::CategoryNode(const QString &key, const QString &text) : QTreeWidgetItem(UserType)
{
    setData(0, KeyRole, key);
    setText(0, text);
    // QTreeWidgetItem is not editable by default; without this flag the view opens no editor on
    // the node.
    setFlags(flags() | Qt::ItemIsEditable);
}

bool CategoryNode::operator<(const QTreeWidgetItem &other) const
{
    // Built once per thread and reused, as a sort compares many pairs; a later change of the
    // default locale is not picked up.
    static thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(text(0), other.text(0)) < 0;
}

namespace CategoryTree {

QString NodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, CategoryNode::KeyRole).toString() : QString();
}
QString NodeTag(const QTreeWidgetItem *node)
{
    return node ? node->data(0, CategoryNode::TagRole).toString() : QString();
}
void SetNodeTag(QTreeWidgetItem *node, const QString &tag) { node->setData(0, CategoryNode::TagRole, tag); }

QTreeWidgetItem *FindNode(const QTreeWidget *tree, const QString &key)
{
    // An item without a key reads as empty, so an empty search key would match it.
    if (!tree || key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        if (CategoryTreeDocument::SameKey(NodeKey(*it), key))
            // cppcheck-suppress identicalInnerCondition ; the loop condition tests the iterator, the return hands out its node
            return *it;
    }
    return nullptr;
}

void AppendAllChildren(const QTreeWidgetItem *node, QString &keys)
{
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        if (child->childCount() > 0)
            AppendAllChildren(child, keys);
        // With B (child C) and D under node, keys gains "C,B,D,"; node's own key is left out.
        keys += NodeKey(child) + QLatin1Char(',');
    }
}

static CategoryTreeDocument::Node toNode(const QTreeWidgetItem *item)
{
    // The parent's key is not stored here; the writer takes it from the nesting.
    CategoryTreeDocument::Node n{item->text(0), NodeKey(item), NodeTag(item), {}};
    for (int i = 0; i < item->childCount(); ++i)
        n.children.append(toNode(item->child(i)));
    return n;
}

QList<CategoryTreeDocument::Node> ToDocument(const QTreeWidget *tree)
{
    QList<CategoryTreeDocument::Node> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.append(toNode(tree->topLevelItem(i)));
    return out;
}

void SortAll(QTreeWidget *tree)
{
    // The model sorts every level through CategoryNode's comparison and keeps the view's
    // expansion and selection with its persistent indexes.
    tree->sortItems(0, Qt::AscendingOrder);
}

} // namespace CategoryTree
