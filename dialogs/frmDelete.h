// The delete confirmation: asks before a category (or every item) is deleted and lets the user
// decide whether the category's items go too. The opener gives the question, whether the check
// box is offered (not for the two fixed categories) and the DeleteCategoryImages setting it starts
// from; the answer is whether the user cancelled and the setting as the answer leaves it. Like the
// program's other dialogs it keeps the dialog-cancelled flag up to date.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmDelete : public QDialog {
    Q_OBJECT
public:
    frmDelete(const QString &question, bool offerItems, bool deleteItems, QWidget *parent = nullptr);

    // Shows the dialog modal (RunModal).
    void ShowModal();

    // Whether the dialog was left any other way than by Yes.
    bool cancelled() const { return m_cancelled; }
    // The DeleteCategoryImages setting as the answer leaves it: the check box's state after Yes
    // (also when the box was not offered, which then keeps the setting given), else the setting given.
    bool deleteItems() const { return m_deleteItems; }

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel *imgIcon = nullptr;
    QLabel *lblQuestion = nullptr;
    QCheckBox *chkDeleteImages = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    bool m_cancelled = true;
    bool m_deleteItems = false;
};
