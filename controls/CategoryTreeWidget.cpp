#include "controls/CategoryTreeWidget.h"

#include <QPointer>

void CategoryTreeWidget::keyPressEvent(QKeyEvent *event)
{
    const QTreeWidgetItem *before = currentItem();
    const QPointer<CategoryTreeWidget> alive(this);
    QTreeWidget::keyPressEvent(event);
    if (!alive)
        return;
    if (QTreeWidgetItem *now = currentItem(); now && now != before)
        emit nodeSelectedByKey(now);
}
