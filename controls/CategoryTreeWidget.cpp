#include "controls/CategoryTreeWidget.h"

#include <QMouseEvent>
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

void CategoryTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed while the first is down belongs to the same press.
    if ((event->buttons() & ~event->button()) == Qt::NoButton) {
        m_currentBeforePress = currentIndex();
        m_pressedNode = indexAt(event->position().toPoint());
    }
    QTreeWidget::mousePressEvent(event);
}

void CategoryTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The view would drag its selection along with the pointer (a drag of a category is started
    // before the view sees the move, and runs in its own loop).
    if (event->buttons() != Qt::NoButton && state() != DraggingState)
        return;
    QTreeWidget::mouseMoveEvent(event);
}

void CategoryTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointer<CategoryTreeWidget> alive(this);
    const QPersistentModelIndex releasedOn = indexAt(event->position().toPoint());
    QTreeWidget::mouseReleaseEvent(event);
    if (!alive || event->buttons() != Qt::NoButton)
        return;
    const bool clicked = m_pressedNode.isValid() && releasedOn == m_pressedNode;
    const QPersistentModelIndex before = m_currentBeforePress;
    m_currentBeforePress = QPersistentModelIndex();
    m_pressedNode = QPersistentModelIndex();
    if (!clicked && before.isValid() && currentIndex() != before)
        setCurrentIndex(before);
}
