#include "controls/FullHeightLabel.h"

#include <QPaintEvent>

void FullHeightLabel::paintEvent(QPaintEvent *event)
{
    // The first paint after a new text covers the contents alone: one of the whole box follows.
    // Only once per text: where the parent shows part of the box, no paint ever covers all of it.
    if (contentsMargins() != QMargins() && event->rect() != rect() && text() != m_paintedText)
        update();
    m_paintedText = text();
    QLabel::paintEvent(event);
}
