// The program's own picture button: paints its whole face itself in one of seven styles (0 a
// raised gradient face, 1 a flat face shown on hover, 2 to 5 glossy rounded "candy" faces, 6 a
// rounded face with a light crescent), with a caption and an optional picture; reacts to the
// mouse, the focus, Enter and Space; tracks when the pointer enters and leaves; can show a
// latched (checked) state; and raises its events as signals, synchronously.
//
// Made in code it is ready to use: default colours, hover tracking, the container's font.
// A container that keeps stored properties calls InitProperties for a newly placed button or
// ReadProperties for a stored one, and WriteProperties to save it; every property change is
// reported by name through PropertyChanged.
//
// Colours are 0x00BBGGRR values; a set high bit selects a system colour.
#pragma once
#include "controls/SubclassService.h"
#include "platform/color.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

class PropertyBag;
class QPainter;

class CandyButton : public QWidget, public SubclassCallback {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "Kalvet.CandyButton";
    // The caption a stored button has when its store holds none.
    static constexpr const char *kDefaultCaption = "CandyButton";

    // Repaint states.
    enum State : int { StateUp = 0, StateDown = 1, StateFocused = 2, StateHover = 3, StateChecked = 4 };

    explicit CandyButton(QWidget *parent = nullptr);
    ~CandyButton() override;

    // ---- with the container ----
    // A newly placed button: default colours, and the instance name (objectName) as caption.
    void InitProperties();
    // A stored button: every key read with its default, in the order they are written.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;
    // The container's font (its default for new buttons) and the name it knows the button by.
    QFont AmbientFont() const;
    QString AmbientDisplayName() const { return objectName(); }

    // ---- properties ----
    // The hand pointer over the button; takes effect when the properties are next read.
    bool DisplayHand() const { return m_displayHand; }
    void setDisplayHand(bool NewValue);
    // 0 custom colours; 1 to 6 set the four colours to a preset. Other values change no colour.
    int ColorScheme() const { return m_colorScheme; }
    void setColorScheme(int NewValue);
    // How far the rim of styles 2 to 5 is blended from the face colour toward white (above 0)
    // or black (below 0), in percent; kept within -100 ... 100.
    int BorderBrightness() const { return m_borderBrightness; }
    void setBorderBrightness(int NewValue);
    // The four face colours; assigning one turns the scheme back to custom (0).
    OleColor ColorBright() const { return m_colorBright; }
    void setColorBright(OleColor NewValue);
    OleColor ColorButtonDown() const { return m_colorButtonDown; }
    void setColorButtonDown(OleColor NewValue);
    OleColor ColorButtonUp() const { return m_colorButtonUp; }
    void setColorButtonUp(OleColor NewValue);
    OleColor ColorButtonHover() const { return m_colorButtonHover; }
    void setColorButtonHover(OleColor NewValue);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor NewValue);
    // Drawn at its own size with the caption, over it where they overlap.
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &NewValue);
    // The latched state: while True every repaint shows the checked face. Only the host
    // changes it (for example in its Click handler).
    bool Checked() const { return m_checked; }
    void setChecked(bool NewValue);
    // Drawing style 0 ... 6; other values paint no face.
    int Style() const { return m_style; }
    void setStyle(int NewValue);
    // 0 picture above the caption, 1 below, 2 left of it, 3 right of it.
    int PictureAlignment() const { return m_pictureAlignment; }
    void setPictureAlignment(int NewValue);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &NewValue);
    // The caption font.
    QFont Font() const { return m_canvasFont; }
    void setFont(const QFont &NewValue);

    // ---- drawing, shared with the host ----
    // Lays out and draws picture and caption for a repaint state and shows the result.
    void DrawIconWCaption(int &vState);
    void DrawIconWCaption(int &&vState) { DrawIconWCaption(vState); }
    // Per channel Color1 + (Color2 - Color1) * Percentage / 100, truncated; Percentage is first
    // kept within 0 ... 100, and a variable passed for it keeps that value.
    static OleColor BlendColors(OleColor Color1, OleColor Color2, int &Percentage);
    static OleColor BlendColors(OleColor Color1, OleColor Color2, int &&Percentage);
    // The red, green and blue of a colour (system colours resolved); one that cannot be
    // resolved counts as black.
    static void GetRGB(int &R, int &G, int &B, OleColor Color);

    // ---- state, for the host ----
    int CornerRadius() const { return m_cornerRadius; }
    // Whether the pointer's leaving is reported (hover tracking is set up).
    bool LeaveTrackingAvailable() const { return m_leaveTrackingAvailable; }
    // The window's shape: the pixels that belong to the button.
    QRegion ButtonRegion() const;
    // What the button shows: the last face painted, with caption and picture.
    QImage Face() const { return m_face; }

signals:
    void Click();
    void DblClick();
    void MouseEnter();
    void MouseLeave();
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt; X, Y in pixels.
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void MouseDown(short Button, short Shift, float X, float Y);
    // A property changed, by its stored name; the container saves it again.
    void PropertyChanged(const QString &name);
    // The face was painted for a state (after Checked replaced it).
    void FacePainted(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void SubclassWindowProc(bool bBefore, bool &bHandled, LRESULT &lReturn, HWND hWnd, UINT uMsg, WPARAM wParam,
                            LPARAM lParam, qint32 &lParamUser) override;
    void HoverWindowProc(bool bBefore, bool &bHandled, LRESULT &lReturn, HWND hWnd, UINT uMsg, WPARAM wParam,
                         LPARAM lParam, qint32 &lParamUser);
    void SetUpHoverTracking();
    static bool IsProcExported(const char *functionName, const char *moduleName);
    void RequestMouseLeave(HWND hWnd);
    void ApplyPointer();
    void changed(const char *name);
    void setSchemeColour(OleColor &field, OleColor value, const char *name);
    void redraw(int state) { RedrawButton(state); }

    // The state machine's shared rows.
    void ButtonPressed(short Button, short Shift, float X, float Y);
    void ButtonReleased(short Button, short Shift, float X, float Y);

    // Rendering.
    void CreateButtonRegion();
    void RedrawButton(int &state);
    void ApplyRoundedRegion(int w, int h, int r);
    void DrawXPFace(int state);
    void DrawSilverFace(int state);
    void DrawCandyFace(int state);
    void DrawStyle6Face(int state);
    void ShadeRoundedLayer(int x0, int y0, int w, int h, OleColor c, const int (&P)[9]);
    void ShadeStyle6(int x0, int y0, int w, int h, OleColor c);
    bool FillWithContainerColour(QPainter &dc);
    void SetPixelV(int x, int y, OleColor colour);

    SubclassService m_subclass{this, QStringLiteral("CandyButton")};

    bool m_leaveTrackingAvailable = false;
    bool m_leaveTrackingInUser32 = false;
    bool m_mouseInside = false;
    int m_pictureAlignment = 0;
    int m_style = 0;
    bool m_checked = false;
    bool m_hasFocus = false;
    QString m_caption;
    QImage m_picture;
    OleColor m_colorButtonHover;
    OleColor m_colorButtonUp;
    OleColor m_colorButtonDown;
    OleColor m_colorBright;
    OleColor m_foreColor = 0;
    bool m_displayHand = false;
    int m_cornerRadius = 0;
    int m_borderBrightness = 0;
    int m_colorScheme = 0;

    // Picture1: the off-screen canvas every face is painted on, and its caption font.
    QImage m_canvas;
    QFont m_canvasFont;
    QImage m_face;
    QRegion m_region;
    bool m_shaped = false;
    int m_lastState = StateUp;

    // Input in progress: the left button pressed on the button, the key that pressed it,
    // and the release that ends a double click (which is no click).
    bool m_leftPressed = false;
    int m_keyDown = 0;
    bool m_releaseEndsDoubleClick = false;
};
