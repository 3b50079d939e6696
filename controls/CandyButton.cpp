/*
 * Turns mouse, keyboard, focus and property changes into repaint states and signals for a picture
 * button. Handlers pick a state and call redraw, which composes a finished image that paintEvent
 * only copies to the widget. Entering and leaving come from a message subclass on the widget's
 * handle, while presses, releases and clicks come from Qt's event handlers; both sides share
 * m_mouseInside, m_hasFocus and m_checked, which decide the next face. Changes of size or style go
 * through CreateButtonRegion instead, since the window shape and the canvas must be rebuilt before
 * painting.
 */
#include "controls/CandyButton.h"

#include "platform/mouseargs.h"
#include "platform/propertybag.h"
#include "platform/winmsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
// The low byte is red: 0xFFC090 is red 0x90, green 0xC0, blue 0xFF, a light blue.
constexpr OleColor kDefaultHover = 0xFFC090;
constexpr OleColor kDefaultUp = 0xE99950;
constexpr OleColor kDefaultDown = 0xE99950;
constexpr OleColor kDefaultBright = 0xFFEDB0;

// The table below fills these fields by position, so their order here must match its rows.
struct Scheme {
    OleColor up, hover, down, bright;
};
// Colour schemes 1 to 6.
constexpr Scheme kSchemes[6] = {
    {0xD06720, 0xE99950, 0xA06710, 0xFFEDB0}, {0xD09060, 0xE06000, 0xA98050, 0xFFFAFA},
    {0x800000, 0xA00000, 0xF00000, 0xFF0000}, {0x000080, 0x0000A0, 0x0000F0, 0x0000FF},
    {0x008000, 0x00A000, 0x00C000, 0x00FF00}, {0x008080, 0x00A0A0, 0x00C0C0, 0x00FFFF},
};

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter.
bool IsClickKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

template <typename T>
T ClampValue(T value, T low, T high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}
} // namespace

// ---- life cycle ----

CandyButton::CandyButton(QWidget *parent)
    : QWidget(parent), m_colorButtonHover(kDefaultHover), m_colorButtonUp(kDefaultUp), m_colorButtonDown(kDefaultDown),
      m_colorBright(kDefaultBright)
{
    // Copied once: a later font change in the container does not reach the caption, because only
    // ReadProperties and setFont assign this again.
    m_canvasFont = AmbientFont();
    setMouseTracking(true); // every move reaches the hover tracking, not only drags
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background first, so paintEvent has to cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ApplyPointer();
    SetUpHoverTracking();
}

// Detached while the object is still a complete CandyButton; once this body ends, a message could
// no longer be routed to its SubclassWindowProc.
CandyButton::~CandyButton() { m_subclass.UnsubclassAll(); }

QFont CandyButton::AmbientFont() const { return parentWidget() ? parentWidget()->font() : QApplication::font(); }

// Assigns the fields directly rather than through the setters, so placing a new button emits no
// PropertyChanged.
void CandyButton::InitProperties()
{
    m_colorButtonHover = kDefaultHover;
    m_colorButtonUp = kDefaultUp;
    m_colorButtonDown = kDefaultDown;
    m_colorBright = kDefaultBright;
    m_caption = AmbientDisplayName();
    SetUpHoverTracking();
    redraw(StateUp);
}

// A stored value that will not convert gives the key's default. Fields are assigned directly, so
// loading reports no changes, and reading the four colours does not reset the scheme as their
// setters would.
void CandyButton::ReadProperties(const PropertyBag &bag)
{
    const auto number = [&bag](const char *key, qint64 defaultValue) {
        bool ok = false;
        const qint64 v = bag.ReadProperty(QString::fromLatin1(key), defaultValue).toLongLong(&ok);
        return ok ? v : defaultValue;
    };
    const auto boolean = [&bag](const char *key, bool defaultValue) {
        const QVariant v = bag.ReadProperty(QString::fromLatin1(key), defaultValue);
        return v.canConvert<bool>() ? v.toBool() : defaultValue;
    };
    // Colours are stored as signed 32-bit numbers: the system colour 0x8000000F is saved as
    // -2147483633, and the cast to quint32 brings the same bits back.
    const auto colour = [&number](const char *key, OleColor defaultValue) {
        return OleColor(quint32(number(key, qint32(defaultValue))));
    };

    const QVariant font = bag.ReadProperty(QStringLiteral("Font"), AmbientFont());
    m_canvasFont = font.canConvert<QFont>() ? font.value<QFont>() : AmbientFont();
    const QVariant caption = bag.ReadProperty(QStringLiteral("Caption"), QString::fromLatin1(kDefaultCaption));
    m_caption = caption.canConvert<QString>() ? caption.toString() : QString::fromLatin1(kDefaultCaption);
    m_foreColor = colour("ForeColor", 0);
    const QVariant picture = bag.ReadProperty(QStringLiteral("Picture"), QImage());
    m_picture = picture.canConvert<QImage>() ? picture.value<QImage>() : QImage();
    m_pictureAlignment = int(number("PictureAlignment", 0));
    m_style = int(number("Style", 0));
    m_checked = boolean("Checked", false);
    m_colorButtonHover = colour("ColorButtonHover", kDefaultHover);
    m_colorButtonUp = colour("ColorButtonUp", kDefaultUp);
    m_colorButtonDown = colour("ColorButtonDown", kDefaultDown);
    m_colorBright = colour("ColorBright", kDefaultBright);
    // Clamped while still 64 bits wide, so a huge stored number ends at the limit instead of
    // wrapping when narrowed to int.
    m_borderBrightness = int(ClampValue<qint64>(number("BorderBrightness", 0), -100, 100));
    m_displayHand = boolean("DisplayHand", false);
    // Only the number is restored; the preset is not applied again, as the four colours have keys
    // of their own.
    m_colorScheme = int(number("ColorScheme", 0));

    ApplyPointer();
    SetUpHoverTracking();
    // The stored style may want another shape than the one the button has now.
    CreateButtonRegion();
}

// The defaults passed here equal those in ReadProperties. Keep each pair equal, or a bag that
// leaves out default values would load a different button.
void CandyButton::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Font"), m_canvasFont, AmbientFont());
    bag.WriteProperty(QStringLiteral("Caption"), m_caption, QString::fromLatin1(kDefaultCaption));
    bag.WriteProperty(QStringLiteral("ForeColor"), qint32(m_foreColor), qint32(0));
    bag.WriteProperty(QStringLiteral("Picture"), m_picture, QImage());
    bag.WriteProperty(QStringLiteral("PictureAlignment"), m_pictureAlignment, 0);
    bag.WriteProperty(QStringLiteral("Style"), m_style, 0);
    bag.WriteProperty(QStringLiteral("Checked"), m_checked);
    bag.WriteProperty(QStringLiteral("ColorButtonHover"), qint32(m_colorButtonHover));
    bag.WriteProperty(QStringLiteral("ColorButtonUp"), qint32(m_colorButtonUp));
    bag.WriteProperty(QStringLiteral("ColorButtonDown"), qint32(m_colorButtonDown));
    bag.WriteProperty(QStringLiteral("BorderBrightness"), m_borderBrightness);
    bag.WriteProperty(QStringLiteral("ColorBright"), qint32(m_colorBright));
    bag.WriteProperty(QStringLiteral("DisplayHand"), m_displayHand);
    bag.WriteProperty(QStringLiteral("ColorScheme"), m_colorScheme);
}

void CandyButton::ApplyPointer() { setCursor(m_displayHand ? Qt::PointingHandCursor : Qt::ArrowCursor); }

// ---- hover tracking ----

bool CandyButton::IsProcExported(const char *functionName, const char *moduleName)
{
    return IsPlatformRoutineAvailable(functionName, moduleName);
}

// Looks for the User32 routine first, then the Comctl32 one. With neither, or when subclassing is
// refused, no message is watched, so MouseEnter and MouseLeave are not emitted while clicks and
// keys still work.
void CandyButton::SetUpHoverTracking()
{
    const HWND self = HandleOfWidget(this);
    if (m_subclass.IsSubclassed(self))
        return; // set up already (a button is made, then its properties are read)
    m_leaveTrackingAvailable = true;
    m_leaveTrackingInUser32 = IsProcExported("TrackMouseEvent", "User32");
    if (!m_leaveTrackingInUser32 && !IsProcExported("_TrackMouseEvent", "Comctl32"))
        m_leaveTrackingAvailable = false;
    if (!m_leaveTrackingAvailable)
        return;
    if (!m_subclass.sc_Subclass(self, 0, 1, nullptr)) {
        m_leaveTrackingAvailable = false; // reported; the button works on without hovering
        return;
    }
    // Watched in one phase only: HoverWindowProc ignores bBefore, so watching both phases would
    // emit MouseLeave twice.
    m_subclass.AddWatchedMessage(self, winmsg::WM_MOUSEMOVE, SubclassService::MSG_AFTER);
    m_subclass.AddWatchedMessage(self, winmsg::WM_MOUSELEAVE, SubclassService::MSG_AFTER);
}

void CandyButton::RequestMouseLeave(HWND hWnd)
{
    if (!m_leaveTrackingAvailable)
        return;
    TrackMouseLeave(WidgetOfHandle(hWnd));
}

void CandyButton::SubclassWindowProc(bool bBefore, bool &bHandled, LRESULT &lReturn, HWND hWnd, UINT uMsg,
                                     WPARAM wParam, LPARAM lParam, qint32 &lParamUser)
{
    HoverWindowProc(bBefore, bHandled, lReturn, hWnd, uMsg, wParam, lParam, lParamUser);
}

// m_mouseInside works as a latch: the first move inside sets it, asks for the leave message and
// emits MouseEnter, and later moves return at once. The latch opens again on WM_MOUSELEAVE or when
// mouseMoveEvent sees a left drag go outside.
void CandyButton::HoverWindowProc(bool, bool &, LRESULT &, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, qint32 &)
{
    switch (uMsg) {
    case winmsg::WM_MOUSEMOVE: {
        // While the left button alone is held the press owns the face.
        if (wParam == winmsg::MK_LBUTTON || m_mouseInside)
            return;
        // The low word is X and the high word Y: lParam 0x000A0014 means X 20, Y 10.
        const int X = LoWordOf(lParam);
        const int Y = HiWordOf(lParam);
        // Column 0 and row 0 belong to the button as much as any other pixel.
        if (X >= 0 && Y >= 0 && X < width() && Y < height()) {
            m_mouseInside = true;
            RequestMouseLeave(hWnd);
            emit MouseEnter();
            redraw(StateHover);
        }
        break;
    }
    case winmsg::WM_MOUSELEAVE:
        m_mouseInside = false;
        emit MouseLeave();
        // The latched face stays, though the flag is cleared and MouseLeave is emitted all the
        // same.
        if (m_checked)
            break;
        redraw(m_hasFocus ? StateFocused : StateUp);
        break;
    default: break;
    }
}

// ---- input ----

void CandyButton::ButtonPressed(short Button, short Shift, float X, float Y)
{
    // Shared by mouse buttons and keys. Setting the flag here lets the matching release choose the
    // focused face; the pressed face is drawn before slots of MouseDown run.
    m_hasFocus = true;
    redraw(StateDown);
    emit MouseDown(Button, Shift, X, Y);
}

// Hover wins over focus. With neither flag set the face is left alone; if focus went away during
// the press, focusOutEvent has already drawn the up face.
void CandyButton::ButtonReleased(short Button, short Shift, float X, float Y)
{
    if (!m_checked) {
        if (m_mouseInside)
            redraw(StateHover);
        else if (m_hasFocus)
            redraw(StateFocused);
    }
    emit MouseUp(Button, Shift, X, Y);
}

void CandyButton::mousePressEvent(QMouseEvent *event)
{
    // Only the left button can lead to Click, but any button draws the pressed face and emits
    // MouseDown.
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    const QPointF p = event->position();
    ButtonPressed(MouseButtonArg(event->button()), ShiftArg(event->modifiers()), float(p.x()), float(p.y()));
}

void CandyButton::mouseMoveEvent(QMouseEvent *event)
{
    // This is the set of buttons held during the move, not one button, so the value 1 below means
    // the left button alone.
    const short Button = MouseButtonArg(event->buttons());
    const float X = float(event->position().x());
    const float Y = float(event->position().y());
    emit MouseMove(Button, ShiftArg(event->modifiers()), X, Y);
    // HoverWindowProc ignores moves while the left button alone is held, so dragging off is
    // noticed here. Clearing the flag also keeps ButtonReleased from drawing the hover face for a
    // release outside.
    if (Button == 1 && (X < 0 || X > width() || Y < 0 || Y > height())) {
        m_mouseInside = false;
        redraw(StateUp);
    }
}

void CandyButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    ButtonReleased(MouseButtonArg(event->button()), ShiftArg(event->modifiers()), float(p.x()), float(p.y()));
    if (event->button() != Qt::LeftButton)
        return;
    // Copied and cleared before Click is emitted, so a slot that runs its own event loop finds no
    // press pending.
    const bool pressedHere = m_leftPressed;
    m_leftPressed = false;
    if (m_releaseEndsDoubleClick) {
        m_releaseEndsDoubleClick = false;
        return;
    }
    // A press dragged off the button gives MouseUp but no Click. rect() ends at width - 1: on a
    // button 100 pixels wide, x 99 is inside and x 100 is not.
    if (pressedHere && rect().contains(p.toPoint()))
        emit Click();
}

// Qt sends this event in place of the second press. A left double click on the button therefore
// emits MouseDown, MouseUp, Click, DblClick, MouseUp.
void CandyButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Handled as an ordinary press; otherwise a quick second right click would have a MouseUp
        // without its MouseDown.
        mousePressEvent(event);
        return;
    }
    // The second press of a double click: the pressed face and DblClick, no MouseDown; the
    // release that follows raises MouseUp but no second Click.
    m_leftPressed = true;
    m_releaseEndsDoubleClick = true;
    redraw(StateDown);
    emit DblClick();
}

void CandyButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The flag is kept current even when the checked or hover face takes priority, because later
    // releases and leaves read it.
    m_hasFocus = true;
    if (!m_checked && !m_mouseInside)
        redraw(StateFocused);
}

void CandyButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_hasFocus = false;
    // The key's release will go to another widget. Left set, this would make keyPressEvent ignore
    // every later press; cleared, a stray release cannot click.
    m_keyDown = 0;
    if (!m_checked)
        redraw(StateUp);
}

// Enter and Space press the button like the left mouse button and click it when released;
// the key's auto-repeat neither presses nor clicks again.
void CandyButton::keyPressEvent(QKeyEvent *event)
{
    if (!IsClickKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    // One key owns the press. With Space held, pressing Enter does nothing and its release does
    // not match m_keyDown, so only releasing Space clicks.
    if (event->isAutoRepeat() || m_keyDown != 0)
        return;
    m_keyDown = event->key();
    ButtonPressed(1, 0, 0, 0);
}

void CandyButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!IsClickKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat() || event->key() != m_keyDown)
        return;
    // Cleared before the signals go out, so a slot already finds the button ready for another key
    // press.
    m_keyDown = 0;
    ButtonReleased(1, 0, 0, 0);
    emit Click();
}

// Repaints the state last drawn rather than StateUp, so a palette change leaves a hovered or
// pressed look as it was.
void CandyButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The container's colours changed: styles 0 and 1 show its back colour. Ambient changes
    // never touch the caption.
    if (event->type() == QEvent::PaletteChange)
        redraw(m_lastState);
}

void CandyButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The canvas and the rounded shape both depend on the size; this rebuilds them and repaints in
    // the up state.
    CreateButtonRegion();
}

void CandyButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    redraw(StateUp);
}

void CandyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // There is no face until CreateButtonRegion has run with a size above zero.
    if (m_face.isNull())
        p.fillRect(rect(), palette().color(backgroundRole()));
    else
        p.drawImage(0, 0, m_face);
}

// ---- properties ----

void CandyButton::changed(const char *name) { emit PropertyChanged(QString::fromLatin1(name)); }

void CandyButton::setDisplayHand(bool NewValue) { m_displayHand = NewValue; }

// Each colour setter reports its own change and repaints, so choosing a preset emits several
// PropertyChanged signals.
void CandyButton::setColorScheme(int NewValue)
{
    if (NewValue >= 1 && NewValue <= 6) {
        const Scheme &s = kSchemes[NewValue - 1];
        setColorButtonUp(s.up);
        setColorButtonHover(s.hover);
        setColorButtonDown(s.down);
        setColorBright(s.bright);
    }
    // Must follow the colour setters, since they reset the scheme to 0. Going from 2 to 3, the
    // first setter drops 2 to 0 and reports it, and only then is 3 stored and reported.
    m_colorScheme = NewValue;
    changed("m_ColorScheme");
    redraw(StateUp);
}

void CandyButton::setBorderBrightness(int NewValue)
{
    m_borderBrightness = ClampValue(NewValue, -100, 100);
    changed("m_BorderBrightness");
    redraw(StateUp);
}

// field refers to one of the four colour members. A single assigned colour no longer matches a
// preset, so the scheme falls to 0 and is reported before the colour, even when the value is the
// same as before.
void CandyButton::setSchemeColour(OleColor &field, OleColor value, const char *name)
{
    field = value;
    if (m_colorScheme != 0) {
        m_colorScheme = 0;
        changed("m_ColorScheme");
    }
    changed(name);
    redraw(StateUp);
}

void CandyButton::setColorBright(OleColor NewValue) { setSchemeColour(m_colorBright, NewValue, "m_ColorBright"); }

void CandyButton::setColorButtonDown(OleColor NewValue)
{
    setSchemeColour(m_colorButtonDown, NewValue, "m_ColorButtonDown");
}

void CandyButton::setColorButtonUp(OleColor NewValue) { setSchemeColour(m_colorButtonUp, NewValue, "m_ColorButtonUp"); }

void CandyButton::setColorButtonHover(OleColor NewValue)
{
    setSchemeColour(m_colorButtonHover, NewValue, "m_ColorButtonHover");
}

void CandyButton::setForeColor(OleColor NewValue)
{
    m_foreColor = NewValue;
    changed("ForeColor");
    redraw(StateUp);
}

void CandyButton::setPicture(const QImage &NewValue)
{
    m_picture = NewValue;
    changed("Picture");
    redraw(StateUp);
}

void CandyButton::setChecked(bool NewValue)
{
    // Set before redraw, because RedrawButton turns any requested state into StateChecked while
    // this is true; when unchecking, the old value would keep the latched face.
    m_checked = NewValue;
    redraw(NewValue ? StateChecked : (m_mouseInside ? StateHover : StateUp));
    changed("Checked");
}

void CandyButton::setStyle(int NewValue)
{
    if (NewValue == m_style)
        return;
    m_style = NewValue;
    changed("Style");
    // A redraw alone is not enough: mask and corner radius belong to the style. This call ends
    // with a repaint of its own.
    CreateButtonRegion();
}

void CandyButton::setPictureAlignment(int NewValue)
{
    if (NewValue == m_pictureAlignment)
        return;
    m_pictureAlignment = NewValue;
    changed("PictureAlignment");
    redraw(StateUp);
}

void CandyButton::setCaption(const QString &NewValue)
{
    m_caption = NewValue;
    changed("Caption");
    redraw(StateUp);
}

// Hides QWidget::setFont, which is not virtual: a call through a QWidget pointer sets the widget's
// font and leaves the caption font unchanged.
void CandyButton::setFont(const QFont &NewValue)
{
    m_canvasFont = NewValue;
    changed("Font");
    redraw(StateUp);
}

// ---- colours ----

OleColor CandyButton::BlendColors(OleColor Color1, OleColor Color2, int &Percentage)
{
    Percentage = ClampValue(Percentage, 0, 100);
    int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    GetRGB(r1, g1, b1, Color1);
    GetRGB(r2, g2, b2, Color2);
    const int p = Percentage;
    // Division truncates toward zero, so direction matters: from 0 to 255 at 50 percent gives 127,
    // but from 255 to 0 gives 255 - 127 = 128.
    const auto mix = [p](int a, int b) { return a + ((b - a) * p) / 100; };
    return RGB(mix(r1, r2), mix(g1, g2), mix(b1, b2));
}

// Accepts literals and expressions; the clamped percentage goes into a local and is dropped.
OleColor CandyButton::BlendColors(OleColor Color1, OleColor Color2, int &&Percentage)
{
    int p = Percentage;
    return BlendColors(Color1, Color2, p);
}

void CandyButton::GetRGB(int &R, int &G, int &B, OleColor Color)
{
    // Starts as black, which is what remains for an unknown kind in the top byte. A plain
    // 0x00E99950 splits into R 80, G 153, B 233.
    OleColor c = 0;
    const quint32 kind = Color >> 24;
    if (IsSystemColor(Color))
        c = TranslateColor(Color);
    else if (kind == 0x00 || kind == 0x02) // plain, or palette-relative (its low bytes are RGB)
        c = Color & 0x00FFFFFFu;
    R = int(c & 0xFF);
    G = int((c >> 8) & 0xFF);
    B = int((c >> 16) & 0xFF);
}
