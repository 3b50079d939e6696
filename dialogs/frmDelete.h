// Stand-in for the delete confirmation dialog until its own window lands: the same controls and
// the same outcome (the dialog-cancelled flag and the DeleteCategoryImages setting).
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmDelete : public QDialog {
    Q_OBJECT
public:
    explicit frmDelete(QWidget *parent = nullptr);

    QLabel *lblQuestion = nullptr;
    QCheckBox *chkDeleteImages = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Shows the dialog modal. Under the test answerer the question is recorded as a Yes/No box
    // titled "Delete Confirmation" and its answer presses "&Yes" or "&No".
    void ShowModal();

    void cmdOK_Click();
    void cmdCancel_Click();
};
