// The nodes of the category tree (tvwMain): each carries its category key and item query, and
// knows its folder picture. Keys are looked up without regard to letter case.
#pragma once
#include "controls/CategoryTreeDocument.h"

#include <QTreeWidgetItem>

class QTreeWidget;

class CategoryNode : public QTreeWidgetItem {
public:
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int TagRole = Qt::UserRole + 2;
    static constexpr int PictureRole = Qt::UserRole + 3; // key in imlTree

    CategoryNode(const QString &key, const QString &text);

    // The tree control's alphabetical order: letter case does not matter.
    bool operator<(const QTreeWidgetItem &other) const override;
};

namespace CategoryTree {

QString NodeKey(const QTreeWidgetItem *node);
QString NodeTag(const QTreeWidgetItem *node);
void SetNodeTag(QTreeWidgetItem *node, const QString &tag);

// The node with a key (letter case ignored), or null.
QTreeWidgetItem *FindNode(const QTreeWidget *tree, const QString &key);

// Appends the key of every descendant, each followed by ",": depth first, each descendant
// before its parent.
void AppendAllChildren(const QTreeWidgetItem *node, QString &keys);

// The document form of the whole tree.
QList<CategoryTreeDocument::Node> ToDocument(const QTreeWidget *tree);

// Sorts every level by the node texts without regard to case; expansion and selection stay.
void SortAll(QTreeWidget *tree);

} // namespace CategoryTree
