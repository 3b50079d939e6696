// The tooltip windows of attached tooltips: creating and destroying them, the registry that
// ties each window to its tooltip, the balloon's layout (made before the window shows) and its
// painting, and the sound.
#pragma once
#include "platform/com/unknown.h"
#include "platform/handles.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class ToolTip;
struct _ToolTipStyle;
class QWidget;

// Everything one showing of a balloon needs, read from the tooltip and its style at once.
struct BalloonPlan {
    QString text;
    QFont font;
    QColor textColor;
    QColor textShadowColor;
    QColor fillColor;
    QImage pattern; // fills the balloon instead of fillColor when not null
    QColor balloonShadowColor;
    QColor background; // the window's own background, outside the balloon
    int curve = 0;
    bool balloonShadow = false;
    bool textShadow = false;
    QRect window;     // screen geometry of the tooltip window
    QRect balloonBox; // window coordinates
    QRect shadowBox;
    QPoint textPos;
    QPoint textShadowPos;
    QString wavFile;
};

// Creates the tooltip's window (hidden until its control is hovered) and registers it.
void CreateTipWindow(ToolTip *tip);
// When the tooltip has a window: unregisters and destroys it, TipHwnd 0; else nothing.
void DestroyTipWindow(ToolTip *tip);
void HookTipWindow(ToolTip *tip);
void UnhookTipWindow(ToolTip *tip);
// Registry key of a window: its handle as signed decimal text followed by "K".
QString HookKey(HWND hWnd);
// The tooltip registered for a window, with a reference for the caller; null when none.
ComPtr<ToolTip> TipOfWindow(HWND hWnd);
// Number of registered windows (0 when the registry does not exist).

// The layout of a balloon for the pointer at screen position `pointer`: a tooltip without a
// style uses the defaults of a fresh style.
BalloonPlan PlanBalloon(const QString &text, _ToolTipStyle *style, QPoint pointer);
// The planned window moved, where it would leave the available area of the screen: left until it
// ends at the area's right edge, above the pointer when it would pass the bottom, and never past
// the area's left or top edge (a balloon larger than the area keeps its top-left corner in it).
QRect KeepBalloonOnScreen(const QRect &window, QPoint pointer, const QRect &available);
// Paints a planned balloon into the window.
void PaintBalloon(const BalloonPlan &plan, QWidget *window);
// Starts a sound file; an empty name plays nothing.
void PlayWave(const QString &file);
