// The inventory report's page: HTML made from the items' rows and the totals, nothing else read.
#pragma once
#include "core/ReportRows.h"

#include <QString>
#include <optional>
#include <vector>

// A picture the page shows: a file name in the page's folder and the size it is shown at.
struct ReportPicture {
    QString fileName; // empty: none
    int width = 0;
    int height = 0;
};

// One item of the page, with what the window adds to its row.
struct ReportPageItem {
    ReportRow row;
    QString categoryName;     // the category's caption, "Uncategorized" for none
    ReportPicture attachment; // a copy of the attached picture, or the icon of its file type
    ReportPicture picture;    // the item's own picture
    QString netGain;          // the money text of a sold item's net gain
};

struct ReportTotals {
    bool allItems = false;             // the page covers the whole catalogue
    Currency inventory;                // the unsold items of the page, web links left out
    std::optional<Currency> catalogue; // every unsold item, for a page of some categories
    QString now;                       // "Details as of ..."
    QString today;                     // the totals' date
};

// The page's whole text. Catalogue text goes in as text, never as markup.
QString ReportHtml(const std::vector<ReportPageItem> &items, const ReportTotals &totals);
