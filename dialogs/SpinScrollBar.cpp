#include "dialogs/SpinScrollBar.h"

#include <QMouseEvent>

SpinScrollBar::SpinScrollBar(int lower, int upper, int value, QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setRange(lower, upper);
    setValue(value);
    setSingleStep(1);
    setPageStep(10);
    // The upper bound at the top; the Up key and the wheel turned up then raise the value.
    setInvertedAppearance(true);
    setInvertedControls(false);
    // Like any other control of the window it takes the focus, so the box it serves is validated
    // before an arrow click changes the number.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, &SpinScrollBar::turnMouseAction);
}

void SpinScrollBar::mousePressEvent(QMouseEvent *event)
{
    m_mouseDown = true;
    QScrollBar::mousePressEvent(event);
}

void SpinScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollBar::mouseReleaseEvent(event);
    m_mouseDown = false;
}

// The arrows and the page areas keep their places on screen while the values run the other way:
// the top arrow and a click above the thumb move towards the top, that is upwards in value.
void SpinScrollBar::turnMouseAction(int action)
{
    if (!m_mouseDown)
        return;
    switch (action) {
    case SliderSingleStepAdd: setSliderPosition(value() - singleStep()); break;
    case SliderSingleStepSub: setSliderPosition(value() + singleStep()); break;
    case SliderPageStepAdd: setSliderPosition(value() - pageStep()); break;
    case SliderPageStepSub: setSliderPosition(value() + pageStep()); break;
    default: break;
    }
}
