// The quick-start window ("To Get You Started in 3 Easy Steps"): opens the getting-started help
// page and keeps its one switch, "Show this window at startup", in StartInfoReq.txt, rewritten
// whenever the window closes. Borderless, always on top, outside the taskbar; one shared instance.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class SSPanel;

class frmToGetYou : public QDialog {
    Q_OBJECT
public:
    explicit frmToGetYou(QWidget *parent = nullptr);

    // The one shared instance, made (and loaded) when there is none.
    static frmToGetYou *instance();
    // The shared instance when one is loaded, else null.
    static frmToGetYou *existing();
    // Shows the window modeless on top (ShowModeless).
    void showModeless();

    // Escape closes the window like Exit.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void cmdStart_Click();
    void cmdExit_Click();
    void Timer1_Timer();

    void buildWindow();
    void Form_Load();
    void LoadStartInfo();
    // Writes StartInfoReq.txt from ShowCheck ("True", "False", or an empty line for a box in
    // neither state). The switch itself is read again at the next start.
    void SaveStartInfo();
    void dragWindow();

    SSPanel *MainPanel = nullptr;
    QLabel *imgIcon = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *cmdStart = nullptr;
    QCheckBox *ShowCheck = nullptr;
    QPushButton *cmdExit = nullptr;
    QTimer *Timer1 = nullptr;
};
