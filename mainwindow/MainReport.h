// The HTML inventory report of the main window: one page for a category, several categories or the
// whole catalogue. The report asks for its scope, has the catalogue read the rows, writes the
// pictures the page shows, and has ReportHtml make the page. The page and its pictures live in the
// private temporary folder until the window unloads.
#pragma once
#include "platform/collection.h"
#include "platform/vbconv.h"

#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPixmap;
class QTreeWidget;
class QWidget;
struct ReportScope;

class MainReport {
public:
    // window: the report's parent; tree: the category tree the scope and the category names come
    // from; status: the status bar's first panel, or null.
    MainReport(QWidget *window, QTreeWidget *tree, const QPixmap &star, std::function<QLabel *()> status);
    ~MainReport();
    MainReport(const MainReport &) = delete;
    MainReport &operator=(const MainReport &) = delete;

    void RunReports(bool bAskScope);
    // The money text of sellPrice - purchasePrice (a loss is negative); "" after a reported failure.
    QString CalculateNetGain(Currency purchasePrice, Currency sellPrice);
    // Deletes the pages and pictures of this run; the list is gone until StartReportImages.
    void DeleteReportImages();
    void StartReportImages();
    // Picture path -> page path of this run; null once deleted.
    const Dictionary<QString> *reportImages() const { return oReportImages.get(); }

private:
    // The selected category's own items (all items for the root), or what the report dialog
    // chooses when asked or when nothing is selected. False when the dialog was cancelled.
    bool ChooseScope(bool bAskScope, ReportScope &scope);

    QWidget *m_window;
    QTreeWidget *m_tree;
    QLabel *picImage; // 16 x 16 star, the picture source of the report's stars
    std::function<QLabel *()> m_status;
    std::unique_ptr<Dictionary<QString>> oReportImages;
};
