// The item naming wizard: gives the chosen items the titles base name + running number
// (Item-0001, Item-0002, ...). All items are renamed together or, on a failure, none.
#pragma once
#include <QDialog>
#include <functional>

class IMainWindow;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmNameWizard : public QDialog {
    Q_OBJECT
public:
    // "Selected items" are those of `main`'s list (none: the option is off); the window belongs to
    // the main window unless another parent is given.
    explicit frmNameWizard(IMainWindow *main, QWidget *parent = nullptr);

    // A new title: the base name as typed and the number with at least four digits.
    static QString ItemTitle(const QString &baseName, qint64 number);

    // False once OK has set the items' new titles going (the list is to be refilled); true when the
    // wizard was cancelled or closed, or found nothing to rename.
    bool cancelled() const { return m_cancelled; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtBaseName_Change();
    void txtIndex_Change();
    void txtIndex_Validate();
    void vsbIndex_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

    void buildWindow();
    void Form_Load();
    void UpdatePreview();

    IMainWindow *m_main = nullptr;
    bool mbUpdating = false; // the scroll bar is writing the index box
    bool m_cancelled = true;

    QFrame *picBanner = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblSubtitle = nullptr;
    QLabel *imgIcon = nullptr;
    QFrame *lneTop = nullptr;
    QGroupBox *fraStepSelection = nullptr;
    QRadioButton *optSelectedImages = nullptr;
    QRadioButton *optAllImages = nullptr;
    QGroupBox *fraName = nullptr;
    QLabel *lblBase = nullptr;
    QLineEdit *txtBaseName = nullptr;
    QLabel *lblIndex = nullptr;
    QLineEdit *txtIndex = nullptr;
    QScrollBar *vsbIndex = nullptr;
    QLabel *lblPreviewTitle = nullptr;
    QLabel *lblPreview = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
