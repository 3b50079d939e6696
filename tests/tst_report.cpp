/*
 * Tests the HTML inventory report end to end: a fixture catalogue is filled, the main window runs
 * a report, and the page it wrote is read back and searched for exact markup. The scope comes from
 * the node selected in the tree or from the report dialog, whose answer is queued before the run.
 * Opened pages, message boxes and shown windows land in recorders that outlive a single test, as
 * do the settings, so these are reset before each one. Within a test the catalogue is filled
 * before the reports run. Page building from plain rows and the net gain text are also tested
 * alone.
 */
#include "support/testmain.h"

#include "core/Globals.h"
#include "dialogs/frmReports.h"
#include "controls/CategoryTree.h"
#include "core/DocumentItem.h"
#include "mainwindow/ReportPage.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/vbconv.h"
#include "support/browsefixture.h"
#include "support/dialogparts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// The category tree as the catalogue stores it. Steam is nested below T, so a report on T can show
// whether sub-categories are left out. One name holds an ampersand and angle brackets, which must
// read as plain text in the dialog and be escaped on the page. The nodes are not in sorted order,
// so the dialog's sorting can be seen.
const QString kTree =
    QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"a\" ParentKey=\"\">"
                   "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"b\" ParentKey=\"ROOT\"/>"
                   "<NODE Text=\"Trains &amp; &lt;Tracks&gt;\" Key=\"T\" Tag=\"c\" ParentKey=\"ROOT\">"
                   "<NODE Text=\"Steam\" Key=\"S\" Tag=\"d\" ParentKey=\"T\"/></NODE>"
                   "<NODE Text=\"Other\" Key=\"O\" Tag=\"e\" ParentKey=\"ROOT\"/></NODE></NODES>");

// What isn't passed keeps ItemSpec's default, and some expected pages count on such a default, for
// example the purchase date. For type 4, a web link, the title is the address.
ItemSpec reportItem(const QString &id, const QString &category, int type, const QString &title)
{
    ItemSpec s;
    s.id = id;
    s.category = category;
    s.type = type;
    s.title = title;
    return s;
}

// Writes the stored count, which is one less than the number of copies: 2 stands for 3 copies. The
// item must be added first, since an UPDATE that matches no row changes nothing.
void setQuantity(const QString &id, int stored)
{
    g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [Quantity]=? WHERE [ID]=?;"), {stored, id});
}

// The small catalogue most tests report on. Unsold, not web links: B1 10 x 3, P1 2 x 2, S1 1 x 2,
// X1 3 x 2, M1 0 x 2; unsold web link W1 5 x 2; sold U1.
void fillCatalogue(BrowseFixture &fx)
{
    fx.setStoredTree(kTree);
    ItemSpec book = reportItem("B1", "T", 0, "Rails <b>&</b> \"Ties\"");
    book.purchasePrice = 10.0;
    book.publisher = "Kalm<script>alert(1)</script>";
    book.isbn = "0-123";
    book.condition = "Good";
    // Blanks only, which the page has to treat like a missing description.
    book.description = "   ";
    fx.addItem(book);
    setQuantity("B1", 2);

    ItemSpec picture = reportItem("P1", "T", 1, "Wide picture");
    picture.purchasePrice = 2.0;
    picture.fileType = "jpg";
    // Twice as wide as the default report width of 400, so the page has to scale it down.
    picture.fileData = BrowseFixture::jpeg(800, 200);
    picture.width = 800;
    picture.height = 200;
    picture.iconData = BrowseFixture::jpeg(50, 40);
    picture.source = "Show & tell";
    picture.description = "Line <i>one</i>";
    fx.addItem(picture);

    ItemSpec small = reportItem("M1", "O", 2, "Small picture");
    small.fileType = "jpg";
    small.fileData = BrowseFixture::jpeg(50, 40);
    small.width = 50;
    small.height = 40;
    fx.addItem(small);

    ItemSpec pdf = reportItem("X1", "O", 5, "Manual");
    pdf.purchasePrice = 3.0;
    pdf.fileType = "pdf";
    pdf.fileData = QByteArray("%PDF-1.4 nothing");
    fx.addItem(pdf);

    ItemSpec video = reportItem("S1", "S", 3, "Steam film");
    video.purchasePrice = 1.0;
    video.stars = 3;
    video.genre = "Documentary";
    video.rating = "G";
    video.publisher = "Films";
    fx.addItem(video);

    // This address must come out as plain text and not as a link. Its 5 x 2 = 10 counts only in
    // the value of the whole catalogue, which is 42 + 10 = 52.
    ItemSpec web = reportItem("W1", "T", 4, "javascript:alert(1)");
    web.purchasePrice = 5.0;
    fx.addItem(web);
    // The quotes need two treatments: they become %22 inside the href and an HTML entity in the
    // visible text.
    ItemSpec site = reportItem("W2", "T", 4, "https://example.org/a?b=1&c=\"2\"");
    fx.addItem(site);

    // An empty category places the item under Uncategorized. Being sold, it is listed but adds
    // nothing to the inventory values.
    ItemSpec sold = reportItem("U1", "", 0, "Sold one");
    sold.sold = true;
    sold.purchasePrice = 4.0;
    sold.sellPrice = 9.0;
    sold.sellDate = QDate(2011, 5, 6);
    fx.addItem(sold);
}

// Runs a report from the tree on the node with that key; the page's text, or empty when none opened.
QString reportFromTree(frmMain &w, const QString &key)
{
    // The count before the run tells a new page from an older one: if the run opens nothing,
    // last() would still give the previous page.
    const int before = ShellRecorder::opened().size();
    tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), key));
    w.RunReports(false);
    if (ShellRecorder::opened().size() == before)
        return QString();
    QFile page(ShellRecorder::opened().last().target);
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(page.readAll());
}

QString lastPage() { return ShellRecorder::opened().isEmpty() ? QString() : ShellRecorder::opened().last().target; }

// Collects the item titles in page order. The pattern takes the Title line as well as the URL line
// of a web link, skips an opening anchor if there is one, and reads up to the next angle bracket.
// Titles therefore come back still escaped, and the expected lists are written that way.
QStringList itemTitles(const QString &html)
{
    QStringList titles;
    static const QRegularExpression title(QStringLiteral("<B>(?:Title:</B> |URL: </B>(?:<A[^>]*>)?)([^<]*)"));
    for (auto m = title.globalMatch(html); m.hasNext();)
        titles << m.next().captured(1);
    return titles;
}

int countOf(const QString &html, const QString &what) { return int(html.count(what)); }

// Formatted by the program's own function, so the expected amounts follow whatever currency format
// it uses.
QString money(double amount) { return FormatCurrency(Currency::fromDouble(amount)); }

// The IMG line written for an item's picture: its size and file.
struct Picture {
    // Zeros and an empty name mean that no matching picture was found.
    int width = 0, height = 0;
    QString file;
};
// Finds the first picture with the given ALT text inside one item's section, which starts at the
// marker and ends at the next HR. An item can have two pictures, the attached file and the meta
// image, and the ALT text tells them apart.
Picture pictureAfter(const QString &html, const QString &marker, const QString &alt)
{
    const qsizetype from = html.indexOf(marker);
    static const QRegularExpression img(
        QStringLiteral("<IMG ALT=\"([^\"]*)\" WIDTH=\"(\\d+)\" HEIGHT=\"(\\d+)\" BORDER=\"0\" SRC=\"([^\"]*)\">"));
    for (auto m = img.globalMatch(html, from); m.hasNext();) {
        const auto hit = m.next();
        // Without this stop, an item that has no such picture would be given the picture of a
        // later item. The section has to be closed by an HR, because indexOf gives -1 when there
        // is none and that ends the search too; the last item gets its HR from the totals block.
        if (html.indexOf(QStringLiteral("<HR>"), from + marker.size()) < hit.capturedStart())
            break; // the next item began
        if (hit.captured(1) == alt)
            return {hit.captured(2).toInt(), hit.captured(3).toInt(), hit.captured(4)};
    }
    return {};
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    // The recorders and the settings are global, so what one test leaves there would reach the
    // next. A ReportImageSize of 2000000000, for example, would change the picture sizes that
    // later tests expect.
    void init()
    {
        TestAnswerer::reset();
        ShellRecorder::reset();
        WindowAnswerer::shown().clear();
        g.settings = Settings();
    }

    void scopeFromTheTree_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("allItems");
        QTest::addColumn<double>("total"); // the report's own total: never a web link, never a sold item
        // The titles are expected in order of category, the empty one first, and by title within a
        // category. The total is 10 x 3 + 2 x 2 + 1 x 2 + 3 x 2 + 0 x 2 = 42.
        QTest::newRow("all items") << "ROOT"
                                   << QStringList{"Sold one",
                                                  "Manual",
                                                  "Small picture",
                                                  "Steam film",
                                                  "https://example.org/a?b=1&amp;c=&quot;2&quot;",
                                                  "javascript:alert(1)",
                                                  "Rails &lt;b&gt;&amp;&lt;/b&gt; &quot;Ties&quot;",
                                                  "Wide picture"}
                                   << true << 42.0;
        // The one item here is sold, so it is listed while the total stays at zero.
        QTest::newRow("uncategorized") << "NOCATEGORY" << QStringList{"Sold one"} << false << 0.0;
        // Only the category's own items: Steam's film stays out; the web link adds nothing here.
        QTest::newRow("own items only") << "T"
                                        << QStringList{"https://example.org/a?b=1&amp;c=&quot;2&quot;",
                                                       "javascript:alert(1)",
                                                       "Rails &lt;b&gt;&amp;&lt;/b&gt; &quot;Ties&quot;",
                                                       "Wide picture"}
                                        << false << 34.0;
    }
    void scopeFromTheTree()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, titles);
        QFETCH(bool, allItems);
        QFETCH(double, total);
        // The catalogue is filled before the window is made, so the window's tree already holds
        // the nodes that reportFromTree looks up by key.
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        const QString html = reportFromTree(w, key);
        QVERIFY(!html.isEmpty());
        QCOMPARE(itemTitles(html), titles);
        // The first check counts the item headings. The second looks for the last of them, such as
        // 4 of 4 for T, so both numbers in the heading are covered.
        QCOMPARE(countOf(html, QStringLiteral("<B>Item Details (")), int(titles.size()));
        QVERIFY(html.contains(QStringLiteral("<B>Item Details (%1 of %1)</B>").arg(titles.size())));
        const QString today = FormatShortDate(QDate::currentDate());
        // A partial scope is worded Category-Specific. For T the amount is 10 x 3 + 2 x 2 = 34, as
        // Steam's film belongs to another category and web links don't count.
        const QString own = QStringLiteral("<B>%1Inventory Value as of %2:</B> %3 ")
                                .arg(allItems ? QString() : QStringLiteral("Category-Specific "), today, money(total));
        QCOMPARE(countOf(html, QStringLiteral("<P><HR><BR>") + own), 1);
        // A part of the catalogue is followed by the whole catalogue's value: every unsold item,
        // web links included.
        const QString grand = QStringLiteral("<P><B>Inventory Value as of %1:</B> %2 ").arg(today, money(52));
        // The amount is 52 whichever part was reported on. A report on all items leaves this line
        // out.
        QCOMPARE(countOf(html, grand), allItems ? 0 : 1);
        // The Category-Specific line contains this phrase as well, so a partial report has it
        // twice.
        QCOMPARE(countOf(html, QStringLiteral("Inventory Value as of")), allItems ? 1 : 2);
        QVERIFY(html.indexOf(own) < html.indexOf(QStringLiteral("</BODY>")));
        // A selected node is scope enough, so no dialog may have been shown.
        QCOMPARE(WindowAnswerer::shown(), QStringList());
        QCOMPARE(ShellRecorder::opened().last().showMode, 1);
    }

    void pageContent()
    {
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        // The root puts all eight items on one page, so the different kinds of item can be checked
        // in a single run.
        const QString html = reportFromTree(w, QStringLiteral("ROOT"));
        QVERIFY(html.startsWith(QStringLiteral("<HTML><HEAD>")));
        QVERIFY(html.contains(QStringLiteral("<TITLE>") + kProductName + QStringLiteral(" Report</TITLE>")));
        QVERIFY(html.endsWith(QStringLiteral("</BODY></HTML>")));

        // Catalogue text never becomes markup.
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(html.contains(QStringLiteral("<TD>Kalm&lt;script&gt;alert(1)&lt;/script&gt;</TD></TR>")));
        QVERIFY(html.contains(QStringLiteral("</B> - Trains &amp; &lt;Tracks&gt;<BR>")));
        QVERIFY(html.contains(QStringLiteral("<I> Line &lt;i&gt;one&lt;/i&gt;</I>")));
        QVERIFY(html.contains(QStringLiteral("<TD>Show &amp; tell</TD></TR>")));
        // A real address is a link; a script address is only text.
        QVERIFY(html.contains(QStringLiteral("<B>URL: </B><A target=\"_blank\" href=\"https://example.org/a?b=1&amp;"
                                             "c=%222%22\">https://example.org/a?b=1&amp;c=&quot;2&quot;</A>")));
        QVERIFY(html.contains(QStringLiteral("<B>URL: </B>javascript:alert(1)<BR>")));
        QVERIFY(!html.contains(QStringLiteral("href=\"javascript")));

        // The book: three copies, description fallback, its ISBN row.
        QVERIFY(html.contains(QStringLiteral("<B>Documentation Type: </B>Book, Magazine, Publication<BR>")));
        QVERIFY(html.contains(QStringLiteral("<B>Quantity:</B> 3<BR><BR>")));
        QVERIFY(html.contains(QStringLiteral("<I> No description available for this item.</I>")));
        QVERIFY(html.contains(QStringLiteral("<B>ISBN Number:</B></TD><TD>0-123</TD>")));
        QVERIFY(html.contains(QStringLiteral("<B>Purchase Price:</B></TD><TD>") + money(10) + "</TD></TR>"));

        // The video: its own captions and three stars.
        QVERIFY(html.contains(QStringLiteral("<B>Released:</B>")));
        QVERIFY(html.contains(QStringLiteral("<B>Manufacturer:</B></TD><TD>Films</TD></TR>")));
        QVERIFY(html.contains(QStringLiteral("<B>Genre:</B></TD><TD>Documentary</TD>")));
        const QString star = QStringLiteral("<IMG BORDER=\"0\" SRC=\"star.bmp\"></IMG>");
        QVERIFY(html.contains(QStringLiteral("<B>Stars: </B></TD><TD>") + star + star + star
                              + "</TD><TD>&nbsp;</TD></TR>"));
        // Counted over the whole page, so no other item may draw stars.
        QCOMPARE(countOf(html, star), 3);

        // The sold item: its sale and its net gain, twice; the web links get an empty table.
        QVERIFY(html.contains(QStringLiteral("<B>Sell Date:</B></TD><TD>")
                              + FormatGeneralDate(QDateTime(QDate(2011, 5, 6), QTime(0, 0)))));
        QVERIFY(html.contains(QStringLiteral("<B>Sell Price:</B></TD><TD>") + money(9)));
        QCOMPARE(countOf(html, QStringLiteral("<B>Net Gain:</B>")), 2);
        // The net gain is the sell price less the purchase price, here 9 - 4 = 5.
        QVERIFY(html.contains(QStringLiteral("<B>Net Gain:</B> ") + money(5) + "<BR>"));
        // The closing tag straight after the opening one proves that the table has no rows. W1 and
        // W2 account for the two.
        QCOMPARE(
            countOf(html, QStringLiteral("<TABLE CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"580\" BORDER=\"0\">\r\n"
                                         "</TABLE>")),
            2);
        QCOMPARE(countOf(html, QStringLiteral("Documentation Type: </B>Miscellaneous")), 1);
        // fillCatalogue sets no purchase date, so this is the one that ItemSpec starts with.
        QVERIFY(html.contains(QStringLiteral("<B>Purchase Date:</B></TD><TD>")
                              + FormatGeneralDate(QDateTime(QDate(2010, 3, 14), QTime(0, 0)))));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("alt");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("suffix");
        // Scaled to the report width of 400 with its proportions kept: 200 x 400 / 800 = 100.
        QTest::newRow("wide attachment is fitted") << "Wide picture"
                                                   << "File Reference Attached" << 400 << 100 << ".jpg";
        // Each side is raised to at least 75 on its own, so 50 x 40 becomes a square and the
        // proportions are not kept.
        QTest::newRow("small attachment is raised") << "Small picture"
                                                    << "File Reference Attached" << 75 << 75 << ".jpg";
        // The meta image comes from iconData and, unlike an attachment, is not raised to 75.
        QTest::newRow("meta image keeps its size") << "Wide picture"
                                                   << "Meta Image" << 50 << 40 << ".jpg";
        QTest::newRow("other file gets its type icon") << "Manual"
                                                       << "File Reference Attached" << 32 << 32 << "pdf.ico";
    }
    void pictures()
    {
        QFETCH(QString, title);
        QFETCH(QString, alt);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, suffix);
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        const QString html = reportFromTree(w, QStringLiteral("ROOT"));
        const Picture p = pictureAfter(html, QStringLiteral("<B>Title:</B> ") + title, alt);
        QCOMPARE(p.width, width);
        QCOMPARE(p.height, height);
        QVERIFY(p.file.endsWith(suffix));
        // A bare name: the file lies beside the page, and is registered for deletion.
        const QString path = QFileInfo(lastPage()).dir().filePath(p.file);
        QVERIFY(QFileInfo(path).isFile());
        // The registry is keyed by the picture's path and holds the page it was written for.
        // DeleteReportImages needs both, as it removes the pictures and their page.
        QVERIFY(w.reportImages()->Exists(path));
        QCOMPARE(w.reportImages()->Item(path), lastPage());
        // Loading the copy shows that it is a readable picture and not just a name in the page.
        QVERIFY(!QImage(path).isNull());
    }

    // PNG pictures are measured like JPEG ones: a PNG cover and a PNG attachment show at their size,
    // never as an invisible 0 by 0 picture.
    void pngPicturesGetTheirSize()
    {
        // Encodes a plain picture in memory. The buffer has to be open before save can write to
        // it.
        const auto png = [](int width, int height) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        BrowseFixture fx;
        fx.setStoredTree(kTree);
        // The extension list is global, so png is added only when it is absent and is later taken
        // out only when this test added it.
        const bool hadPng = g.oImageExtensions.Exists(QStringLiteral("png"));
        if (!hadPng)
            g.oImageExtensions.Add(QStringLiteral("png"), QStringLiteral("png"));
        ItemSpec plan = reportItem("G1", "T", 1, "Track plan");
        plan.fileType = "png";
        // The item is given no width or height, so the 160 x 100 on the page has to come from the
        // PNG data itself.
        plan.fileData = png(160, 100);
        plan.iconData = png(50, 40);
        fx.addItem(plan);
        frmMain w;
        const QString html = reportFromTree(w, QStringLiteral("ROOT"));
        // Taken out right after the run and before the checks, because a failing QCOMPARE returns
        // at once and would skip a clean-up placed below it.
        if (!hadPng)
            g.oImageExtensions.Remove(QStringLiteral("png"));
        const Picture cover =
            pictureAfter(html, QStringLiteral("<B>Title:</B> Track plan"), QStringLiteral("Meta Image"));
        QCOMPARE(QSize(cover.width, cover.height), QSize(50, 40));
        const Picture file =
            pictureAfter(html, QStringLiteral("<B>Title:</B> Track plan"), QStringLiteral("File Reference Attached"));
        QCOMPARE(QSize(file.width, file.height), QSize(160, 100));
        QVERIFY(file.file.endsWith(QStringLiteral(".png")));
    }

    // A report width that config.ini holds out of range is kept to a sensible one: no overflow box
    // per picture.
    void reportWidthFromTheSettings_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // A width below the smallest one acts as 75. The height would then scale to 200 x 75 / 800
        // = 18.75, so it is raised to 75 as well.
        QTest::newRow("zero") << 0 << 75 << 75;
        QTest::newRow("negative") << -40 << 75 << 75;
        QTest::newRow("default") << 400 << 400 << 100;
        // A limit above the picture's own width doesn't enlarge it, so it stays at 800 x 200.
        QTest::newRow("huge") << 2000000000 << 800 << 200;
    }
    void reportWidthFromTheSettings()
    {
        QFETCH(int, setting);
        QFETCH(int, width);
        QFETCH(int, height);
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        // The setting is read when the report runs, so it can still be changed after the window
        // exists.
        g.settings.ReportImageSize = setting;
        // Drops any boxes raised during the set-up, so that the check counts those of the report
        // alone.
        TestAnswerer::reset();
        const QString html = reportFromTree(w, QStringLiteral("ROOT"));
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        const Picture p =
            pictureAfter(html, QStringLiteral("<B>Title:</B> Wide picture"), QStringLiteral("File Reference Attached"));
        QCOMPARE(p.width, width);
        QCOMPARE(p.height, height);
    }

    // A file that is not a picture is shown by its type's icon from the desktop's theme (found by
    // the MIME type), under a name of its own even when the item has no type.
    void fileTypeIcons_data()
    {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("themeIcon"); // the theme's name for the type
        QTest::addColumn<QString>("file");
        QTest::newRow("pdf") << "pdf"
                             << "application-pdf"
                             << "pdf.ico";
        QTest::newRow("video") << "avi"
                               << "video-x-msvideo"
                               << "avi.ico";
        // With no type there is no name to build the icon file from, so a fixed name and the
        // generic icon are expected.
        QTest::newRow("no type") << ""
                                 << "application-octet-stream"
                                 << "no-type.ico";
    }
    void fileTypeIcons()
    {
        QFETCH(QString, fileType);
        QFETCH(QString, themeIcon);
        QFETCH(QString, file);
        // The desktop's theme, as a desktop session names it (the headless platform names none).
        if (!QFileInfo(QStringLiteral("/usr/share/icons/breeze/index.theme")).isFile())
            QSKIP("no Breeze icon theme installed");
        const QStringList paths = QIcon::themeSearchPaths();
        const QString themeBefore = QIcon::themeName();
        // Appended, so the search paths already set keep their place ahead of the system folder.
        QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze"));
        // A scope guard: the deleter puts the icon theme back on every way out of the test,
        // including the early returns of QCOMPARE and QSKIP. It is handed this because unique_ptr
        // doesn't call its deleter for a null pointer. The object itself is not deleted.
        const std::unique_ptr<void, std::function<void(void *)>> restore(this, [paths, themeBefore](void *) {
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(themeBefore);
        });
        BrowseFixture fx;
        fx.setStoredTree(kTree);
        ItemSpec item = reportItem("F1", "O", 1, "Attached");
        item.fileType = fileType;
        item.fileData = QByteArray("some bytes");
        fx.addItem(item);
        frmMain w;
        const QString html = reportFromTree(w, QStringLiteral("O"));
        const Picture p =
            pictureAfter(html, QStringLiteral("<B>Title:</B> Attached"), QStringLiteral("File Reference Attached"));
        QCOMPARE(p.file, file);
        QCOMPARE(QSize(p.width, p.height), QSize(32, 32));
        // Both sides are brought to ARGB32 before they are compared, since QImage equality also
        // looks at the format.
        const QImage saved =
            QImage(QFileInfo(lastPage()).dir().filePath(p.file)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!saved.isNull());
        // The file name, the size and a readable image are expected whether or not the theme knows
        // the type. Only the pixel comparison needs a themed icon, so the skip comes this late.
        if (!QIcon::hasThemeIcon(themeIcon))
            QSKIP("the icon theme has no picture for this type");
        const QImage theme =
            QIcon::fromTheme(themeIcon).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(saved, theme);
        // An item without a type rightly has the generic icon, so only the named types must differ
        // from it.
        if (!fileType.isEmpty()) {
            const QImage unknown = QIcon::fromTheme(QStringLiteral("application-octet-stream"))
                                       .pixmap(32, 32)
                                       .toImage()
                                       .convertToFormat(QImage::Format_ARGB32);
            QVERIFY(saved != unknown);
        }
    }

    // The page links a web link's address by the one rule for web addresses; anything else is text.
    void webLinkAddresses_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        // Both markers are filled by one arg call with two values, which replaces them in a single
        // pass. Chained calls could take the %20 inside an address for another marker.
        const QString a = QStringLiteral("<B>URL: </B><A target=\"_blank\" href=\"%1\">%2</A><BR>");
        QTest::newRow("bare host") << "trains.com" << a.arg("http://trains.com", "trains.com");
        QTest::newRow("www") << "www.trains.com/n scale"
                             << a.arg("http://www.trains.com/n%20scale", "www.trains.com/n scale");
        QTest::newRow("mailto") << "mailto:club@trains.com"
                                << a.arg("mailto:club@trains.com", "mailto:club@trains.com");
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "<B>URL: </B>javascript:alert(1)<BR>";
        QTest::newRow("a path") << "/etc/passwd"
                                << "<B>URL: </B>/etc/passwd<BR>";
    }
    void webLinkAddresses()
    {
        QFETCH(QString, title);
        QFETCH(QString, line);
        BrowseFixture fx;
        fx.setStoredTree(kTree);
        fx.addItem(reportItem("W1", "O", 4, title));
        frmMain w;
        const QString html = reportFromTree(w, QStringLiteral("O"));
        // The line break is part of the check, so nothing may follow on the same line. On failure
        // the whole page is printed.
        QVERIFY2(html.contains(line + QStringLiteral("\r\n")), qPrintable(html));
    }

    // A run that fails on its way leaves no page behind.
    void failedRunLeavesNoPage()
    {
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        // Lists the pages in the temp folder; the same call before and after the run shows whether
        // one was left.
        const auto pages = [] { return QDir(PrivateTempFolder()).entryList({QStringLiteral("*.html")}, QDir::Files); };
        const QStringList before = pages();
        // Renaming a column makes the run fail while the table and its rows stay in place.
        g.oConnection->execute(QStringLiteral("ALTER TABLE [Documents] RENAME COLUMN [Genre] TO [Kind];"));
        TestAnswerer::reset();
        QCOMPARE(reportFromTree(w, QStringLiteral("ROOT")), QString());
        // One failed run raises one box, and its text ends with the place where the failure was
        // reported.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.endsWith(QStringLiteral("Location: Tovrin - frmMain.RunReports")));
        QCOMPARE(pages(), before);
    }

    void tallPictureKeepsItsSize()
    {
        BrowseFixture fx;
        fx.setStoredTree(kTree);
        ItemSpec tall = reportItem("H1", "O", 1, "Tall");
        tall.fileType = "jpg";
        // The report width limits the width alone: 300 lies under 400, so a height of 900 stays as
        // it is.
        tall.fileData = BrowseFixture::jpeg(300, 900);
        tall.width = 300;
        tall.height = 900;
        fx.addItem(tall);
        frmMain w;
        const QString html = reportFromTree(w, QStringLiteral("O"));
        const Picture p =
            pictureAfter(html, QStringLiteral("<B>Title:</B> Tall"), QStringLiteral("File Reference Attached"));
        QCOMPARE(p.width, 300);
        QCOMPARE(p.height, 900);
    }

    void scopeFromTheDialog_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("rows"); // the rows to check, by their text
        QTest::addColumn<QStringList>("titles");
        // A checked row brings in its own items, wherever it sits in the tree: Steam counts
        // without its parent being checked.
        QTest::newRow("two rows") << false << QStringList{"Uncategorized", "Steam"}
                                  << QStringList{"Sold one", "Steam film"};
        QTest::newRow("one row") << false << QStringList{"Other"} << QStringList{"Manual", "Small picture"};
        // The titles are left empty because this row compares the number of items, eight, and not
        // their names.
        QTest::newRow("everything") << true << QStringList() << QStringList();
    }
    void scopeFromTheDialog()
    {
        QFETCH(bool, all);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, titles);
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        // The dialog opens with the tree's selection checked, here Other, so the answer below has
        // to set every row and not just the ones it wants.
        tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), QStringLiteral("O")));
        // Queued before RunReports, which opens the dialog and returns only once it is done. The
        // lambda captures by reference, so it has to run while this test's locals still exist.
        WindowAnswerer::queue<frmReports>([&](frmReports &dialog) {
            auto *list = child<QListWidget>(dialog, "lstCategories");
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem *row = list->item(i);
                row->setCheckState(rows.contains(row->text()) ? Qt::Checked : Qt::Unchecked);
            }
            child<QCheckBox>(dialog, "chkAll")->setChecked(all);
            child<QPushButton>(dialog, "cmdOK")->click();
        });
        w.RunReports(true);
        QCOMPARE(WindowAnswerer::shown(), QStringList{"frmReports"});
        QCOMPARE(ShellRecorder::opened().size(), 1);
        QFile page(lastPage());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QStringList found = itemTitles(QString::fromUtf8(page.readAll()));
        if (all)
            QCOMPARE(found.size(), 8);
        else
            QCOMPARE(found, titles);
    }

    // The dialog lists every category node in the tree's order (sorted, each node before its
    // children), with the tree's selection checked; the root is the check box, not a row.
    void dialogListsTheTree_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("sub-category") << "S" << false << QStringList{"Steam"};
        QTest::newRow("uncategorized") << "NOCATEGORY" << false << QStringList{"Uncategorized"};
        QTest::newRow("all items") << "ROOT" << true << QStringList();
    }
    void dialogListsTheTree()
    {
        QFETCH(QString, selected);
        QFETCH(bool, all);
        QFETCH(QStringList, checked);
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), selected));
        QStringList rows, checkedRows;
        // Starts as the opposite of the expected value, so the check below fails if the queued
        // answer never runs.
        bool allChecked = !all;
        // Reads the dialog and presses nothing, which leaves it cancelled.
        WindowAnswerer::queue<frmReports>([&](frmReports &dialog) {
            auto *list = child<QListWidget>(dialog, "lstCategories");
            for (int i = 0; i < list->count(); ++i) {
                rows << list->item(i)->text();
                if (list->item(i)->checkState() == Qt::Checked)
                    checkedRows << rows.last();
            }
            allChecked = child<QCheckBox>(dialog, "chkAll")->isChecked();
        });
        w.RunReports(true);
        QCOMPARE(WindowAnswerer::shown(), QStringList{"frmReports"});
        // Steam comes directly after its parent, and Uncategorized, stored first, is sorted to the
        // end. The names are plain text here, not escaped as on the page.
        QCOMPARE(rows, QStringList({"Other", "Trains & <Tracks>", "Steam", "Uncategorized"}));
        QCOMPARE(checkedRows, checked);
        QCOMPARE(allChecked, all);
        QVERIFY(ShellRecorder::opened().isEmpty()); // cancelled
    }

    void cancelledDialogWritesNothing()
    {
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        // Lists all files and not just pages, because a report can also write pictures beside its
        // page.
        const QStringList before = QDir(PrivateTempFolder()).entryList(QDir::Files);
        w.RunReports(true); // no queued answer: the dialog is cancelled
        QCOMPARE(WindowAnswerer::shown(), QStringList{"frmReports"});
        QVERIFY(ShellRecorder::opened().isEmpty());
        QCOMPARE(QDir(PrivateTempFolder()).entryList(QDir::Files), before);
    }

    void noTreeSelectionAsksForTheScope()
    {
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        // With no current node there is no scope to take from the tree, so even a run that wasn't
        // asked to show the dialog falls back to it.
        tvwMain(w)->setCurrentItem(nullptr);
        w.RunReports(false);
        QCOMPARE(WindowAnswerer::shown(), QStringList{"frmReports"});
    }

    void emptyScopeSaysSoAndWritesNothing()
    {
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        const QStringList before = QDir(PrivateTempFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
        // The sold item is still there, so this first run writes a page. After the DELETE below
        // the same scope is empty.
        QCOMPARE(reportFromTree(w, QStringLiteral("NOCATEGORY")).isEmpty(), false);
        g.oConnection->execute(QStringLiteral("DELETE FROM [Documents] WHERE [Category]='';"));
        const int pages = int(QDir(PrivateTempFolder()).entryList({QStringLiteral("*.html")}, QDir::Files).size());
        // The page of the first run has to be forgotten, or the check that nothing was opened
        // would still see it.
        ShellRecorder::reset();
        QVERIFY(reportFromTree(w, QStringLiteral("NOCATEGORY")).isEmpty());
        QVERIFY(ShellRecorder::opened().isEmpty());
        QCOMPARE(TestAnswerer::boxes().last().title, QStringLiteral("Report"));
        QCOMPARE(TestAnswerer::boxes().last().prompt,
                 QStringLiteral("There are no images available in ") + kProductName + QLatin1Char('.'));
        QCOMPARE(TestAnswerer::boxes().last().style, int(vb::vbExclamation));
        QCOMPARE(int(QDir(PrivateTempFolder()).entryList({QStringLiteral("*.html")}, QDir::Files).size()), pages);
        // Proves that pages do land in this folder; otherwise the unchanged count above would mean
        // nothing.
        QVERIFY(pages > int(before.size()));
    }

    // A page goes at unload only through the pictures its own report registered.
    void unloadDeletesTheRegisteredFiles()
    {
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        QVERIFY(!reportFromTree(w, QStringLiteral("T")).isEmpty());
        const QString first = lastPage();
        // The paths are taken now, because DeleteReportImages drops the registry itself.
        const QStringList pictures = w.reportImages()->Keys();
        QVERIFY(pictures.size() >= 3); // star, attachment copy, meta image
        // Steam's film has no picture and the star is registered already: its page registers nothing.
        QVERIFY(!reportFromTree(w, QStringLiteral("S")).isEmpty());
        const QString second = lastPage();
        QCOMPARE(w.reportImages()->Keys(), pictures);

        w.DeleteReportImages();
        QVERIFY(!w.reportImages());
        for (const QString &p : pictures)
            QVERIFY2(!QFileInfo::exists(p), qPrintable(p));
        // The pictures of the first report are registered with its page, so that page goes with
        // them. No entry leads to the second page, so it stays on disk.
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));
    }

    // A file the item only references is copied for the page; the user's own file is never
    // registered, so the unload leaves it alone.
    void referencedPictureIsCopiedNotTaken()
    {
        BrowseFixture fx;
        fx.setStoredTree(kTree);
        const QString own = QDir(fx.folder()).filePath(QStringLiteral("own.jpg"));
        {
            // The inner block closes the file at its end, which flushes the bytes to disk before
            // the report reads them.
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(BrowseFixture::jpeg(120, 90));
        }
        ItemSpec referenced = reportItem("R1", "O", 1, "Referenced");
        referenced.fileType = "jpg";
        // The item holds a location and no file data, so the report has to read the user's own
        // file.
        referenced.fileLocation = own;
        fx.addItem(referenced);
        frmMain w;
        const QString html = reportFromTree(w, QStringLiteral("O"));
        const Picture p =
            pictureAfter(html, QStringLiteral("<B>Title:</B> Referenced"), QStringLiteral("File Reference Attached"));
        // Both sides lie at or above 75 and the width is under 400, so the picture keeps its size.
        QCOMPARE(p.width, 120);
        QCOMPARE(p.height, 90);
        // The page names a copy and not the original, so deleting what was registered can't touch
        // the user's file.
        QVERIFY(p.file != QStringLiteral("own.jpg"));
        QVERIFY(!w.reportImages()->Exists(own));
        w.DeleteReportImages();
        QVERIFY(QFileInfo::exists(own));
    }

    void failuresOpenNothing_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("reported"); // "" = no box at all
        QTest::newRow("no catalogue open") << false << "";
        QTest::newRow("unreadable catalogue") << true << "Location: Tovrin - frmMain.RunReports";
    }
    void failuresOpenNothing()
    {
        QFETCH(bool, connected);
        QFETCH(QString, reported);
        BrowseFixture fx;
        fillCatalogue(fx);
        frmMain w;
        TestAnswerer::reset();
        // Two ways to fail: with the table dropped the connection still answers but the items
        // can't be read, and with the connection gone there is nothing to ask.
        if (connected)
            g.oConnection->execute(QStringLiteral("DROP TABLE [Documents];"));
        else
            g.oConnection.reset();
        // Both ways into a report are tried, first through the tree and then through the dialog,
        // and neither may open a page.
        QVERIFY(reportFromTree(w, QStringLiteral("T")).isEmpty());
        w.RunReports(true);
        QVERIFY(ShellRecorder::opened().isEmpty());
        if (reported.isEmpty()) {
            // Without a connection the run ends quietly, before the dialog would be shown.
            QVERIFY(TestAnswerer::boxes().isEmpty());
            QVERIFY(WindowAnswerer::shown().isEmpty());
        } else {
            QVERIFY(!TestAnswerer::boxes().isEmpty());
            QVERIFY(TestAnswerer::boxes().first().prompt.contains(reported));
        }
    }

    // The page is made from rows and totals alone: no window, no catalogue.
    void pageFromRowsAndTotals_data()
    {
        QTest::addColumn<bool>("allItems");
        QTest::addColumn<bool>("withCatalogue");
        QTest::newRow("whole catalogue") << true << false;
        QTest::newRow("categories") << false << true;
        QTest::newRow("categories of an empty catalogue") << false << false;
    }
    void pageFromRowsAndTotals()
    {
        QFETCH(bool, allItems);
        QFETCH(bool, withCatalogue);
        // A sold book with both pictures and a web link without any cover the two shapes an item
        // can take on the page.
        ReportPageItem book;
        book.row.type = dtBookMagazinePublication;
        book.row.title = QStringLiteral("Rails <b>");
        book.row.isbn = QStringLiteral("0-1");
        // The stored count is one less than the number shown, so the page has to print 2.
        book.row.quantity = 1;
        book.row.sold = true;
        book.row.purchasePrice = Currency::fromDouble(2);
        book.row.sellPrice = Currency::fromDouble(3);
        // The net gain comes in as finished text, so a made-up word shows where it lands. The page
        // prints it twice for the sold item and not at all for the link.
        book.netGain = QStringLiteral("NET");
        book.categoryName = QStringLiteral("A & B");
        book.attachment = {QStringLiteral("a.png"), 80, 75};
        book.picture = {QStringLiteral("m.jpg"), 40, 30};
        ReportPageItem link;
        link.row.type = dtWebLink;
        link.row.title = QStringLiteral("https://example.org/");
        link.row.description = QStringLiteral("  ");
        link.categoryName = QStringLiteral("Uncategorized");
        ReportTotals totals;
        totals.allItems = allItems;
        totals.inventory = Currency::fromDouble(12);
        // Left unset otherwise, and then the line with the whole catalogue's value has to be
        // missing even for a report on categories.
        if (withCatalogue)
            totals.catalogue = Currency::fromDouble(40);
        // The times come in as text as well, so the result doesn't depend on the clock.
        totals.now = QStringLiteral("NOW");
        totals.today = QStringLiteral("TODAY");

        const QString html = ReportHtml({book, link}, totals);
        QVERIFY(html.startsWith(QStringLiteral("<HTML><HEAD>")));
        QVERIFY(html.endsWith(QStringLiteral("</BODY></HTML>")));
        QVERIFY(html.contains(QStringLiteral("<I>Details as of NOW</I></CENTER>")));
        QVERIFY(html.contains(QStringLiteral("<B>Item Details (1 of 2)</B> - A &amp; B<BR>")));
        QVERIFY(html.contains(QStringLiteral("<B>Item Details (2 of 2)</B> - Uncategorized<BR>")));
        QVERIFY(html.contains(QStringLiteral("<B>Title:</B> Rails &lt;b&gt;<BR>")));
        QVERIFY(html.contains(QStringLiteral("<B>Quantity:</B> 2<BR><BR>")));
        QVERIFY(
            html.contains(QStringLiteral("<IMG ALT=\"File Reference Attached\" WIDTH=\"80\" HEIGHT=\"75\" BORDER=\"0\" "
                                         "SRC=\"a.png\"></IMG><BR><BR>")));
        QVERIFY(html.contains(
            QStringLiteral("<IMG ALT=\"Meta Image\" WIDTH=\"40\" HEIGHT=\"30\" BORDER=\"0\" SRC=\"m.jpg\">")));
        QCOMPARE(countOf(html, QStringLiteral("NET")), 2);
        QVERIFY(html.contains(QStringLiteral("<I> No description available for this item.</I>")));
        QVERIFY(html.contains(QStringLiteral("<A target=\"_blank\" href=\"https://example.org/\">")));
        const QString notSold =
            QStringLiteral(" <I>(total includes only items currently in inventory; not sold)</I><BR>");
        // Comparing the search result with the flag checks both directions: the line is there when
        // it is wanted and absent when it isn't.
        QCOMPARE(html.contains(QStringLiteral("<P><HR><BR><B>Inventory Value as of TODAY:</B> ") + money(12) + notSold),
                 allItems);
        QCOMPARE(html.contains(QStringLiteral("<B>Category-Specific Inventory Value as of TODAY:</B> ") + money(12)),
                 !allItems);
        QCOMPARE(html.contains(QStringLiteral("<P><B>Inventory Value as of TODAY:</B> ") + money(40) + notSold),
                 withCatalogue);
    }

    void netGain_data()
    {
        QTest::addColumn<double>("purchase");
        QTest::addColumn<double>("sell");
        QTest::addColumn<QString>("text");
        // The gain is 15.5 - 10 = 5.50. The loss in the next row, 4 - 10 = -6, is written in
        // parentheses instead of with a minus sign.
        QTest::newRow("gain") << 10.0 << 15.5 << "$5.50";
        QTest::newRow("loss") << 10.0 << 4.0 << "($6.00)";
        QTest::newRow("even") << 0.0 << 0.0 << "$0.00";
    }
    void netGain()
    {
        QFETCH(double, purchase);
        QFETCH(double, sell);
        QFETCH(QString, text);
        BrowseFixture fx;
        frmMain w;
        QCOMPARE(w.CalculateNetGain(Currency::fromDouble(purchase), Currency::fromDouble(sell)), text);
    }
};

// As the test class is declared in a .cpp file, the moc output it needs is included right after
// this.
KALVET_TEST_MAIN(TestReport)
#include "tst_report.moc"
