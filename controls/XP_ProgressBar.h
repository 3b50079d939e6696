// The main program's owner-drawn progress bar: draws itself in one of ten styles (segmented,
// continuous, marquee, flat, etched, gradient, dark, hatched, picture, glass), optionally with a
// centred percentage, into an off-screen image that it then copies onto its surface.
// It raises no events and takes no input; property changes are reported to the host by name.
#pragma once
#include "platform/color.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

class PropertyBag;
class QPainter;

class XP_ProgressBar : public QWidget {
    Q_OBJECT
public:
    // The control's class identifier.
    static constexpr const char *kClassId = "{74DEE856-3D19-436E-832A-EB02931B47C8}";

    explicit XP_ProgressBar(QWidget *parent = nullptr);
    ~XP_ProgressBar() override;

    // Draws the whole bar for the client rectangle of hwnd() and shows it.
    void DrawProgressBar();
    // A one-pixel line from (x1, y1) to (x2, y2); the end point is not drawn, so lines that
    // meet end to start do not overlap.
    static void DrawLine(int x1, int y1, int x2, int y2, QPainter &dc, OleColor colour);
    // count + 1 one-pixel lines from colour1 to colour2. across: vertical lines at x1 ... x1 + x2
    // from y1 to y2; otherwise horizontal lines at y1 ... y1 + y2 from x1 to x2.
    static void DrawGradient(OleColor colour1, OleColor colour2, int x1, int y1, int x2, int y2, QPainter &dc,
                             bool across);
    // Copies the off-screen image onto dc; a width or height of 0 or less means the image's own.
    void pDraw(QPainter &dc, int srcX, int srcY, int width, int height, int dstX, int dstY) const;

    // Hatch style 0 ... 5 of the hatched style (horizontal, vertical, forward and backward
    // diagonal, cross, diagonal cross).
    void setBrushStyle(int NewValue);

    // Kept as a plain colour: a system colour is resolved when assigned.
    OleColor Color() const { return m_color; }
    void setColor(OleColor NewValue);
    QFont Font() const { return QWidget::font(); }
    void setFont(const QFont &NewValue);
    // The window whose client rectangle is drawn (this control unless told otherwise).
    QWidget *hwnd() const { return m_hwnd; }
    void setHwnd(QWidget *NewValue);
    // The off-screen image, or the control itself when no image could be made.
    QPaintDevice *hdc();
    // The value given is ignored: makes sure the off-screen image exists and fits the control.
    void setHdc(QPaintDevice *NewValue = nullptr);
    // Pattern of the picture style; a null image draws no fill.
    QImage Image() const { return m_image; }
    void setImage(const QImage &NewValue);
    int Min() const { return m_min; }
    void setMin(int NewValue);
    int Max() const { return m_max; }
    void setMax(int NewValue);
    // 0 horizontal, anything else vertical (segmented, continuous and marquee styles).
    int Orientation() const { return m_orientation; }
    void setOrientation(int NewValue);
    // Drawing style 0 ... 9.
    int Scrolling() const { return m_scrolling; }
    void setScrolling(int NewValue);
    bool ShowText() const { return m_showText; }
    void setShowText(bool NewValue);
    // Kept as a whole percentage 0 ... 100 of the range Min ... Max; values outside the range
    // count as its ends, and an empty range (Max not above Min) reads as 0 percent.
    int Value() const;
    void setValue(int NewValue);

    // The host's store: every key through its assignment, in the order the control saves them.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

signals:
    // A property changed, by its name; the host saves it.
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed(const char *name);
    void EnsureBackBuffer(int width, int height);
    bool CreateBackBuffer(int width, int height);
    void ReleaseBackBuffer();
    void DrawBar(QPainter &dc);
    void DrawClassicBar(QPainter &dc, int P, int right, int bottom);
    void DrawClassicFrame(QPainter &dc, int right, int bottom);
    void DrawPercentText(QPainter &dc, int P, int right, int bottom);

    int m_percent = 0;
    int m_min = 0;
    int m_max = 100;
    OleColor m_color = 0;
    int m_scrolling = 0;
    int m_orientation = 0;
    bool m_showText = false;
    int m_brushStyle = 4;
    QImage m_image;
    QPointer<QWidget> m_hwnd;

    QImage m_back;
    bool m_useBackBuffer = false;
    // Set while a paint event runs: the only time the surface itself can be drawn on.
    QPainter *m_surfacePainter = nullptr;
};
