// The scroll bar of a spin field: a text box paired with a vertical scroll bar whose upper end
// holds the upper bound, so the up arrow raises the number. The range is kept the usual way
// round (minimum is the lower bound) for ValidateSpinControl; only its direction on screen and
// under the mouse is turned over.
#pragma once
#include <QScrollBar>

class SpinScrollBar : public QScrollBar {
public:
    SpinScrollBar(int lower, int upper, int value, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void turnMouseAction(int action);
    bool m_mouseDown = false;
};
