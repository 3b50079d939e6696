// The general set-up window: the two start-up switches (skip the introduction, check for updates
// when started), kept in kalvetsetup.txt. Modeless, one shared instance; "Done" saves and closes,
// any other way of closing saves nothing.
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;
class SSPanel;

class frmSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget *parent = nullptr);

    // The one shared instance, made (and loaded) when there is none.
    static frmSetup *instance();
    // The shared instance when one is loaded, else null.
    static frmSetup *existing();
    // Shows the window modeless and brings it to the front (ShowModeless).
    void showModeless();

    // Escape closes the window like its close box.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdDone_Click();

    void buildWindow();
    void Form_Load();
    // Takes the two boxes into the switches and rewrites kalvetsetup.txt. A file that cannot be
    // written is reported; the switches then stay as they were and the result is False.
    bool SaveData();
    // Reads kalvetsetup.txt into the switches and sets the two boxes from them.
    void LoadSetups();

    SSPanel *pnlHeader = nullptr;
    QCheckBox *UpdatesCheck = nullptr;
    QCheckBox *IntroCheck = nullptr;
    QPushButton *cmdDone = nullptr;
};
