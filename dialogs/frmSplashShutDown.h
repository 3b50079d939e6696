// The shutdown window: the hand-over to the update utility. It counts down for five seconds,
// starts KalvetPatchwell from the program folder and then unloads the main window, whose
// shutdown sequence ends the program. No caption bar, no button; one shared instance.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QTimer;
class SSPanel;

class frmSplashShutDown : public QDialog {
    Q_OBJECT
public:
    explicit frmSplashShutDown(QWidget *parent = nullptr);

    // The one shared instance, made (and loaded, so counting) when there is none.
    static frmSplashShutDown *instance();
    // The shared instance when one is loaded, else null.
    static frmSplashShutDown *existing();
    // Shows the window modeless; under the test answerer the showing is also recorded
    // (StandInDialog::shownForTesting).
    void showModeless();

    // The update utility's executable: the program folder and the utility's name.
    static QString UtilityPath();

    // ---- Controls ----
    SSPanel *InfoPanel = nullptr;
    SSPanel *cntPanel = nullptr;
    QLabel *FXImage2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    // ---- Events (public so that tests can drive the countdown without waiting) ----
    void Timer1_Timer();
    void Timer2_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildWindow();
    void Form_Load();
    bool StartUpdateUtility();

    qint16 m_count = 10;
    bool m_handedOver = false;
};
