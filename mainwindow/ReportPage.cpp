/*
 * Builds the inventory page as one string and neither queries the catalogue nor writes to disk.
 * ReportHtml writes the head, has ItemHtml turn each item into a block, then adds the totals it
 * was handed without summing anything itself. ItemHtml puts its block together from small helpers
 * that return finished fragments, and the document type decides which of them appear. Escaping
 * happens at the point of use: catalogue text goes through Html first, while Cell inserts its
 * arguments as they come, so a new text field needs its own Html call.
 */
#include "mainwindow/ReportPage.h"

#include "core/DocumentItem.h"
#include "core/Globals.h"
#include "core/basMain.h"
#include "core/basPublic.h"
#include "platform/shell.h"
#include "platform/vbconv.h"

#include <QUrl>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Catalogue text goes into the page as text, never as markup: &, <, > and " become entities.
QString Html(const QString &text) { return text.toHtmlEscaped(); }

QString Quoted(const QString &text) { return DoubleQuote(text); }

// Dates in the system's general date format; text that is no date is shown as it was stored.
QString DateText(const db::Value &value)
{
    if (value.isNull())
        return QString();
    const QDateTime moment = value.toDateTime();
    // The result is not escaped, and it can be raw stored text, so callers pass it through Html.
    return moment.isValid() ? FormatGeneralDate(moment) : value.toString();
}

QString Money(Currency amount) { return FormatMoney(QVariant::fromValue(amount)); }

QString TypeLine(int type)
{
    // A type outside the text table drops the whole line, its break included, and never reaches
    // the lookup below.
    if (type < 0 || type >= kDocumentationTypeTexts.size())
        return QString();
    return QStringLiteral("<B>Documentation Type: </B>") + kDocumentationTypeTexts[type] + QStringLiteral("<BR>")
           + kCrLf;
}

// The file name is escaped before it is quoted, so a quote mark in it becomes an entity and cannot
// end the SRC attribute. alt is not escaped; both callers pass fixed text. Callers also check
// first that there is a picture.
QString PictureLine(const QString &alt, const ReportPicture &picture)
{
    return QStringLiteral("<IMG ALT=") + Quoted(alt) + QStringLiteral(" WIDTH=")
           + Quoted(QString::number(picture.width)) + QStringLiteral(" HEIGHT=")
           + Quoted(QString::number(picture.height)) + QStringLiteral(" BORDER=") + Quoted("0")
           + QStringLiteral(" SRC=") + Quoted(Html(picture.fileName)) + QStringLiteral("></IMG><BR><BR>") + kCrLf;
}

// Makes one caption and value pair, which takes two table columns. Most rows hold two pairs, so
// callers open the TR before the first and close it after the second.
QString Cell(const QString &caption, const QString &value)
{
    return QStringLiteral("<TD WIDTH=") + Quoted("175") + QStringLiteral("><B>") + caption
           + QStringLiteral("</B></TD><TD>") + value + QStringLiteral("</TD>");
}

QString EmptyCells() { return QStringLiteral("<TD WIDTH=") + Quoted("175") + QStringLiteral("></TD><TD></TD>"); }

QString ItemHtml(const ReportPageItem &item, int i, int n)
{
    const ReportRow &row = item.row;
    const int type = row.type;
    const bool webLink = type == dtWebLink;
    const bool video = type == dtVideo;
    QString body;

    // Heading, category and type.
    body += QStringLiteral("<P ALIGN=") + Quoted("LEFT") + QStringLiteral(">") + kCrLf + QStringLiteral("<HR>") + kCrLf;
    body += QStringLiteral("<B>Item Details (") + QString::number(i) + QStringLiteral(" of ") + QString::number(n)
            + QStringLiteral(")</B> - ") + Html(item.categoryName) + QStringLiteral("<BR>") + kCrLf;
    body += TypeLine(type);

    // A web link keeps its address in title, and gets no condition or quantity line.
    if (!webLink) {
        body += QStringLiteral("<B>Title:</B> ") + Html(row.title) + QStringLiteral("<BR>") + kCrLf;
        body += QStringLiteral("<B>Condition:</B> ") + Html(row.condition) + QStringLiteral("<BR>") + kCrLf;
        // The row holds one less than the number shown: a stored 0 prints 1, a stored 4 prints 5.
        body += QStringLiteral("<B>Quantity:</B> ") + QString::number(qint64(row.quantity + 1))
                + QStringLiteral("<BR><BR>") + kCrLf;
    } else if (const QUrl link = WebLinkUrl(row.title); link.isValid()) {
        // The address by the one rule for web links; a script or file link stays plain text.
        body += QStringLiteral("<B>URL: </B><A target=") + Quoted("_blank") + QStringLiteral(" href=")
                + Quoted(Html(link.toString(QUrl::FullyEncoded))) + QStringLiteral(">") + Html(row.title)
                + QStringLiteral("</A><BR>") + kCrLf;
    } else {
        body += QStringLiteral("<B>URL: </B>") + Html(row.title) + QStringLiteral("<BR>") + kCrLf;
    }

    if (!item.attachment.fileName.isEmpty())
        body += PictureLine(QStringLiteral("File Reference Attached"), item.attachment);

    // Trim serves the test only: a description of nothing but blanks gets the substitute sentence,
    // any other goes in untrimmed.
    body += QStringLiteral("<P><B>Description:</B><I> ")
            + (Trim(row.description).isEmpty() ? QStringLiteral("No description available for this item.")
                                               : Html(row.description))
            + QStringLiteral("</I></P>") + kCrLf;

    if (!item.picture.fileName.isEmpty())
        body += PictureLine(QStringLiteral("Meta Image"), item.picture);

    // The figures.
    body += QStringLiteral("<TABLE CELLPADDING=") + Quoted("0") + QStringLiteral(" CELLSPACING=") + Quoted("0")
            + QStringLiteral(" WIDTH=") + Quoted("580") + QStringLiteral(" BORDER=") + Quoted("0") + QStringLiteral(">")
            + kCrLf;
    // A web link has no figures. The table tags are written outside this test, so they pair up for
    // it too, around an empty table.
    if (!webLink) {
        body +=
            QStringLiteral("<TR>")
            + Cell(video ? QStringLiteral("Released:") : QStringLiteral("Published:"), Html(DateText(row.publishDate)))
            + kCrLf;
        body += Cell(video ? QStringLiteral("Manufacturer:") : QStringLiteral("Publisher:"), Html(row.publisher))
                + QStringLiteral("</TR>") + kCrLf;
        if (video) {
            body += QStringLiteral("<TR>") + Cell(QStringLiteral("Genre:"), Html(row.genre)) + kCrLf;
            body += Cell(QStringLiteral("Rating:"), Html(row.rating)) + QStringLiteral("</TR>") + kCrLf;
            body += QStringLiteral("<TR><TD WIDTH=") + Quoted("175") + QStringLiteral("><B>Stars: </B></TD><TD>");
            // The loop draws whole stars: 3.5 gives 3, and anything below 1 gives none. The cap
            // bounds the loop, so a stored 40000 stops at 32767.
            const double stars = std::min(row.stars, 32767.0);
            for (int k = 1; k <= stars; ++k)
                body += QStringLiteral("<IMG BORDER=") + Quoted("0") + QStringLiteral(" SRC=") + Quoted("star.bmp")
                        + QStringLiteral("></IMG>");
            body += QStringLiteral("</TD><TD>&nbsp;</TD></TR>") + kCrLf;
        }
        // One row varies with the type: the ISBN, the source, or blank cells for the remaining
        // types. A video gets none of these, since its genre, rating and stars rows are already
        // written.
        if (type == dtBookMagazinePublication) {
            body += QStringLiteral("<TR>") + Cell(QStringLiteral("ISBN Number:"), Html(row.isbn)) + kCrLf;
            body += EmptyCells() + QStringLiteral("</TR>") + kCrLf;
        } else if (type == dtTechnicalGeneralDocumentation || type == dtCatalog) {
            body += QStringLiteral("<TR>") + Cell(QStringLiteral("Source:"), Html(row.source)) + QStringLiteral("</TR>")
                    + kCrLf;
        } else if (!video) {
            body += QStringLiteral("<TR>") + EmptyCells() + QStringLiteral("</TR>") + kCrLf;
        }
        body +=
            QStringLiteral("<TR>") + Cell(QStringLiteral("Purchase Date:"), Html(DateText(row.purchaseDate))) + kCrLf;
        body += Cell(QStringLiteral("Purchase Price:"), Money(row.purchasePrice)) + QStringLiteral("</TR>") + kCrLf;
        if (row.sold) {
            body += QStringLiteral("<TR>") + Cell(QStringLiteral("Sell Date:"), Html(DateText(row.sellDate))) + kCrLf;
            body += Cell(QStringLiteral("Sell Price:"), Money(row.sellPrice)) + QStringLiteral("</TR>") + kCrLf;
            body += QStringLiteral("<TR>") + Cell(QStringLiteral("Net Gain:"), item.netGain)
                    + QStringLiteral("<TD>&nbsp;</TD>") + kCrLf;
            body += QStringLiteral("<B>Net Gain:</B> ") + item.netGain + QStringLiteral("<BR>") + kCrLf;
        }
    }
    body += QStringLiteral("</TABLE>") + kCrLf;
    return body;
}

} // namespace

QString ReportHtml(const std::vector<ReportPageItem> &items, const ReportTotals &totals)
{
    QString page = QStringLiteral("<HTML><HEAD><META CHARSET=") + Quoted("UTF-8") + QStringLiteral("><TITLE>")
                   + kProductName + QStringLiteral(" Report</TITLE></HEAD><BODY>") + kCrLf;
    page += QStringLiteral("<CENTER><H1>") + kProductName + QStringLiteral(" Item Report<br></H1>") + kCrLf;
    page += QStringLiteral("<I>Details as of ") + totals.now + QStringLiteral("</I></CENTER>") + kCrLf;

    const int n = int(items.size());
    // Items are numbered from 1, so three of them read 1 of 3 to 3 of 3. With no items the page
    // still gets its head and totals.
    for (int i = 0; i < n; ++i)
        page += ItemHtml(items[size_t(i)], i + 1, n);

    // ---- Totals ----
    const QString notSold = QStringLiteral(" <I>(total includes only items currently in inventory; not sold)</I><BR>");
    // A page of the whole catalogue needs one figure, so totals.catalogue is ignored there even
    // when set. Otherwise the page's own total comes first, and the catalogue's follows only if it
    // was supplied.
    if (totals.allItems) {
        page += QStringLiteral("<P><HR><BR><B>Inventory Value as of ") + totals.today + QStringLiteral(":</B> ")
                + Money(totals.inventory) + notSold + kCrLf;
    } else {
        page += QStringLiteral("<P><HR><BR><B>Category-Specific Inventory Value as of ") + totals.today
                + QStringLiteral(":</B> ") + Money(totals.inventory) + notSold + kCrLf;
        if (totals.catalogue)
            page += QStringLiteral("<P><B>Inventory Value as of ") + totals.today + QStringLiteral(":</B> ")
                    + Money(*totals.catalogue) + notSold + kCrLf;
    }
    return page + QStringLiteral("</BODY></HTML>");
}
