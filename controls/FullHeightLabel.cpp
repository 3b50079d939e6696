#include "controls/FullHeightLabel.h"

#include <QPaintEvent>

void FullHeightLabel::paintEvent(QPaintEvent *event)
{
    // A paint of the contents alone (a new text) is followed by one of the whole box, margins and all.
    if (contentsMargins() != QMargins() && event->rect() != rect())
        update();
    QLabel::paintEvent(event);
}
