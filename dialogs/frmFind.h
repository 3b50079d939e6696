// The item finder: searches one column of Documents and jumps the main window to a hit.
// It stays open while the user goes from hit to hit; Close only hides it.
#pragma once
#include "platform/collection.h"

class IMainWindow;

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmFind : public QDialog {
    Q_OBJECT
public:
    // Jumps go to `main` (none: a hit cannot be shown); the window belongs to the main window
    // unless another parent is given.
    explicit frmFind(IMainWindow *main, QWidget *parent = nullptr);
    ~frmFind() override;

    // The searchable columns, in the order the field list offers them.
    static const QStringList &SearchFields();

    // Row index of a hit (decimal text) -> its category key, character 11, its item ID.
    const Dictionary<QString> *Results() const { return mdicResults.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cboFields_Click();
    void txtTitle_Change();
    void cmdFind_Click();
    void lstResults_DblClick();
    void cmdCancel_Click();

    void buildWindow();
    void Form_Load();
    void Form_Unload();
    void Find();

    IMainWindow &requireMain() const;

    IMainWindow *m_main = nullptr;
    std::unique_ptr<Dictionary<QString>> mdicResults;
    bool m_unloaded = false;

    QFrame *picBanner = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblSubtitle = nullptr;
    QLabel *imgIcon = nullptr;
    QFrame *lneTop = nullptr;
    QLabel *lblField = nullptr;
    QComboBox *cboFields = nullptr;
    QCheckBox *chkPartial = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtTitle = nullptr;
    QLabel *lblResults = nullptr;
    QListWidget *lstResults = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdCancel = nullptr;
};
