// A small borderless notice that rises out of the bottom of the screen's work area at its
// right-hand corner (or fades in there), stays a number of timer ticks, then sinks (or fades
// out) and deletes itself.
//
// Usage: make a new one for every notice (no parent) and call DisplayMessage once:
//     (new frmAlertWindow)->DisplayMessage(text, 5, false, true, true, 0x00C8FFC8);
// From then on it runs on its own timer. Several may be open at once; each takes one of eight
// stacking places above the work area's bottom edge (g.AlertSlotMask records places 1 to 7).
//
// Positions and sizes are kept in twips, as the rest of the program lays windows out; the
// window itself is placed at the nearest pixels.
#pragma once
#include "platform/color.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;

class frmAlertWindow : public QWidget {
    Q_OBJECT
public:
    // Design size in twips.
    static constexpr int kDesignWidth = 2400;
    static constexpr int kDesignHeight = 2000;
    static constexpr OleColor kDesignBackColor = 0x00C0FFFF;

    explicit frmAlertWindow(QWidget *parent = nullptr);
    ~frmAlertWindow() override;

    // Shows the notice. Duration >= 1: shown for Duration x 100 ticks; 0: stays until clicked,
    // with "(click here to close)" above the text; negative: stays and ignores clicks.
    // AutoHeight is honoured only in stacking place 1.
    void DisplayMessage(const QString &Message, int Duration, bool FadeMode, bool AutoHeight, bool SquareBorder,
                        OleColor AccentColor);

    // What the system supports: 0 nothing, 1 gradient fill, 2 gradient fill and transparency.
    // Windows made from now on use `level`; a negative value returns to detecting it.
    static void SetSystemLevelOverride(int level);

    // The notices now loaded, lowest stacking place first.
    static QList<frmAlertWindow *> OpenAlerts();

    // The window's place in twips.
    int LeftTwips() const { return m_left; }
    int TopTwips() const { return m_top; }
    int WidthTwips() const { return m_width; }
    int HeightTwips() const { return m_height; }
    // The top at which this notice rests, in twips.
    int TargetTop() const;
    // The persistent drawing: background and border, in pixels.
    const QImage &Canvas() const { return m_canvas; }
    // The last transparency alpha handed to the window (0 to 255), -1 before the first.
    int Alpha() const { return m_alpha; }
    bool IsTopmost() const { return m_topmost; }

    // Fields of the notice.
    qint32 Step = 0;       // slide: twips per tick; fade: transparency level 100 (invisible) to 0
    qint32 TicksLeft = 0;  // display ticks remaining; 0 starts the closing
    qint32 WorkBottom = 0; // bottom edge of the work area, twips
    bool Arrived = false;  // at its resting place and topmost
    qint32 Slot = 0;       // stacking place 1 to 8 (0 while not loaded)
    bool Sticky = false;   // display ticks are not counted down
    bool NoClickClose = false;
    bool FadeMode = false;
    quint8 OsLevel = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Timer1_Timer();
    void Form_Load();
    void Form_Click();
    void Unload();
    void ReleaseSlot();
    void MoveTo(int topTwips);
    void ApplyGeometry();
    void SetTransparency(int level);
    void SetTopmost(bool on);
    void PaintGradient(OleColor accent);
    void DrawBorder(bool square, OleColor accent);
    int InnerWidthPixels() const;
    int InnerHeightPixels() const;

    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_pressed = false;
    bool m_topmost = false;
    int m_alpha = -1;
    int m_left = 0;
    int m_top = 0;
    int m_width = kDesignWidth;
    int m_height = kDesignHeight;
    int m_screenTop = 0;
    int m_screenBottom = 0;
    QImage m_canvas;

    QLabel *lblMessage = nullptr;
    QTimer *Timer1 = nullptr;
};
