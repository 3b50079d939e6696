/*
 * Decides from an item's type code, sold flag, rating and file location what the details panel
 * says and shows. The functions keep no state and touch no widgets, so they can be called in any
 * order.
 */
#include "controls/DetailsLayout.h"

#include <algorithm>

namespace DetailsLayout {

QString TypeText(int type)
{
    switch (type) {
    case 0: return QStringLiteral("Book, Magazine, Publication");
    case 1: return QStringLiteral("Technical/General Documentation");
    case 2: return QStringLiteral("Catalog");
    case 3: return QStringLiteral("Video");
    case 4: return QStringLiteral("Web Link");
    case 5: return QStringLiteral("Miscellaneous");
    default: return QString();
    }
}

Captions CaptionsFor(int type)
{
    Captions c;
    const bool video = type == 3;
    c.publishDate = video ? QStringLiteral("Released:") : QStringLiteral("Published:");
    c.publisher = video ? QStringLiteral("Manufacturer:") : QStringLiteral("Publisher:");
    c.titleIsLink = type == 4;
    c.title = c.titleIsLink ? QStringLiteral("URL:") : QStringLiteral("Title:");
    return c;
}

Rows RowsFor(int type, bool sold)
{
    Rows r;
    // Only code 4 hides these rows; a code outside 0 to 5 shows them, with the "Title:" and
    // "Published:" captions.
    const bool notLink = type != 4;
    r.picture = r.publishDate = r.publisher = r.purchaseDate = r.purchasePrice = r.condition = notLink;
    r.source = type == 0 || type == 1 || type == 2;
    r.isbn = type == 0;
    r.video = type == 3;
    r.sold = sold;
    return r;
}

// `index` counts from 0, so a rating of 3 lights 0, 1 and 2.
bool StarLit(int stars, int index) { return stars > 0 && index + 1 <= stars; }

QString HeaderText(const QString &fileLocation, bool fileExists)
{
    if (fileLocation.isEmpty())
        return QStringLiteral("Document Details");
    if (!fileExists) {
        // A catalogue made elsewhere may hold either separator.
        const qsizetype cut =
            std::max(fileLocation.lastIndexOf(QLatin1Char('/')), fileLocation.lastIndexOf(QLatin1Char('\\')));
        // Only the name after the last separator is shown: "docs\a.pdf" gives "a.pdf". Without a
        // separator `cut` is -1 and the whole text stays.
        return QStringLiteral("Document Details - File Not Found: ") + fileLocation.mid(cut + 1);
    }
    return QStringLiteral("Document Details - ") + fileLocation;
}

} // namespace DetailsLayout
