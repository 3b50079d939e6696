// The inventory report's items as rows of values, read through the catalogue module (basCatalogue):
// the items of its scope with every column the page shows (never the stored files themselves), the
// value of the whole inventory, and an item's picture written out for the page.
#pragma once
#include "platform/db.h"
#include "platform/vbconv.h"

#include <QStringList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The items a report covers: all of them, or those of the listed categories.
struct ReportScope {
    bool allItems = false;
    QStringList storedCategories; // as stored (StoredCategoryOf)
};

// One item as the report shows it.
struct ReportRow {
    qint64 rowid = 0;
    QString id;
    QString title;
    QString category;
    int type = 0;
    QString description;
    QString isbn;
    db::Value publishDate;
    QString condition;
    QString publisher;
    QString source;
    QString fileLocation;
    QString fileType;
    db::Value purchaseDate;
    db::Value sellDate;
    bool sold = false;
    Currency sellPrice;
    Currency purchasePrice;
    double quantity = 0; // as stored: the item counts quantity + 1 times
    QString genre;
    QString rating;
    double stars = 0;
    qint64 fileDataLength = 0;
    qint64 iconDataLength = 0;
};

// The scope's items, by category, then title in the user's order.
std::vector<ReportRow> ReadReportItems(const ReportScope &scope);

// The value an unsold item adds to the inventory: price x (stored quantity + 1), rounded to currency.
Currency InventoryValue(Currency purchasePrice, double quantity);
// The sum of two amounts; an overflow raises error 6.
Currency AddAmounts(Currency a, Currency b);

// The value of every unsold item of the catalogue, web links included; none when the catalogue
// has no items. progress runs every few hundred rows, so that a caller can let its window paint.
std::optional<Currency> CatalogueInventoryValue(const std::function<void()> &progress = {});

// Writes the item's picture (IconData) to destination; False, and nothing written, without one.
bool ExtractReportPicture(const QString &itemID, const QString &destination);
