/*
 * Copies one catalogue row into ItemDetails by column name, so that queries with different column
 * lists can share the same reader. A column the row lacks leaves its member untouched. Dates are
 * taken over without being judged; StoredDate::read checks them later, when a caller needs the
 * moment.
 */
#include "core/ItemDetails.h"

#include "platform/db.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

QDateTime StoredDate::read(bool required) const
{
    if (text.isEmpty()) {
        if (required)
            raiseError(vberr::TypeMismatch);
        return QDateTime();
    }
    // Reached only with text present, so text that is no date raises even when the date is not
    // required.
    if (!when.isValid())
        raiseError(vberr::TypeMismatch);
    return when;
}

void ReadItemDetailsFrom(const db::Recordset &row, ItemDetails &details)
{
    const auto has = [&](const char *column) { return row.hasField(QLatin1String(column)); };
    const auto value = [&](const char *column) -> const db::Value & { return row.field(QLatin1String(column)); };
    const auto text = [&](const char *column, QString &out) {
        if (has(column))
            out = value(column).toString();
    };
    const auto number = [&](const char *column, double &out) {
        // Goes through the text, so a Null or non-numeric value gives 0 instead of raising.
        if (has(column))
            out = Val(value(column).toString());
    };
    const auto date = [&](const char *column, StoredDate &out) {
        if (has(column)) {
            // Text and moment are kept side by side: a bad date can still be shown as stored, and
            // the row still loads.
            out.text = value(column).toString();
            out.when = value(column).toDateTime();
        }
    };
    const auto length = [&](const char *column, qint64 &out) {
        // Null, as for an item without stored bytes, counts as length 0.
        if (has(column))
            out = value(column).isNull() ? 0 : value(column).toInt64();
    };

    details.found = true;
    if (has("rowid"))
        details.rowid = value("rowid").toInt64();
    text("ID", details.id);
    text("Title", details.title);
    text("Publisher", details.publisher);
    text("Source", details.source);
    text("ISBNNumber", details.isbn);
    text("Description", details.description);
    text("Condition", details.condition);
    text("Rating", details.rating);
    text("Genre", details.genre);
    text("RunningTime", details.runningTime);
    number("Type", details.type);
    number("Quantity", details.quantity);
    number("Stars", details.stars);
    date("PublishDate", details.publishDate);
    date("PurchaseDate", details.purchaseDate);
    date("SellDate", details.sellDate);
    text("PurchasePrice", details.purchasePrice);
    text("SellPrice", details.sellPrice);
    if (has("Sold"))
        details.sold = !value("Sold").isNull() && value("Sold").toBool();
    text("FileLocation", details.fileLocation);
    text("FileType", details.fileType);
    length("FileDataLength", details.storedFileLength);
    length("IconDataLength", details.pictureLength);
    if (has("IconData")) {
        const db::Value &picture = value("IconData");
        details.picture = picture.isNull() ? QByteArray() : picture.toBytes();
        // Replaces any IconDataLength read above, so the length matches the bytes held; this step
        // must stay after that one.
        details.pictureLength = details.picture.size();
    }
}
