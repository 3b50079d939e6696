// The what's-new window: what the current version brings, closed by its "Done" button.
// A sizable tool window outside the taskbar; one shared instance, made when first shown.
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class SSPanel;

class frmNew : public QDialog {
    Q_OBJECT
public:
    explicit frmNew(QWidget *parent = nullptr);

    // The one shared instance, made (and loaded) when there is none.
    static frmNew *instance();
    // The shared instance when one is loaded, else null.
    static frmNew *existing();
    // Shows the window modeless (ShowModeless).
    void showModeless();

    // The footer line the load writes into copyPanel.
    static QString FooterText();

    // Escape closes the window like "Done".
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void cmdDone_Click();

    void buildWindow();
    void Form_Load();

    QLabel *FXLabel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *cmdDone = nullptr;
    SSPanel *copyPanel = nullptr;
};
