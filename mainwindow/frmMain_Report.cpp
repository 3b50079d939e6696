// The HTML inventory report: one page for a category, several categories or the whole catalogue,
// with each item's fields, pictures, stars, figures and net gain, then the inventory totals. The
// page and its pictures live in the private temporary folder until the window unloads.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basError.h"
#include "core/DocumentItem.h"
#include "core/basImage.h"
#include "core/basMain.h"
#include "core/basPublic.h"
#include "dialogs/frmReports.h"
#include "controls/CategoryTree.h"
#include "platform/fs.h"
#include "platform/modal.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/statusbar.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStringEncoder>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <exception>
#include <limits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kShowNormal = 1;
// In pixels, applied to each side on its own: an attached picture of 40 x 200 is shown at 75 x
// 200.
constexpr int kMinimumAttachmentSize = 75;

// Catalogue text goes into the page as text, never as markup: &, <, > and " become entities.
QString Html(const QString &text) { return text.toHtmlEscaped(); }

// For attribute values; stored text is passed through Html before it gets here.
QString Quoted(const QString &text) { return DoubleQuote(text); }

// Dates in the system's general date format; text that is no date is shown as it was stored.
QString DateText(const db::Value &value)
{
    if (value.isNull())
        return QString();
    const QDateTime moment = value.toDateTime();
    return moment.isValid() ? FormatGeneralDate(moment) : value.toString();
}

// A money column as currency: empty or not a number counts as 0.
Currency Amount(const db::Value &value)
{
    if (value.isNull())
        return Currency();
    // A currency column is taken over as its whole number of ten-thousandths, so 12.5 arrives as
    // raw 125000 without a detour through text or floating point.
    if (value.type() == db::FieldType::Currency)
        return Currency::fromRaw(value.toCurrency().tenThousandths);
    return NullToCurrency(value.toString()).value<Currency>();
}

// Stars and Quantity are read as text and converted to numbers; empty reads as 0.
double Number(const db::Value &value) { return Val(value.toString()); }

// Null counts as not sold, so an item whose flag was never set stays in the inventory totals.
bool IsSold(const db::Value &value) { return !value.isNull() && value.toBool(); }

// The value an unsold item adds to the inventory: price x (stored quantity + 1), rounded to currency.
Currency InventoryValue(const db::Recordset &rs)
{
    // The stored quantity is one less than the number of copies. A stored 2 at a price of 5.00
    // gives 3 x 5.00 = 15.00, and an empty or zero quantity still counts as one copy.
    const double quantity = Number(rs.field(QStringLiteral("Quantity"))) + 1;
    return Currency::fromDouble(Amount(rs.field(QStringLiteral("PurchasePrice"))).toDouble() * quantity);
}

// Sums the raw ten-thousandths exactly. A sum that does not fit 64 bits raises an error instead of
// wrapping round, which ends the whole report in RunReports' handler.
Currency Add(Currency a, Currency b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a.raw, b.raw, &sum))
        raiseError(vberr::Overflow, QStringLiteral("Overflow"));
    return Currency::fromRaw(sum);
}

QString Money(Currency amount) { return FormatMoney(QVariant::fromValue(amount)); }

// A stored extension reduced to letters and digits, so that it can only name a file in our folder.
QString SafeExtension(const QString &fileType)
{
    QString ext;
    // Dots, slashes and non-ASCII letters are dropped and the case is kept: "J.P/G" becomes "JPG"
    // and ".." becomes empty, so callers must cope with an empty result.
    for (QChar ch : fileType)
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            ext += ch;
    return ext;
}

// Strips the space character alone, unlike QString::trimmed, so tabs and line breaks survive. Text
// made up of spaces gives an empty string, because start runs up to end and the second loop stops
// at once.
QString TrimSpaces(const QString &text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// A type outside the table of texts gives an empty string, so the page leaves the line out and the
// table is never indexed out of range.
QString TypeLine(int type)
{
    if (type < 0 || type >= kDocumentationTypeTexts.size())
        return QString();
    return QStringLiteral("<B>Documentation Type: </B>") + kDocumentationTypeTexts[type] + QStringLiteral("<BR>") + kCrLf;
}

// The source is a bare file name, which the browser resolves against the page's own folder; page
// and pictures therefore have to stay together.
QString PictureLine(const QString &alt, int width, int height, const QString &fileName)
{
    return QStringLiteral("<IMG ALT=") + Quoted(alt) + QStringLiteral(" WIDTH=") + Quoted(QString::number(width))
        + QStringLiteral(" HEIGHT=") + Quoted(QString::number(height)) + QStringLiteral(" BORDER=") + Quoted("0")
        + QStringLiteral(" SRC=") + Quoted(Html(fileName)) + QStringLiteral("></IMG><BR><BR>") + kCrLf;
}

// The report width as read from the settings: a hand-edited config.ini may hold 0, a negative or a
// huge value, so it is kept to a sensible range, as the thumbnail sizes are.
int ReportImageLimit() { return std::clamp(g.settings.ReportImageSize, 16, 4096); }

// A picture keeps its size up to the report width; a wider one is fitted into the square.
void FitReportPicture(int width, int height, int &outWidth, int &outHeight)
{
    // The original size is the default; the resize call below replaces it for pictures that are
    // too wide.
    outWidth = width;
    outHeight = height;
    const int limit = ReportImageLimit();
    // Width alone decides. With a limit of 400, a picture of 300 x 2000 keeps its full height,
    // while one of 800 x 600 is fitted.
    if (width > limit)
        GetImageResizeCoordinates(width, height, limit, limit, outWidth, outHeight);
}

// Deletes a file of ours in the temporary folder when it exists, even a read-only one.
void DeleteIfPresent(const FileSystemObject &fs, const QString &path)
{
    if (fs.FileExists(path))
        fs.DeleteFile(path, true);
}

// Gives two table cells, the caption and its value, so two calls fill a row of four columns. The
// value goes in as it is, so stored text must be escaped by the caller.
QString Cell(const QString &caption, const QString &value)
{
    return QStringLiteral("<TD WIDTH=") + Quoted("175") + QStringLiteral("><B>") + caption + QStringLiteral("</B></TD><TD>")
        + value + QStringLiteral("</TD>");
}

// The same two columns as Cell but blank, to keep a half-filled row aligned with the others.
QString EmptyCells() { return QStringLiteral("<TD WIDTH=") + Quoted("175") + QStringLiteral("></TD><TD></TD>"); }

} // namespace

// Settles the scope, reserves a page name, reads the rows and builds the whole page in memory;
// only then is the file written and opened in the browser. With bAskScope false the selected tree
// node sets the scope, and the dialog is shown when nothing is selected or bAskScope is true. A
// VbError or standard exception raised on the way is reported here and takes the reserved page
// with it.
void frmMain::RunReports(bool bAskScope)
{
    if (!CatalogueIsOpen())
        return;

    // Non-zero while a start-up of the image library still needs its shutdown. It is declared
    // outside the try so the handlers can see it, and zeroed after the normal shutdown so they do
    // not repeat it.
    qint32 gdiToken = 0;
    // Can be null, so it is tested before each use.
    QLabel *status = StatusPanel1();
    QString page;
    // A run that fails leaves no page behind: the reserved name goes with it.
    const auto dropPage = [&page] {
        // The name is captured by reference: it is empty until a page has been reserved, and a
        // failure before that point has nothing to delete.
        if (!page.isEmpty())
            QFile::remove(page);
    };
    try {
        // ---- Scope ----
        bool allItems = false;
        QStringList categories; // as stored
        QTreeWidgetItem *selected = tvwMain->currentItem();
        if (!bAskScope && selected) {
            const QString key = CategoryTree::NodeKey(selected);
            // The root node stands for the whole catalogue; any other node is translated into the
            // category name as stored.
            if (key.compare(QLatin1String("ROOT"), Qt::CaseInsensitive) == 0) {
                allItems = true;
            } else {
                // Only the category's own items, not those of its sub-categories.
                categories << StoredCategoryOf(key);
            }
        } else {
            auto *dialog = new frmReports(tvwMain, this);
            // The choices are read from the dialog's own widgets after it closes, so it must not
            // be unloaded before the scope has been copied out.
            RunModal(*dialog);
            // At this point no page name is reserved and the pointer is unchanged, so unloading
            // the dialog is all the clean-up a cancelled run needs.
            if (g.bCancelled) {
                UnloadForm(dialog);
                return;
            }
            if (dialog->chkAll->isChecked()) {
                allItems = true;
            } else {
                if (!dialog->CategoryKeys)
                    raiseError(91, QStringLiteral("Object variable or With block variable not set"));
                for (int i = 0; i < dialog->lstCategories->count(); ++i) {
                    if (dialog->lstCategories->item(i)->checkState() != Qt::Checked)
                        continue;
                    // A ticked row leads to its category through the row's key, so the text shown
                    // in the list plays no part.
                    categories << dialog->CategoryKeys->Item(frmReports::RowKey(qint16(i)));
                }
            }
            UnloadForm(dialog);
        }

        // Paints the area the dialog covered right away, because the work that follows keeps the
        // event loop from doing it.
        repaint();
        FileSystemObject fs;
        const QString tempFolder = fs.GetSpecialFolder(FileSystemObject::TemporaryFolder);
        // The name is reserved as a file on disk, so a run that ends without a report has to
        // remove it again.
        page = GetUniqueFileName(QStringLiteral(".html"), false, QString());
        if (page.isEmpty())
            return; // reported by GetUniqueFileName
        SetHourglassPointer();
        if (status)
            status->setText(QStringLiteral("Generating report, please wait..."));

        std::unique_ptr<db::Recordset> rs = ReadReportRows(allItems, categories);
        if (!RecordsetContainsData(rs)) {
            QFile::remove(page); // the reserved name: no report, no file
            MsgBox(QStringLiteral("There are no images available in ") + kProductName + QLatin1Char('.'),
                   vb::vbExclamation, QStringLiteral("Report"));
            if (status)
                status->clear();
            SetDefaultPointer();
            return;
        }

        // Kept as a member from one run to the next, since earlier pages may still be open in the
        // browser. It maps the path of each picture to the page that uses it, ignoring case, and
        // DeleteReportImages works from this list.
        if (!oReportImages)
            oReportImages = std::make_unique<Dictionary<QString>>(Dictionary<QString>::TextCompare);
        const auto registerFile = [&](const QString &path) {
            // A file that was not written is left out, and a path already listed keeps the page it
            // was first listed with.
            if (fs.FileExists(path) && !oReportImages->Exists(path))
                oReportImages->Add(path, page);
        };

        // Started after the exit for an empty result, so that exit has no shutdown to do.
        gdiToken = InitGDIPlus();
        const int n = rs->recordCount();
        // A fixed name, because the star cells further down refer to it literally; it has to match
        // the text there.
        const QString starPath = fs.BuildPath(tempFolder, QStringLiteral("star.bmp"));
        // Removing the star of an earlier run first means that a failed save cannot pass off the
        // old file as the new one.
        DeleteIfPresent(fs, starPath);
        {
            // The star on white: a bitmap keeps no transparency.
            QImage star(16, 16, QImage::Format_RGB32);
            star.fill(Qt::white);
            QPainter painter(&star);
            painter.drawPixmap(0, 0, picImage->pixmap());
            // The painter must let go of the image before it is saved.
            painter.end();
            star.save(starPath, "BMP");
        }
        registerFile(starPath);

        const QString now = FormatGeneralDate(QDateTime::currentDateTime());
        QString head = QStringLiteral("<HTML><HEAD><META CHARSET=") + Quoted("UTF-8") + QStringLiteral("><TITLE>")
            + kProductName + QStringLiteral(" Report</TITLE></HEAD><BODY>") + kCrLf;
        head += QStringLiteral("<CENTER><H1>") + kProductName + QStringLiteral(" Item Report<br></H1>") + kCrLf;
        head += QStringLiteral("<I>Details as of ") + now + QStringLiteral("</I></CENTER>") + kCrLf;
        QString body;
        // Covers the unsold items in scope other than web links, and starts at zero.
        Currency total;

        int i = 0;
        QElapsedTimer sincePainted;
        sincePainted.start();
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext()) {
            ++i;
            // Two readers for the current row: text gives the raw value for tests and file names,
            // html the same value escaped for the page.
            const auto text = [&](const char *column) { return rs->field(QLatin1String(column)).toString(); };
            const auto html = [&](const char *column) { return Html(text(column)); };
            const int type = rs->field(QStringLiteral("Type")).toInt();
            const bool webLink = type == dtWebLink;
            const bool video = type == dtVideo;
            const bool sold = IsSold(rs->field(QStringLiteral("Sold")));
            const QString title = text("Title");
            if (status)
                status->setText(QStringLiteral("Generating report (") + title + QStringLiteral("), please wait..."));
            // A large report takes a while: the window paints its progress between items (input waits).
            if (sincePainted.elapsed() >= 40) {
                // Leaving input events out keeps a click or key press from re-entering this method
                // while its record set is half read. The timer restarts after the painting, so
                // that time does not count towards the next 40 ms.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePainted.restart();
            }
            if (!webLink && !sold)
                total = Add(total, InventoryValue(*rs));

            // Heading, category and type.
            const QString category = text("Category");
            // Stands for items without a category when the tree has no node for them, and equally
            // for a stored category that the tree does not hold.
            QString categoryName = QStringLiteral("Uncategorized");
            const QTreeWidgetItem *node =
                CategoryTree::FindNode(tvwMain, category.isEmpty() ? QStringLiteral("NOCATEGORY") : category);
            if (node)
                categoryName = node->text(0);
            body += QStringLiteral("<P ALIGN=") + Quoted("LEFT") + QStringLiteral(">") + kCrLf + QStringLiteral("<HR>")
                + kCrLf;
            body += QStringLiteral("<B>Item Details (") + QString::number(i) + QStringLiteral(" of ") + QString::number(n)
                + QStringLiteral(")</B> - ") + Html(categoryName) + QStringLiteral("<BR>") + kCrLf;
            body += TypeLine(type);

            if (!webLink) {
                body += QStringLiteral("<B>Title:</B> ") + Html(title) + QStringLiteral("<BR>") + kCrLf;
                body += QStringLiteral("<B>Condition:</B> ") + html("Condition") + QStringLiteral("<BR>") + kCrLf;
                // One is added as in InventoryValue, so a stored 0 is shown as 1. The conversion
                // drops any fraction: a stored 1.5 becomes 2.5 and is shown as 2.
                body += QStringLiteral("<B>Quantity:</B> ")
                    + QString::number(qint64(Number(rs->field(QStringLiteral("Quantity"))) + 1))
                    + QStringLiteral("<BR><BR>") + kCrLf;
            } else if (const QUrl link = WebLinkUrl(title); link.isValid()) {
                // The address by the one rule for web links; a script or file link stays plain text.
                body += QStringLiteral("<B>URL: </B><A target=") + Quoted("_blank") + QStringLiteral(" href=")
                    + Quoted(Html(link.toString(QUrl::FullyEncoded))) + QStringLiteral(">") + Html(title)
                    + QStringLiteral("</A><BR>") + kCrLf;
            } else {
                body += QStringLiteral("<B>URL: </B>") + Html(title) + QStringLiteral("<BR>") + kCrLf;
            }

            // The attached file: a copy of a picture, or the icon of its file type.
            const QString fileLocation = text("FileLocation");
            // An attachment exists either as bytes stored in the catalogue or as a path to a file
            // elsewhere; one of the two is enough.
            if (rs->field(QStringLiteral("FileDataLength")).toInt64() > 0 || !fileLocation.isEmpty()) {
                // Cleaned before any use, since it becomes part of file names below. It carries no
                // leading dot, which is why one is put in front for the calls that need it.
                const QString ext = SafeExtension(text("FileType"));
                QString pictureFile;
                int width = 0, height = 0;
                if (IsImageExtension(ext)) {
                    const QString requested = GetUniqueFileName(QLatin1Char('.') + ext, false, QString());
                    // The export gets its own copy of the name, so the reserved one stays known
                    // for the comparison and the removal below.
                    QString destination = requested;
                    bool isLink = false;
                    const bool exported =
                        !requested.isEmpty() && ExportFile(text("ID"), destination, width, height, isLink);
                    // The picture is used when the export succeeded, is not a link and still names
                    // the reserved file. Otherwise destination may be the user's own file, which
                    // must neither be shown as a copy nor listed for deletion.
                    if (exported && !isLink && destination == requested) {
                        if (width <= 0 || height <= 0) {
                            // A referenced file copied here: ExportFile knows no stored size for it.
                            QString e;
                            qint64 size = 0;
                            float w = 0, h = 0;
                            GetFileProperties(requested, e, size, w, h);
                            width = int(RoundHalfEven(w));
                            height = int(RoundHalfEven(h));
                        }
                        // The same variables can serve as input and output because the two inputs
                        // are passed by value.
                        FitReportPicture(width, height, width, height);
                        // Applied after the fitting, so the minimum wins over the report width:
                        // with a limit of 16, a picture 500 wide is still shown 75 wide. Each side
                        // is raised separately, so a narrow picture may lose its proportions.
                        width = std::max(width, kMinimumAttachmentSize);
                        height = std::max(height, kMinimumAttachmentSize);
                        registerFile(requested);
                        if (fs.FileExists(requested))
                            pictureFile = requested;
                    } else if (!requested.isEmpty()) {
                        QFile::remove(requested); // only the name we reserved; the item's own file is left alone
                    }
                } else {
                    const QPixmap icon = GetTypeIcon(QLatin1Char('.') + ext, SHGFI_LARGEICON);
                    if (!icon.isNull()) {
                        // A file without a type still gets a name of its own ("-" is never part of a type).
                        const QString iconPath = fs.BuildPath(
                            tempFolder, (ext.isEmpty() ? QStringLiteral("no-type") : ext) + QStringLiteral(".ico"));
                        // Items of one type share one icon file, for example "pdf.ico", and each
                        // such item writes it afresh.
                        DeleteIfPresent(fs, iconPath);
                        icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(iconPath, "ICO");
                        registerFile(iconPath);
                        if (fs.FileExists(iconPath)) {
                            pictureFile = iconPath;
                            // The page shows icons at a fixed 32 x 32, without the report width or
                            // the minimum for pictures.
                            width = 32;
                            height = 32;
                        }
                    }
                }
                // Still empty when a step above gave no usable file; the item then simply has no
                // picture line and the report goes on.
                if (!pictureFile.isEmpty())
                    body += PictureLine(QStringLiteral("File Reference Attached"), width, height,
                                        fs.GetFileName(pictureFile));
            }

            // Trimming serves the test for an empty description alone; text that is present is
            // shown with its own spaces.
            const QString description = text("Description");
            body += QStringLiteral("<P><B>Description:</B><I> ")
                + (TrimSpaces(description).isEmpty() ? QStringLiteral("No description available for this item.")
                                                     : Html(description))
                + QStringLiteral("</I></P>") + kCrLf;

            // The item's picture, always saved as ".jpg" whatever its format.
            if (rs->field(QStringLiteral("IconDataLength")).toInt64() > 0) {
                const QString metaPath = GetUniqueFileName(QStringLiteral(".jpg"), false, QString());
                // The extraction works on the row the record set stands on, so it belongs before
                // the move to the next item.
                if (!metaPath.isEmpty() && ExtractDatabaseFile(*rs, metaPath, true)) {
                    QString e;
                    qint64 size = 0;
                    float w = 0, h = 0;
                    GetFileProperties(metaPath, e, size, w, h);
                    registerFile(metaPath);
                    int width = 0, height = 0;
                    // The size measured from the extracted file is fitted to the report width. No
                    // minimum applies here, unlike for attachments, so a 20 x 20 picture stays
                    // that small.
                    FitReportPicture(int(RoundHalfEven(w)), int(RoundHalfEven(h)), width, height);
                    body += PictureLine(QStringLiteral("Meta Image"), width, height, fs.GetFileName(metaPath));
                } else if (!metaPath.isEmpty()) {
                    // A failed extraction would otherwise leave the reserved name behind as a
                    // stray file that no list mentions.
                    QFile::remove(metaPath);
                }
            }

            // The figures.
            body += QStringLiteral("<TABLE CELLPADDING=") + Quoted("0") + QStringLiteral(" CELLSPACING=") + Quoted("0")
                + QStringLiteral(" WIDTH=") + Quoted("580") + QStringLiteral(" BORDER=") + Quoted("0")
                + QStringLiteral(">") + kCrLf;
            // A web link has none of these figures, so its table stays without rows.
            if (!webLink) {
                body += QStringLiteral("<TR>") + Cell(video ? QStringLiteral("Released:") : QStringLiteral("Published:"),
                                                     Html(DateText(rs->field(QStringLiteral("PublishDate")))))
                    + kCrLf;
                // Closes the row that the date cell opened; rows here are often built in two
                // halves, and both must stay under the same condition.
                body += Cell(video ? QStringLiteral("Manufacturer:") : QStringLiteral("Publisher:"), html("Publisher"))
                    + QStringLiteral("</TR>") + kCrLf;
                if (video) {
                    body += QStringLiteral("<TR>") + Cell(QStringLiteral("Genre:"), html("Genre")) + kCrLf;
                    body += Cell(QStringLiteral("Rating:"), html("Rating")) + QStringLiteral("</TR>") + kCrLf;
                    body += QStringLiteral("<TR><TD WIDTH=") + Quoted("175") + QStringLiteral("><B>Stars: </B></TD><TD>");
                    // The column is free text, so the cap bounds the loop for an absurd number.
                    // The count runs in whole steps: 3.5 gives three stars, and zero or a negative
                    // number gives none.
                    const double stars = std::min(Number(rs->field(QStringLiteral("Stars"))), 32767.0);
                    for (int k = 1; k <= stars; ++k)
                        body += QStringLiteral("<IMG BORDER=") + Quoted("0") + QStringLiteral(" SRC=") + Quoted("star.bmp")
                            + QStringLiteral("></IMG>");
                    body += QStringLiteral("</TD><TD>&nbsp;</TD></TR>") + kCrLf;
                }
                // The next row depends on the type: the ISBN for books and magazines, the source
                // for technical documents and catalogues, a blank row for the rest. Videos get
                // none, as their genre, rating and stars are already in place.
                if (type == dtBookMagazinePublication) {
                    body += QStringLiteral("<TR>") + Cell(QStringLiteral("ISBN Number:"), html("ISBNNumber")) + kCrLf;
                    body += EmptyCells() + QStringLiteral("</TR>") + kCrLf;
                } else if (type == dtTechnicalGeneralDocumentation || type == dtCatalog) {
                    body += QStringLiteral("<TR>") + Cell(QStringLiteral("Source:"), html("Source"))
                        + QStringLiteral("</TR>") + kCrLf;
                } else if (!video) {
                    body += QStringLiteral("<TR>") + EmptyCells() + QStringLiteral("</TR>") + kCrLf;
                }
                body += QStringLiteral("<TR>")
                    + Cell(QStringLiteral("Purchase Date:"), Html(DateText(rs->field(QStringLiteral("PurchaseDate")))))
                    + kCrLf;
                body += Cell(QStringLiteral("Purchase Price:"), Money(Amount(rs->field(QStringLiteral("PurchasePrice")))))
                    + QStringLiteral("</TR>") + kCrLf;
                if (sold) {
                    // An overflow in the subtraction is reported inside CalculateNetGain and comes
                    // back as empty text, so it costs this one figure and not the whole report.
                    const QString netGain = CalculateNetGain(Amount(rs->field(QStringLiteral("PurchasePrice"))),
                                                             Amount(rs->field(QStringLiteral("SellPrice"))));
                    body += QStringLiteral("<TR>")
                        + Cell(QStringLiteral("Sell Date:"), Html(DateText(rs->field(QStringLiteral("SellDate"))))) + kCrLf;
                    body += Cell(QStringLiteral("Sell Price:"), Money(Amount(rs->field(QStringLiteral("SellPrice")))))
                        + QStringLiteral("</TR>") + kCrLf;
                    body += QStringLiteral("<TR>") + Cell(QStringLiteral("Net Gain:"), netGain)
                        + QStringLiteral("<TD>&nbsp;</TD>") + kCrLf;
                    body += QStringLiteral("<B>Net Gain:</B> ") + netGain + QStringLiteral("<BR>") + kCrLf;
                }
            }
            body += QStringLiteral("</TABLE>") + kCrLf;
        }

        // ---- Totals ----
        const QString today = FormatShortDate(QDate::currentDate());
        const QString notSold = QStringLiteral(" <I>(total includes only items currently in inventory; not sold)</I><BR>");
        // With every item in scope the running total already is the inventory value, so a second
        // pass over the catalogue is needed only for a report by category.
        if (allItems) {
            body += QStringLiteral("<P><HR><BR><B>Inventory Value as of ") + today + QStringLiteral(":</B> ") + Money(total)
                + notSold + kCrLf;
        } else {
            body += QStringLiteral("<P><HR><BR><B>Category-Specific Inventory Value as of ") + today
                + QStringLiteral(":</B> ") + Money(total) + notSold + kCrLf;
            // A separate record set, because the one above holds just the chosen categories. If it
            // comes back without rows, the second total is left out.
            std::unique_ptr<db::Recordset> all = ReadInventoryValues();
            if (RecordsetContainsData(all)) {
                // Every unsold item, web links included.
                Currency grandTotal;
                for (all->moveFirst(); !all->isEOF(); all->moveNext())
                    if (!IsSold(all->field(QStringLiteral("Sold"))))
                        grandTotal = Add(grandTotal, InventoryValue(*all));
                body += QStringLiteral("<P><B>Inventory Value as of ") + today + QStringLiteral(":</B> ")
                    + Money(grandTotal) + notSold + kCrLf;
            }
        }

        // ---- The page ----
        {
            // Opens the reserved file and replaces its content. The enclosing block closes it
            // again, which flushes the data to disk before the browser is given the page.
            QFile file(page);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                raiseError(vberr::PermissionDenied, file.errorString());
            // The system's code page, which is UTF-8 here; the head says so, so browsers read it right.
            QStringEncoder encode(QStringEncoder::System);
            // The page is encoded in one go, so the size compared below is the number of bytes and
            // not of characters.
            const QByteArray bytes = encode(head + body + QStringLiteral("</BODY></HTML>"));
            // A short write is treated as a full disk. Raising the error closes the file as the
            // block is left, and the handler then deletes the incomplete page.
            if (file.write(bytes) != bytes.size())
                raiseError(vberr::DiskFull, file.errorString());
        }
        ShutdownGDIPlus(gdiToken);
        gdiToken = 0;

        // Opened last, when the page and its pictures are complete on disk.
        if (fs.FileExists(page))
            OpenHyperlinkInBrowser(page, this, kShowNormal);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.RunReports"));
        if (gdiToken)
            ShutdownGDIPlus(gdiToken);
        dropPage();
        return;
    } catch (const std::exception &e) {
        // Exceptions from the C++ library carry no error number, so 0 is passed along with their
        // text.
        ReportError(0, 0, QString::fromLocal8Bit(e.what()), QStringLiteral("Tovrin - frmMain.RunReports"));
        if (gdiToken)
            ShutdownGDIPlus(gdiToken);
        dropPage();
        return;
    }
    if (status)
        status->clear();
    SetDefaultPointer();
}

// Sell price minus purchase price, exact in ten-thousandths and formatted as currency. Bought at
// 100.00 and sold at 80.00, the raw values 800000 - 1000000 give -200000, a loss of 20.00. An
// overflow is caught and reported here, and the caller gets an empty string.
QString frmMain::CalculateNetGain(Currency purchasePrice, Currency sellPrice)
{
    try {
        qint64 difference = 0;
        if (__builtin_sub_overflow(sellPrice.raw, purchasePrice.raw, &difference))
            raiseError(vberr::Overflow, QStringLiteral("Overflow"));
        return Money(Currency::fromRaw(difference));
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.CalculateNetGain"));
    }
    return QString();
}

// Deletes the pictures and pages listed by RunReports, then drops the list, so a second call finds
// nothing to do and the next report starts a new one.
void frmMain::DeleteReportImages()
{
    try {
        if (oReportImages) {
            FileSystemObject fs;
            // Keys and items are paired by index: picture i belongs to page i. A page with several
            // pictures appears once for each of them, so it is gone after the first deletion and
            // the existence test in DeleteIfPresent skips the repeats.
            const QStringList pictures = oReportImages->Keys();
            const QList<QString> pages = oReportImages->Items();
            for (int i = 0; i < pictures.size(); ++i) {
                DeleteIfPresent(fs, pictures[i]);
                DeleteIfPresent(fs, pages[i]);
            }
        }
        // Skipped when a deletion raises an error, so the list survives and a later call can try
        // again.
        oReportImages.reset();
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.DeleteReportImages"));
    }
}
