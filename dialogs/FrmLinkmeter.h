// The connection monitor: a small borderless window that looks at the computer's connection
// once a second, times each connection, shows the clock, the date and the running connection
// time, logs every finished connection in a yearly log (ConnectionTimeLog.h), and after ten
// minutes folds into the notification area, from where a click brings it back.
//
// One shared instance. The Help menu shows it (showModeless); the main window's update check
// only asks Online(), which loads it without showing it: from then on connections are timed
// and logged, but a window the user never opened never shows itself or adds an icon.
#pragma once
#include "core/IconTrayProcesses.h"
#include "dialogs/ConnectionTimeLog.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

class CandyButton;
class QLabel;
class QTimer;
class QToolButton;
class TrayIcon;

class FrmLinkmeter : public QWidget {
    Q_OBJECT
public:
    // What the window reads the time from (the clock, the date, the connection times, the log).
    using Clock = std::function<QDateTime()>;

    // logFolder: where the yearly connection logs are kept; clock: the computer's when empty.
    explicit FrmLinkmeter(const QString &logFolder = ConnectionLogFolder(), Clock clock = {},
                          QWidget *parent = nullptr);
    ~FrmLinkmeter() override;

    // The one shared instance, loaded (hidden, its timers running) with `logFolder` and `clock`
    // when there is none; one already loaded keeps its own.
    static FrmLinkmeter *instance(const QString &logFolder = ConnectionLogFolder(), Clock clock = {});
    // The shared instance when one is loaded, else null.
    static FrmLinkmeter *existing();
    // The user opens the window: shown, or brought back from the notification area, with the
    // ten-minute countdown started afresh. Announced as ShowModeless
    // announces the windows it shows (AnnounceModeless).
    void showModeless();

    // ---- Public operations ----
    // True when the computer has a connection; never waits on the network.
    bool Online();
    // Appends the current connection's record to this year's log. A log that cannot be
    // written is skipped (with a warning); the monitor goes on.
    void SaveTime();
    void SimulateMouseUpDragDrop();
    // X and Y in twips, in the coordinates of the control that was pressed.
    void SimulateMouseMoveDragDrop(float X, float Y);
    void SimulateMouseDownDragDrop(float X, float Y);

    // ---- Fields ----
    bool Dragging = false;
    qint16 DragY = 0;
    qint16 DragX = 0;
    QString ElapsedText;       // the current or last connection's time, hh:mm:ss
    double ElapsedSeconds = 0; // seconds of the current connection, from the clock
    QString StartTimeText;     // the current connection's start, hh:mm:ss
    double TrayCountdown = 0;  // seconds left before the window folds into the notification area
    bool SessionActive = false;
    qint16 FancyStep = 1;
    bool MinimizedByUser = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void TmrConnectedTimer_Timer();
    void TmrStupid_Timer();
    void TmrTrayCountdown_Timer();
    void CmdMinToTray_Click();
    void MinFrmLinkmeter_Click();
    void Command1_Click();
    void LblWMinCountdown_DblClick();
    // The notification icon's mouse messages (514: left button released).
    void TrayIcon_Callback(int message);

    void buildWindow();
    void buildMinToTrayButton();
    void Form_Load();
    QDateTime Now() const;
    // Shows the window in its normal state with the countdown started afresh and the icon gone.
    void RestoreWindow(bool resumeAnimation);
    void ResetCountdownLabel();
    // Folds the window into the notification area; where there is none it is only minimised.
    void FoldIntoTray();
    bool AddTrayIcon(const QString &tip);
    void ModifyTrayTip(const QString &tip);
    void DeleteTrayIcon();

    std::unique_ptr<TrayIcon> m_trayIcon;
    NOTIFYICONDATA m_nid;
    QDateTime m_sessionStart; // when the current connection was first seen
    QString m_logFolder;
    Clock m_clock;

    QLabel *Lbl = nullptr;
    QLabel *PicIcon = nullptr;
    QLabel *LblDate = nullptr;
    QLabel *LblTime = nullptr;
    QLabel *LblFancy = nullptr;
    QLabel *LblElapsedTime = nullptr;
    QLabel *LblWMinCountdown = nullptr;
    CandyButton *CmdMinToTray = nullptr;
    QToolButton *MinFrmLinkmeter = nullptr;
    QToolButton *Command1 = nullptr;
    QTimer *TmrConnectedTimer = nullptr;
    QTimer *TmrStupid = nullptr;
    QTimer *TmrTrayCountdown = nullptr;
};
