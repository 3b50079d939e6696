// The shutdown window: the hand-over to the update utility. It counts down for five seconds,
// starts KalvetPatchwell from the program folder and then unloads the main window, whose
// shutdown sequence ends the program. No caption bar, no button; one shared instance.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class IMainWindow;
class QLabel;
class QTimer;
class SSPanel;

class frmSplashShutDown : public QDialog {
    Q_OBJECT
public:
    // At the end of the count `main` is unloaded, which ends the program (none: the program ends
    // here); when the utility cannot start, `main` is shown again.
    explicit frmSplashShutDown(IMainWindow *main, QWidget *parent = nullptr);

    // The one shared instance, made (and loaded, so counting) for `main` when there is none.
    static frmSplashShutDown *instance(IMainWindow *main = nullptr);
    // The shared instance when one is loaded, else null.
    static frmSplashShutDown *existing();
    // Shows the window modeless (ShowModeless).
    void showModeless();

    // The update utility's executable: the program folder and the utility's name.
    static QString UtilityPath();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Timer1_Timer();
    void Timer2_Timer();

    void buildWindow();
    void Form_Load();
    bool StartUpdateUtility();

    QPointer<QWidget> m_mainWidget; // the main window's widget, to know it still exists
    IMainWindow *m_main = nullptr;
    qint16 m_count = 10;
    bool m_handedOver = false;

    SSPanel *InfoPanel = nullptr;
    SSPanel *cntPanel = nullptr;
    QLabel *FXImage2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
};
