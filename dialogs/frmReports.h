// The report scope dialog: which categories go into the HTML inventory report. It lists the
// categories it is given and, after an OK, hands back the chosen scope.
#pragma once
#include "core/ReportRows.h"
#include "platform/collection.h"

#include <QDialog>
#include <QList>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// One node of the category tree, in the tree's order (every level, each node before its children).
struct ReportCategory {
    QString key;           // the node's key: "ROOT" for All Items, "NOCATEGORY" for Uncategorized
    QString text;          // what the tree shows
    bool selected = false; // the tree's selected node
};

class frmReports : public QDialog {
    Q_OBJECT
public:
    // categories: the category tree's nodes; every one but the root becomes a row.
    explicit frmReports(const QList<ReportCategory> &categories, QWidget *parent = nullptr);
    ~frmReports() override;

    // What the user chose: every item when chkAll is checked, otherwise the categories of the
    // checked rows in the list's order ("" for Uncategorized). Read it after an OK.
    ReportScope scope() const;

private:
    void chkAll_Click();
    void lstCategories_ItemCheck(QListWidgetItem *item);
    void cmdOK_Click();
    void cmdCancel_Click();

    void Form_Load();
    void Form_Unload();
    void UpdateButtons();

    // The category key of a row, by the row's index (from 0) as a 16-bit integer.
    static QString RowKey(qint16 row) { return QString::number(row); }

    QList<ReportCategory> m_categories;
    // Row index (RowKey) -> the category key of that row's node; "" for "Uncategorized". Exists
    // from load to unload.
    std::unique_ptr<Dictionary<QString>> CategoryKeys;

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
};
