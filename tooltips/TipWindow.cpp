#include "tooltips/TipWindow.h"

#include "tooltips/ToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QChildEvent>
#include <QEvent>
#include <QScreen>
#include <QStyleHints>

namespace {
// A system tooltip shows after the pointer rests for the double-click time and goes after ten
// times that.
int initialDelay() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }
int autoPopDelay() { return 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval(); }
} // namespace

TipWindow::TipWindow(HWND control)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput), m_control(control)
{
    setObjectName(QStringLiteral("tooltips_class32"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_initial.setSingleShot(true);
    m_autoPop.setSingleShot(true);
    connect(&m_initial, &QTimer::timeout, this, &TipWindow::popUp);
    connect(&m_autoPop, &QTimer::timeout, this, [this] { hideTip(true); });
    if (QWidget *w = WidgetOfHandle(control)) {
        watch(w);
        connect(w, &QObject::destroyed, this, [this] { hideTip(true); });
        // A window made while the pointer already rests on its control (a changed text) waits
        // its delay as if the pointer had just come in.
        if (pointerOverControl())
            m_initial.start(initialDelay());
    }
}

void TipWindow::watch(QWidget *widget)
{
    // The control and every widget inside it: in a list the inner view's viewport, not the
    // control, gets the press, the wheel and the pointer, and the view gets the keys.
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    for (QWidget *child : widget->findChildren<QWidget *>())
        if (!child->isWindow()) {
            child->installEventFilter(this); // once, however often it is asked
            child->setMouseTracking(true);
        }
}

bool TipWindow::pointerOverControl() const
{
    QWidget *w = WidgetOfHandle(m_control);
    return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
}

bool TipWindow::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *control = WidgetOfHandle(m_control);
    if (!control)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (!m_suppressed && !isVisible() && !m_initial.isActive())
            m_initial.start(initialDelay());
        break;
    case QEvent::Leave:
        if (watched == control || !pointerOverControl()) {
            hideTip(false);
            m_suppressed = false;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel: hideTip(true); break;
    case QEvent::Hide:
        if (watched == control)
            hideTip(false);
        break;
    case QEvent::ChildAdded:
        // A view made later inside the control is watched as well.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
            child && !child->isWindow())
            watch(child);
        break;
    default: break;
    }
    return false;
}

bool TipWindow::popUp()
{
    m_initial.stop();
    // Only a registered window shows, and never without a text.
    const ComPtr<ToolTip> tip = TipOfWindow(HandleOfWidget(this));
    QWidget *control = WidgetOfHandle(m_control);
    if (!tip || !control || !control->isVisible() || tip->text().isEmpty())
        return false;
    const QPoint pointer = QCursor::pos();
    m_plan = PlanBalloon(tip->text(), tip->style(), pointer);
    // The whole balloon stays on the screen under the pointer, clear of its panels and docks.
    if (const QScreen *screen =
            QGuiApplication::screenAt(pointer) ? QGuiApplication::screenAt(pointer) : control->screen())
        m_plan.window = KeepBalloonOnScreen(m_plan.window, pointer, screen->availableGeometry());
    setGeometry(m_plan.window.left(), m_plan.window.top(), qMax(1, m_plan.window.width()),
                qMax(1, m_plan.window.height()));
    show();
    update();
    // The sound belongs to the showing, not to each repaint.
    PlayWave(m_plan.wavFile);
    m_autoPop.start(autoPopDelay());
    return true;
}

void TipWindow::hideTip(bool untilLeave)
{
    m_initial.stop();
    m_autoPop.stop();
    if (untilLeave)
        m_suppressed = true;
    hide();
}

void TipWindow::paintEvent(QPaintEvent *)
{
    if (TipOfWindow(HandleOfWidget(this)))
        PaintBalloon(m_plan, this);
}
