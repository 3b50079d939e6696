// The delete confirmation: asks before a category (or every item) is deleted and lets the user
// decide whether the category's items go too. Its outcome is the dialog-cancelled flag and the
// DeleteCategoryImages setting; the opener sets the question and hides the check box for the
// two fixed categories.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmDelete : public QDialog {
    Q_OBJECT
public:
    explicit frmDelete(QWidget *parent = nullptr);

    QLabel *imgIcon = nullptr;
    QLabel *lblQuestion = nullptr;
    QCheckBox *chkDeleteImages = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Shows the dialog modal (RunModal).
    void ShowModal();

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
};
