// The category tree control: a tree of category nodes that says when the keyboard (arrow keys,
// Home, End, Page keys, type-ahead) has moved the selection to another node. A click is told by
// the tree's own click signal; a selection made by the program is told by neither.
// The mouse selects a node only by a click, a press and a release on that one node: sliding with
// a button held does not move the selection, and a press released anywhere else puts back the
// node that was selected before it, so the tree stays on the node whose items are listed.
#pragma once
#include <QPersistentModelIndex>
#include <QTreeWidget>

class CategoryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

signals:
    void nodeSelectedByKey(QTreeWidgetItem *node);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPersistentModelIndex m_currentBeforePress; // the selected node when the press came
    QPersistentModelIndex m_pressedNode;        // the node the press came on
};
