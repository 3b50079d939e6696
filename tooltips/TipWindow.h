// The top-level tooltip window of one attached tooltip. It watches its control the way a
// system tooltip does (shows after the pointer rests on the control, hides on leave, press,
// key or wheel, and after a while), and paints the balloon the library planned for it.
#pragma once
#include "platform/handles.h"
#include "tooltips/modToolTip.h"

#include <QTimer>
#include <QWidget>

class TipWindow : public QWidget {
    Q_OBJECT
public:
    explicit TipWindow(HWND control);

    HWND controlHwnd() const { return m_control; }
    const BalloonPlan &plan() const { return m_plan; }

public slots:
    // Shows the balloon at the pointer now, when its tooltip has a text; false otherwise.
    bool popUp();
    void hideTip(bool untilLeave);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watch(QWidget *widget);
    bool pointerOverControl() const;

    HWND m_control;
    QTimer m_initial;
    QTimer m_autoPop;
    bool m_suppressed = false;
    BalloonPlan m_plan;
};
