// The report scope dialog: which categories go into the HTML inventory report. The opener reads
// chkAll, the checked rows of lstCategories and CategoryKeys after an OK.
#pragma once
#include "platform/collection.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;

class frmReports : public QDialog {
    Q_OBJECT
public:
    // tvwMain: the main window's category tree, whose nodes become the rows.
    explicit frmReports(QTreeWidget *tvwMain, QWidget *parent = nullptr);
    ~frmReports() override;

    // The category key of a row, by the row's index (from 0) as a 16-bit integer.
    static QString RowKey(qint16 row) { return QString::number(row); }

    // ---- Controls ----
    QFrame *picBanner = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblSubtitle = nullptr;
    QLabel *imgIcon = nullptr;
    QFrame *lneTop = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblCategories = nullptr;
    QListWidget *lstCategories = nullptr;
    QCheckBox *chkAll = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // Row index (RowKey) -> the category key of that row's node; "" for "Uncategorized". Exists
    // from load to unload.
    std::unique_ptr<Dictionary<QString>> CategoryKeys;

    void chkAll_Click();
    void lstCategories_ItemCheck(QListWidgetItem *item);
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    void Form_Unload();
    void UpdateButtons();

    QTreeWidget *m_tvwMain = nullptr;
};
