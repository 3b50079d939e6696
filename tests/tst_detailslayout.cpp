/*
 * Checks how a document's details are presented: the captions, visible rows and header text that
 * DetailsLayout returns, the stars StarRating lights, and how often FullHeightLabel repaints. The
 * DetailsLayout tests compare plain return values with tables. The widget tests look at the result
 * instead, through the pixels of a star's picture or through paint events counted by an event
 * filter.
 */
#include "controls/DetailsLayout.h"
#include "controls/FullHeightLabel.h"
#include "controls/StarRating.h"
#include "support/testmain.h"

#include <QEvent>
#include <QLabel>

using namespace DetailsLayout;

class TestDetailsLayout : public QObject {
    Q_OBJECT
private slots:
    void typeCaptionsAndRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("sold");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QStringList>("captions");
        // picture, publishDate, publisher, purchaseDate, purchasePrice, condition, source, isbn, video, sold
        QTest::addColumn<QString>("rows");
        const QStringList plain{"Title:", "Published:", "Publisher:"};
        // One digit for each row in the order listed above: 1111111100 shows everything from
        // picture to isbn and hides video and sold. Where a type is listed both unsold and sold,
        // the two strings differ in the last digit alone.
        QTest::newRow("book") << 0 << false << "Book, Magazine, Publication" << plain << "1111111100";
        QTest::newRow("book sold") << 0 << true << "Book, Magazine, Publication" << plain << "1111111101";
        QTest::newRow("technical") << 1 << false << "Technical/General Documentation" << plain << "1111111000";
        QTest::newRow("catalog sold") << 2 << true << "Catalog" << plain << "1111111001";
        QTest::newRow("video") << 3 << false << "Video" << QStringList({"Title:", "Released:", "Manufacturer:"})
                               << "1111110010";
        QTest::newRow("video sold") << 3 << true << "Video" << QStringList({"Title:", "Released:", "Manufacturer:"})
                                    << "1111110011";
        // A web link hides all the document rows, and its title caption turns into URL.
        QTest::newRow("web link") << 4 << false << "Web Link" << QStringList({"URL:", "Published:", "Publisher:"})
                                  << "0000000000";
        QTest::newRow("web link sold") << 4 << true << "Web Link" << QStringList({"URL:", "Published:", "Publisher:"})
                                       << "0000000001";
        QTest::newRow("miscellaneous") << 5 << false << "Miscellaneous" << plain << "1111110000";
        QTest::newRow("miscellaneous sold") << 5 << true << "Miscellaneous" << plain << "1111110001";
        // A type outside 0 to 5 gives an empty type text but the same captions and rows as type 5.
        QTest::newRow("unknown type keeps the old text") << 9 << false << "" << plain << "1111110000";
    }
    void typeCaptionsAndRows()
    {
        QFETCH(int, type);
        QFETCH(bool, sold);
        QFETCH(QString, typeText);
        QFETCH(QStringList, captions);
        QFETCH(QString, rows);
        QCOMPARE(TypeText(type), typeText);
        const Captions c = CaptionsFor(type);
        QCOMPARE(QStringList({c.title, c.publishDate, c.publisher}), captions);
        // The title is a link for type 4 and for no other type in the table.
        QCOMPARE(c.titleIsLink, type == 4);
        const Rows r = RowsFor(type, sold);
        QString got;
        // The order of this list must match the column comment in the data slot, since a digit is
        // known only by its position.
        for (bool b : {r.picture, r.publishDate, r.publisher, r.purchaseDate, r.purchasePrice, r.condition, r.source,
                       r.isbn, r.video, r.sold})
            got += b ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, rows);
    }

    void headerTexts_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("header");
        // An empty location gives the bare heading, although exists is false; it is not reported
        // as a missing file.
        QTest::newRow("none") << "" << false << "Document Details";
        QTest::newRow("found") << "/home/u/a b.pdf" << true << "Document Details - /home/u/a b.pdf";
        QTest::newRow("missing") << "/home/u/gone.pdf" << false << "Document Details - File Not Found: gone.pdf";
        // The file name must also be cut out at backslashes, whatever separator the platform uses.
        QTest::newRow("missing, other separator")
            << "C:\\docs\\old.pdf" << false << "Document Details - File Not Found: old.pdf";
    }
    void headerTexts()
    {
        QFETCH(QString, location);
        QFETCH(bool, exists);
        QFETCH(QString, header);
        QCOMPARE(HeaderText(location, exists), header);
    }

    void stars_data()
    {
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("lit");
        // Ratings outside 0 to 5 are limited: -1 lights no star and 7 lights all five.
        QTest::newRow("-1") << -1 << "00000";
        QTest::newRow("0") << 0 << "00000";
        QTest::newRow("3") << 3 << "11100";
        QTest::newRow("7") << 7 << "11111";
    }
    void stars()
    {
        QFETCH(int, stars);
        QFETCH(QString, lit);
        StarRating w;
        // Two plain colours, so a single pixel tells which picture a star shows.
        QPixmap on(16, 16), off(16, 16);
        on.fill(Qt::yellow);
        off.fill(Qt::gray);
        w.SetPictures(on, off);
        w.SetRating(5); // a previous item's stars must not stay lit
        w.SetRating(qint16(stars));
        QString got;
        for (int i = 0; i < 5; ++i) {
            got += w.IsLit(i) ? QLatin1Char('1') : QLatin1Char('0');
            // IsLit and the picture are separate results, so they are checked against each other
            // for each star.
            const QColor shown = w.imgStars(i)->pixmap().toImage().pixelColor(4, 4);
            QCOMPARE(shown, w.IsLit(i) ? QColor(Qt::yellow) : QColor(Qt::gray));
        }
        QCOMPARE(got, lit);
    }

    // A label with room for accent marks repaints its whole box once after a new text, and then
    // rests, also where its parent shows only part of it (a paint never covers the whole box).
    void fullHeightLabelRestsWhenPartlyShown()
    {
        QWidget parent;
        parent.resize(120, 20);
        auto *label = new FullHeightLabel(QStringLiteral("Öster"), &parent);
        label->setContentsMargins(0, 4, 0, 4);
        label->setGeometry(0, 0, 120, 40); // its lower half lies outside the parent
        int paints = 0;
        struct Counter : QObject {
            int *paints;
            explicit Counter(int *p) : paints(p) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Counts the paint and lets it through. Returning true would keep the event from
                // the label, which could then never ask for another repaint.
                if (e->type() == QEvent::Paint)
                    ++*paints;
                return false;
            }
        } counter(&paints);
        // Installed before the window is shown, so the first paint is counted too.
        label->installEventFilter(&counter);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTRY_VERIFY(paints > 0);
        // Each round delivers the repaint a paint asked for: a label that asks again at every
        // paint is painted at every round.
        const auto rounds = [] {
            // The number of rounds is fixed because waiting for silence would never end with a
            // label that keeps repainting itself.
            for (int i = 0; i < 30; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        // The first run lets the paints caused by showing the window die down. Counting starts
        // again from zero, and the second run must then see none.
        rounds();
        paints = 0;
        rounds();
        QCOMPARE(paints, 0);
        label->setText(QStringLiteral("Ärende"));
        rounds();
        // At least one paint proves that the new text was drawn. The upper limit leaves room for a
        // follow-up repaint but stays far below the 30 or so of a label painted at every round.
        QVERIFY2(paints >= 1 && paints <= 3, qPrintable(QString::number(paints)));
    }
};

KALVET_TEST_MAIN(TestDetailsLayout)
#include "tst_detailslayout.moc"
