// Window messages by the numbers the program's window procedures dispatch on, and the one table
// that turns Qt's events into them. A widget event with no counterpart here is no message.
//
// Mouse-leave tracking works as it did for those procedures: a window asks for it once
// (TrackMouseLeave) and its next Leave event becomes one WM_MOUSELEAVE; untracked leaves are
// not messages. Messages without a Qt event of their own travel as a WindowMessageEvent, sent
// by SendMessage, which returns the window's result.
#pragma once
#include "platform/handles.h"

#include <QEvent>
#include <QtGlobal>

class QWidget;

using UINT = quint32;
using WPARAM = quint32;
using LPARAM = qint32;
using LRESULT = qint32;

namespace winmsg {
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;

// wParam bits of the mouse messages: buttons held and keys down.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual-key codes of the keys that have one here (wParam of WM_KEYDOWN and WM_KEYUP).
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
} // namespace winmsg

// Two signed 16-bit halves packed as the mouse messages carry a position.
constexpr LPARAM MakeLParam(int low, int high)
{
    return LPARAM((quint32(quint16(low)) | (quint32(quint16(high)) << 16)));
}
// The low and the high 16 bits of a value, each as a signed 16-bit number.
constexpr int LoWordOf(qint32 value) { return qint16(quint32(value) & 0xFFFF); }
constexpr int HiWordOf(qint32 value) { return qint16(quint32(value) >> 16); }

struct WindowMessage {
    UINT message = 0; // 0: the event is no message
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The message an event delivered to `window` stands for. A Leave event is WM_MOUSELEAVE only
// when the window asked for leave tracking; the first translation of it answers the request.
WindowMessage TranslateEvent(QWidget *window, QEvent *event);

// Asks for one WM_MOUSELEAVE when the pointer next leaves the window. False for no window.
bool TrackMouseLeave(QWidget *window);

// Whether the platform layer offers the named routine of the named system library (library
// names compared without regard to case), for code that probes for optional routines.
bool IsPlatformRoutineAvailable(const char *routine, const char *library);

// A message with no Qt event of its own. The window's handler sets its result.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type eventType();

    UINT message() const { return m_message; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }
    LRESULT result() const { return m_result; }
    void setResult(LRESULT result) { m_result = result; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    LRESULT m_result = 0;
};

// Sends a message to a window and waits for its result; 0 for a handle that is no window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
