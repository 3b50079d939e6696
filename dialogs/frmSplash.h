// The start-up splash window, which doubles as the about box.
//
// Start-up: create it, show() it, show the stages with setStatus(), handle events while
// timerActive() (its timer switches itself off at its second tick, then says timerStopped()),
// then delete it.
// About box: frmSplash::ShowAboutBox(owner) shows it modal with its "Done" button.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Shows the about box modal, owned by `owner`, and unloads it when it closes.
    static void ShowAboutBox(QWidget *owner);
    // What the about box's opener does before showing it: "Done" visible, no status text, modal.
    void ConfigureAsAboutBox();

    // "Build: major.minor.revision", each number without padding.
    static QString BuildText(int major, int minor, int revision);

    // The timer's interval for windows made from now on (3000 ms; tests shorten it).
    static void SetSplashInterval(int milliseconds);
    static int SplashInterval();

    // Shows a stage of the start-up in the status line, painted at once.
    void setStatus(const QString &text);
    // Whether the splash's timer still runs: it switches itself off at its second tick.
    bool timerActive() const;

signals:
    // The timer has switched itself off.
    void timerStopped();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void tmrSplash_Timer();
    void cmdOK_Click();

    quint16 m_ticks = 0;

    QLabel *FXImage2 = nullptr;
    QLabel *imgIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdOK = nullptr;
    QTimer *tmrSplash = nullptr;
};
