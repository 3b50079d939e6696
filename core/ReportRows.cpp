/*
 * Turns the catalogue's stored rows into typed values for the report and adds up what the unsold
 * items are worth. ReadReportItems copies a recordset into rows held in memory, while
 * CatalogueInventoryValue walks a cursor and keeps just a running total. Both convert through the
 * same helpers, so a price, a quantity or a Sold flag reads alike in the list and in the total.
 */
#include "core/ReportRows.h"

#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basMain.h"
#include "platform/vberror.h"

namespace {

// A money column as currency: empty or not a number counts as 0.
Currency Amount(const db::Value &value)
{
    if (value.isNull())
        return Currency();
    // A value already of currency type is carried over as its raw ten-thousandths, with no detour
    // through text.
    if (value.type() == db::FieldType::Currency)
        return Currency::fromRaw(value.toCurrency().tenThousandths);
    return NullToCurrency(value.toString()).value<Currency>();
}

// Stars and Quantity are read as text and converted to numbers; empty reads as 0.
double Number(const db::Value &value) { return Val(value.toString()); }

// A null flag counts as not sold, so such an item still adds to the inventory value.
bool IsSold(const db::Value &value) { return !value.isNull() && value.toBool(); }

} // namespace

std::vector<ReportRow> ReadReportItems(const ReportScope &scope)
{
    std::unique_ptr<db::Recordset> rs = ReadReportRows(scope.allItems, scope.storedCategories);
    std::vector<ReportRow> rows;
    if (!RecordsetContainsData(rs))
        return rows;
    for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
        const auto field = [&](const char *column) { return rs->field(QLatin1String(column)); };
        const auto text = [&](const char *column) { return field(column).toString(); };
        ReportRow row;
        row.rowid = field("rowid").toInt64();
        row.id = text("ID");
        row.title = text("Title");
        row.category = text("Category");
        row.type = field("Type").toInt();
        row.description = text("Description");
        row.isbn = text("ISBNNumber");
        row.publishDate = field("PublishDate");
        row.condition = text("Condition");
        row.publisher = text("Publisher");
        row.source = text("Source");
        row.fileLocation = text("FileLocation");
        row.fileType = text("FileType");
        row.purchaseDate = field("PurchaseDate");
        row.sellDate = field("SellDate");
        row.sold = IsSold(field("Sold"));
        row.sellPrice = Amount(field("SellPrice"));
        row.purchasePrice = Amount(field("PurchasePrice"));
        row.quantity = Number(field("Quantity"));
        row.genre = text("Genre");
        row.rating = text("Rating");
        row.stars = Number(field("Stars"));
        row.fileDataLength = field("FileDataLength").toInt64();
        row.iconDataLength = field("IconDataLength").toInt64();
        rows.push_back(std::move(row));
    }
    return rows;
}

Currency InventoryValue(Currency purchasePrice, double quantity)
{
    // A price of 5.00 with a stored quantity of 2 gives 15.00; an empty quantity reads as 0 and
    // counts the item once.
    return Currency::fromDouble(purchasePrice.toDouble() * (quantity + 1));
}

Currency AddAmounts(Currency a, Currency b)
{
    // Added as raw 64-bit integers, so the sum is exact and an overflow is caught before a wrapped
    // total can be used.
    qint64 sum = 0;
    if (__builtin_add_overflow(a.raw, b.raw, &sum))
        raiseError(vberr::Overflow, QStringLiteral("Overflow"));
    return Currency::fromRaw(sum);
}

std::optional<Currency> CatalogueInventoryValue(const std::function<void()> &progress)
{
    const std::unique_ptr<db::Cursor> all = ReadInventoryValues();
    Currency total;
    qint64 rows = 0;
    while (all->next()) {
        ++rows;
        // The columns go by position, 0 Sold, 1 purchase price, 2 quantity, and must keep the
        // order in which ReadInventoryValues delivers them.
        if (!IsSold(all->field(0)))
            total = AddAmounts(total, InventoryValue(Amount(all->field(1)), Number(all->field(2))));
        // Sold rows count here too, so progress runs at rows 256, 512 and so on, whatever was
        // added.
        if (progress && rows % 256 == 0)
            progress();
    }
    // Tells an empty catalogue from one whose items are all sold, which gives a total of 0.
    if (rows == 0)
        return std::nullopt;
    return total;
}

bool ExtractReportPicture(const QString &itemID, const QString &destination)
{
    std::unique_ptr<db::Recordset> rs = ReadItemRow(itemID);
    return RecordsetContainsData(rs) && ExtractDatabaseFile(*rs, destination, true);
}
