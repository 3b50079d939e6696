/*
 * Checks what the main window's details panel shows for the selected item. The tests first put
 * ItemSpec rows into a BrowseFixture and then build frmMain, so the window opens on a catalogue
 * that already holds them. Most then pick an item through select(), or by real mouse and key
 * events, and compare the panel's labels. Where two items are shown in turn, the first fills
 * labels that the second has to empty or change, because the same widgets serve both. The last
 * test reads the global dictionaries that are filled once the window exists.
 */
#include "core/Globals.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "support/browsefixture.h"
#include "support/inkrows.h"
#include "support/testmain.h"
#include "support/treeandlist.h"

#include <QDate>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QScreen>
#include <QTreeView>
#include <QAbstractItemModel>

namespace {

// Calls LoadItemDetails directly after the selection, so the panel is loaded on return whatever
// the selection itself triggers.
void select(frmMain &w, const QString &id)
{
    selectItem(w, id);
    w.LoadItemDetails();
}

// Gives one character per star label in imgStars order, '1' where its picture equals the lit
// image, so three lit stars read "11100".
QString litStars(frmMain &w)
{
    // QImage's == compares dimensions as well as pixels, so the reference is made at the label's
    // own size; one of another size would match no star and read as '0'.
    const QImage on =
        part<ImageList>(w, "imlMain")->Item(QStringLiteral("STARON")).pixmap(imgStars(w)[0]->size()).toImage();
    QString out;
    for (QLabel *star : imgStars(w))
        out += star->pixmap().toImage() == on ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TestItemDetails : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this before each test function and again before each data row, so neither
    // recorded boxes nor changed settings carry over.
    void init()
    {
        TestAnswerer::reset();
        g.settings = Settings();
    }

    // Goes from D to S and back to D. S lacks the publish date and publisher that D has, and D
    // lacks the sale and file that S has, so each switch would reveal text left over from the
    // other item.
    void nullDatesShowNothingAndNothingStays()
    {
        BrowseFixture fx;
        ItemSpec sold;
        sold.id = "S";
        sold.title = "Sold without dates";
        sold.sold = true;
        sold.sellPrice = 12.5;
        // Nothing creates gone.pdf, so the header has to report it as not found.
        sold.fileLocation = fx.folder() + "/gone.pdf";
        fx.addItem(sold);
        ItemSpec dated;
        dated.id = "D";
        dated.title = "Dated";
        dated.publishDate = QDate(2001, 2, 3);
        dated.publisher = "Walthers";
        fx.addItem(dated);
        frmMain w;
        // Drops whatever was recorded while the window was built; the box count checked below then
        // covers the selections alone.
        TestAnswerer::reset();

        select(w, "D");
        // The month comes first and neither part is padded: 3 February 2001 reads 2/3/2001.
        QCOMPARE(detail<QLabel>(w, "lblPublishDate")->text(), QStringLiteral("2/3/2001"));
        QCOMPARE(detail<QLabel>(w, "lblPublisher")->text(), QStringLiteral("Walthers"));
        // isHidden() tells whether the label itself was hidden. isVisible() would be false here
        // for every label, since the window is never shown.
        QVERIFY(detail<QLabel>(w, "lblSellDate")->isHidden());

        select(w, "S");
        // A null date must load as blank text and not end in an error box.
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(detail<QLabel>(w, "lblPublishDate")->text(), QString());
        QCOMPARE(detail<QLabel>(w, "lblSellDate")->text(), QString());
        QCOMPARE(detail<QLabel>(w, "lblSellPrice")->text(), QStringLiteral("$12.50"));
        QCOMPARE(detail<QLabel>(w, "lblPublisher")->text(), QString());
        // The label shows although its text is empty: its visibility follows the sold flag, not
        // the presence of a date.
        QVERIFY(!detail<QLabel>(w, "lblSellDate")->isHidden());
        // The header carries the bare file name, while the tooltip holds the full path.
        QCOMPARE(detail<QLabel>(w, "lblDetailsHeader")->text(),
                 QStringLiteral("Document Details - File Not Found: gone.pdf"));
        QCOMPARE(detail<QLabel>(w, "lblDetailsHeader")->toolTip(), fx.folder() + "/gone.pdf");

        // The next item has no file: neither the header nor its tooltip keep the last one's.
        select(w, "D");
        QCOMPARE(detail<QLabel>(w, "lblDetailsHeader")->text(), QStringLiteral("Document Details"));
        QCOMPARE(detail<QLabel>(w, "lblDetailsHeader")->toolTip(), QString());
        QCOMPARE(detail<QLabel>(w, "lblSellPrice")->text(), QString());
    }

    // The source row belongs to the book; stars and running time belong to the video; the web link
    // has neither and renames the title caption to URL.
    void typesToCaptionsAndRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("titleCaption");
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("video");
        QTest::newRow("book") << 0 << "Book, Magazine, Publication"
                              << "Title:" << true << false;
        QTest::newRow("video") << 3 << "Video"
                               << "Title:" << false << true;
        QTest::newRow("web link") << 4 << "Web Link"
                                  << "URL:" << false << false;
    }
    void typesToCaptionsAndRows()
    {
        QFETCH(int, type);
        QFETCH(QString, typeText);
        QFETCH(QString, titleCaption);
        QFETCH(bool, source);
        QFETCH(bool, video);
        BrowseFixture fx;
        ItemSpec s;
        s.id = "X";
        // All three types get the same address as title, so the underline checked below can only
        // come from the type, not from the text.
        s.title = "https://www.nmra.org/";
        s.type = type;
        // Set for all types because the running time text is filled even where its label is
        // hidden; the book row expects "90 Mins." too.
        s.runningTime = 90;
        fx.addItem(s);
        frmMain w;
        select(w, "X");
        QCOMPARE(detail<QLabel>(w, "lblType")->text(), typeText);
        QCOMPARE(detail<QLabel>(w, "lblTitleLabel")->text(), titleCaption);
        QCOMPARE(!detail<QLabel>(w, "lblSource")->isHidden(), source);
        QCOMPARE(!detail<QFrame>(w, "fraStars")->isHidden(), video);
        QCOMPARE(!detail<QLabel>(w, "lblRunningTime")->isHidden(), video);
        QCOMPARE(detail<QLabel>(w, "lblRunningTime")->text(), QStringLiteral("90 Mins."));
        QCOMPARE(detail<QLabel>(w, "lblTitle")->font().underline(), type == 4);
        QCOMPARE(detail<QLabel>(w, "lblPublishDateLabel")->text(),
                 type == 3 ? QStringLiteral("Released:") : QStringLiteral("Published:"));
    }

    // Values outside 0 to 5 are held to the row of five: -1 lights none and 7 lights all. A null
    // counts as no stars.
    void stars_data()
    {
        QTest::addColumn<QVariant>("stars");
        QTest::addColumn<QString>("lit");
        QTest::newRow("-1") << QVariant(-1) << "00000";
        QTest::newRow("0") << QVariant(0) << "00000";
        QTest::newRow("3") << QVariant(3) << "11100";
        QTest::newRow("7") << QVariant(7) << "11111";
        QTest::newRow("empty") << QVariant() << "00000";
    }
    void stars()
    {
        QFETCH(QVariant, stars);
        QFETCH(QString, lit);
        BrowseFixture fx;
        ItemSpec bright;
        bright.id = "A";
        bright.title = "A five star video";
        bright.type = 3;
        bright.stars = 5;
        fx.addItem(bright);
        ItemSpec v;
        v.id = "B";
        v.title = "B video";
        v.type = 3;
        v.stars = stars;
        fx.addItem(v);
        frmMain w;
        // Lighting all five stars first means the second item must switch stars off; with "3" the
        // last two have to go from lit to unlit.
        select(w, "A");
        QCOMPARE(litStars(w), QStringLiteral("11111"));
        select(w, "B");
        QCOMPARE(litStars(w), lit);
    }

    // A 200 by 150 picture exceeds the panel's picture area and is scaled into it; a 50 by 40 one
    // keeps its own size.
    void pictureStretchedOrNatural_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("stretched");
        QTest::newRow("larger than the area") << QSize(200, 150) << true;
        QTest::newRow("smaller") << QSize(50, 40) << false;
    }
    void pictureStretchedOrNatural()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, stretched);
        BrowseFixture fx;
        ItemSpec s;
        s.id = "P";
        s.title = "With a picture";
        s.iconData = BrowseFixture::jpeg(picture.width(), picture.height());
        fx.addItem(s);
        frmMain w;
        select(w, "P");
        QVERIFY(!detail<QLabel>(w, "imgMetaIcon")->pixmap().isNull());
        QCOMPARE(detail<QLabel>(w, "imgMetaIcon")->hasScaledContents(), stretched);
        // Without scaling the label takes the picture's size, 50 by 40, rather than keeping the
        // full area.
        if (!stretched)
            QCOMPARE(detail<QLabel>(w, "imgMetaIcon")->size(), picture);
    }

    // A click whose release comes right behind its press (about a millisecond apart) shows the item
    // clicked, not the one selected before it; so do the keys that move the selection.
    void detailsFollowTheClickedItem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("quick click") << "quick";
        QTest::newRow("ordinary click") << "click";
        QTest::newRow("arrow key") << "key";
    }
    void detailsFollowTheClickedItem()
    {
        QFETCH(QString, how);
        BrowseFixture fx;
        for (const char *id : {"A", "B", "C"}) {
            ItemSpec s;
            s.id = id;
            s.title = QStringLiteral("Item ") + id;
            fx.addItem(s);
        }
        frmMain w;
        // visualRect() and the mouse events need a laid-out view, hence a shown window of fixed
        // size.
        w.resize(900, 700);
        w.show();
        // Starting on A makes stale details recognisable: the panel would still read "Item A" at
        // the end.
        select(w, "A");
        QCOMPARE(detail<QLabel>(w, "lblTitle")->text(), QStringLiteral("Item A"));
        QTreeView *view = lstItemViewer(w)->reportView();
        // Row 1 is the second row, which the final comparison expects to be B.
        const QPoint at = view->visualRect(lstItemViewer(w)->model()->index(1, 0)).center();
        if (how == "quick") {
            // The release is already waiting while the press is handled.
            QCoreApplication::postEvent(
                view->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // sendEvent runs the press handler at once, while the posted release sits in the
            // queue. Should that handler process events, the release arrives before the press has
            // finished; otherwise processEvents delivers it afterwards.
            QCoreApplication::sendEvent(view->viewport(), &press);
            QCoreApplication::processEvents();
        } else if (how == "click") {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            // The key needs the view to have the focus; Down then moves from A's row to B's.
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Down);
        }
        // LoadItemDetails is not called here, so the window's own event handling must have loaded
        // the panel.
        QCOMPARE(detail<QLabel>(w, "lblTitle")->text(), QStringLiteral("Item B"));
    }

    // Accented capitals keep their marks in the panel: clicked in the list, an item whose title
    // and publisher begin with "Ö" shows more rows of ink on the screen there than one beginning
    // with "O" shown after it (whose box must not keep the old dots), on the same baseline.
    void accentedCapitalsShowWhole()
    {
        BrowseFixture fx;
        // The two items differ only in the initial, so any difference in ink comes from the dots.
        for (const auto &[id, initial] :
             {std::pair{"A", QStringLiteral("\u00D6")}, std::pair{"B", QStringLiteral("O")}}) {
            ItemSpec s;
            s.id = id;
            s.title = initial + QStringLiteral("sen und Haken");
            s.publisher = initial + QStringLiteral("se & Co");
            fx.addItem(s);
        }
        frmMain w;
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTreeView *view = lstItemViewer(w)->reportView();
        struct Ink {
            // Ink rows of the first letter of title and publisher, and the y of the title label's
            // bottom edge in window coordinates.
            int title, publisher, titleBottom;
        };
        // Clicks the row with the given title, lets the resulting paints through and measures the
        // screen. If no row matches, nothing is clicked, which is why the callers compare lblTitle
        // afterwards.
        const auto inkOf = [&](const QString &title) {
            QAbstractItemModel *m = lstItemViewer(w)->model();
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == title)
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      view->visualRect(m->index(r, 0)).center());
            // What the screen shows: the window's paints so far, not a fresh rendering.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::sendPostedEvents();
            const QImage screen = w.screen()->grabWindow(w.winId()).toImage();
            Ink ink{};
            int i = 0;
            for (QLabel *label : {detail(w, "lblTitle"), detail(w, "lblPublisher")}) {
                // Measures the initial alone; tall letters further on, such as H, d and k, would
                // hide the difference the dots make.
                const int first = label->fontMetrics().horizontalAdvance(label->text().left(1));
                // Label positions are logical and the grab is in device pixels: at a ratio of 2, a
                // label at (10, 20) starts at (20, 40) in the image.
                const QPoint origin =
                    label->mapTo(&w, QPoint(label->contentsRect().left(), 0)) * screen.devicePixelRatio();
                const QRect glyph(origin, QSize(first, label->height()) * screen.devicePixelRatio());
                (i++ == 0 ? ink.title : ink.publisher) = inkRows(screen, glyph);
            }
            // Stands for the baseline: if the panel moved or stretched the title to make room for
            // the dots, this value would differ between the two items.
            ink.titleBottom = detail(w, "lblTitle")->mapTo(&w, detail(w, "lblTitle")->rect().bottomLeft()).y();
            return ink;
        };
        // The umlaut goes first, so dots left behind would raise the count for "O" and break the
        // strict comparison below.
        const Ink umlaut = inkOf(QStringLiteral("\u00D6sen und Haken"));
        QCOMPARE(detail(w, "lblTitle")->text(), QStringLiteral("\u00D6sen und Haken"));
        const Ink o = inkOf(QStringLiteral("Osen und Haken"));
        QCOMPARE(detail(w, "lblTitle")->text(), QStringLiteral("Osen und Haken"));
        QVERIFY2(umlaut.title > o.title,
                 qPrintable(QStringLiteral("%1 rows against %2").arg(umlaut.title).arg(o.title)));
        QVERIFY2(umlaut.publisher > o.publisher,
                 qPrintable(QStringLiteral("%1 rows against %2").arg(umlaut.publisher).arg(o.publisher)));
        QCOMPARE(umlaut.titleBottom, o.titleBottom);
    }

    void detailCollectionsKeepCaseAndOrder()
    {
        BrowseFixture fx;
        // Five items give three keys: the blank is skipped, the second "Walthers" is merged, and
        // "walthers" stays apart because case counts.
        const QStringList publishers{"walthers", "Walthers", "", "Atlas", "Walthers"};
        for (int i = 0; i < publishers.size(); ++i) {
            ItemSpec s;
            s.id = QStringLiteral("I%1").arg(i);
            s.title = s.id;
            s.publisher = publishers[i];
            s.condition = i == 0 ? "Mint" : "";
            fx.addItem(s);
        }
        frmMain w;
        QCOMPARE(g.oPublishers.Count(), 3);
        // "Atlas" is added fourth yet comes first, so the keys are sorted and not in order of
        // insertion.
        QCOMPARE(g.oPublishers.Keys().first(), QStringLiteral("Atlas"));
        QVERIFY(g.oPublishers.Exists("walthers") && g.oPublishers.Exists("Walthers"));
        // Four of the items have a blank condition, which must not become a key; no item names a
        // source, so that collection stays empty.
        QCOMPARE(g.oConditions.Keys(), QStringList({"Mint"}));
        QCOMPARE(g.oSources.Count(), 0);
    }
};

KALVET_TEST_MAIN(TestItemDetails)
#include "tst_itemdetails.moc"
