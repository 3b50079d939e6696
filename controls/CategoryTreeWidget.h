// The category tree control: a tree of category nodes that says when the keyboard (arrow keys,
// Home, End, Page keys, type-ahead) has moved the selection to another node. A click is told by
// the tree's own click signal; a selection made by the program is told by neither.
#pragma once
#include <QTreeWidget>

class CategoryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

signals:
    void nodeSelectedByKey(QTreeWidgetItem *node);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
