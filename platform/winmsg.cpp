/*
 * Turns Qt events into numbered window messages with packed parameters, and sends such messages
 * through Qt's event system. SendMessage wraps its arguments in a WindowMessageEvent and delivers
 * it at once; a window that passes its events to TranslateEvent gets the same three values back.
 * Leave tracking is kept as a dynamic property on the widget: TrackMouseLeave sets it and
 * TranslateEvent removes it when it reports the leave, so a window must ask again for the next
 * one.
 */
#include "platform/winmsg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

using namespace winmsg;

namespace {
// Set on a window between TrackMouseLeave and the Leave event that answers it.
constexpr char kLeaveTracked[] = "_kalvet_leave_tracked";

WPARAM mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM w = 0;
    if (buttons & Qt::LeftButton)
        w |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        w |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        w |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        w |= MK_CONTROL;
    return w;
}

// The three messages (down, up, double click) of a button, or 0 for a button without them.
UINT buttonMessage(Qt::MouseButton button, QEvent::Type type)
{
    // Relies on each button's down, up and double-click numbers being consecutive: a right release
    // is 0x0204 + 1 = 0x0205, WM_RBUTTONUP.
    int offset = 0;
    if (type == QEvent::MouseButtonRelease)
        offset = 1;
    else if (type == QEvent::MouseButtonDblClick)
        offset = 2;
    switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN + offset;
    case Qt::RightButton: return WM_RBUTTONDOWN + offset;
    case Qt::MiddleButton: return WM_MBUTTONDOWN + offset;
    default: return 0;
    }
}

// Returns 0 for a key without a code here, which TranslateEvent takes as no message.
WPARAM virtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return WPARAM(key); // the codes of letters and digits are their upper-case characters
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    default: return 0;
    }
}

LPARAM positionParam(QPointF position)
{
    // Rounds to whole pixels before packing. Each half keeps 16 bits, so x = -1 is stored as
    // 0xFFFF and LoWordOf reads it back as -1.
    const QPoint p = position.toPoint();
    return MakeLParam(p.x(), p.y());
}
} // namespace

WindowMessage TranslateEvent(QWidget *window, QEvent *event)
{
    // Starts with message 0; a case that finds no counterpart leaves it so.
    WindowMessage m;
    if (!event)
        return m;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        m = {WM_MOUSEMOVE, mouseKeyState(e->buttons(), e->modifiers()), positionParam(e->position())};
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *e = static_cast<QMouseEvent *>(event);
        // Other buttons, such as the side buttons, give 0 and so no message. On a release Qt's
        // buttons() no longer holds the released button, so its bit is clear in wParam.
        const UINT msg = buttonMessage(e->button(), event->type());
        if (msg)
            m = {msg, mouseKeyState(e->buttons(), e->modifiers()), positionParam(e->position())};
        break;
    }
    case QEvent::Wheel: {
        const auto *e = static_cast<QWheelEvent *>(event);
        const WPARAM keys = mouseKeyState(e->buttons(), e->modifiers());
        // The key bits go in the low half and the turn in the high half: Control with a delta of
        // 120 gives 0x00780008. The position is global here, while the other mouse messages use
        // the widget's own coordinates.
        m = {WM_MOUSEWHEEL, WPARAM(MakeLParam(int(keys), e->angleDelta().y())), positionParam(e->globalPosition())};
        break;
    }
    case QEvent::Leave:
        if (window && window->property(kLeaveTracked).toBool()) {
            // Setting an invalid QVariant removes the dynamic property, so a second Leave without
            // a new request is no message.
            window->setProperty(kLeaveTracked, QVariant());
            m = {WM_MOUSELEAVE, 0, 0};
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *e = static_cast<QKeyEvent *>(event);
        const WPARAM vk = virtualKey(e->key());
        if (vk)
            m = {event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, 0};
        break;
    }
    case QEvent::Paint: m = {WM_PAINT, 0, 0}; break;
    case QEvent::Resize: {
        const QSize s = static_cast<QResizeEvent *>(event)->size();
        m = {WM_SIZE, 0, MakeLParam(s.width(), s.height())};
        break;
    }
    case QEvent::FocusIn: m = {WM_SETFOCUS, 0, 0}; break;
    case QEvent::FocusOut: m = {WM_KILLFOCUS, 0, 0}; break;
    case QEvent::Show: m = {WM_SHOWWINDOW, 1, 0}; break;
    case QEvent::Hide: m = {WM_SHOWWINDOW, 0, 0}; break;
    default:
        // The type is registered at run time, so it cannot be a case label and is compared here.
        if (event->type() == WindowMessageEvent::eventType()) {
            const auto *e = static_cast<WindowMessageEvent *>(event);
            m = {e->message(), e->wParam(), e->lParam()};
        }
        break;
    }
    return m;
}

bool TrackMouseLeave(QWidget *window)
{
    if (!window)
        return false;
    // Asking again before the pointer leaves changes nothing: one property still gives one
    // message.
    window->setProperty(kLeaveTracked, true);
    return true;
}

bool IsPlatformRoutineAvailable(const char *routine, const char *library)
{
    struct Routine {
        const char *library;
        const char *name;
    };
    // Optional routines of the old system libraries that this layer stands in for.
    static const Routine kOffered[] = {
        {"user32", "TrackMouseEvent"},
        {"comctl32", "_TrackMouseEvent"},
    };
    if (!routine || !library)
        return false;
    const QString lib = QString::fromLatin1(library);
    for (const Routine &r : kOffered) {
        // The routine name must match exactly, case included: "USER32" finds its entry,
        // "trackmouseevent" does not.
        if (lib.compare(QLatin1String(r.library), Qt::CaseInsensitive) == 0 && qstrcmp(routine, r.name) == 0)
            return true;
    }
    return false;
}

WindowMessageEvent::WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type WindowMessageEvent::eventType()
{
    // registerEventType hands out a new number on every call, so the first is kept for all events
    // of this class.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget *w = WidgetOfHandle(window);
    if (!w)
        return 0;
    WindowMessageEvent event(message, wParam, lParam);
    // sendEvent runs the handler before it returns, so the event can live on the stack and its
    // result is ready on the next line. The result stays 0 if no handler sets one.
    QCoreApplication::sendEvent(w, &event);
    return event.result();
}
