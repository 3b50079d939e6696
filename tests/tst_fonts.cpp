/*
 * Checks which installed fonts Qt picks for the families the program asks for, and that bold text
 * comes out visibly heavier. initTestCase() registers the fonts for the whole process, and the
 * other tests depend on it having run first. If the Tahoma file is absent, its QSKIP skips all of
 * them.
 */
#include "platform/fonts.h"
#include "support/testmain.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
            QSKIP("fonts-wine is not installed");
        const QStringList families = RegisterProgramFonts();
        QVERIFY(families.contains(QStringLiteral("Tahoma")));
        QVERIFY(families.contains(QStringLiteral("MS Sans Serif")));
        QCOMPARE(RegisterProgramFonts(), families); // once per process
    }

    void resolved_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("Tahoma") << "Tahoma"
                                << "Tahoma";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "MS Sans Serif";
        // Arial and Verdana are expected to be replaced by other families, while the two
        // registered ones must resolve to themselves.
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("Verdana") << "Verdana"
                                 << "DejaVu Sans";
    }
    void resolved()
    {
        QFETCH(QString, asked);
        QFETCH(QString, resolved);
        QFont f(asked);
        f.setPointSizeF(8.25);
        // QFontInfo reports the font that was actually matched; QFont::family() would just return
        // the name asked for.
        QCOMPARE(QFontInfo(f).family(), resolved);
    }

    // Bold text must look bold: more ink than the regular text of the same family and size. The
    // strokes are measured, never the glyph shapes.
    void boldLooksBold_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::newRow("Tahoma caption") << "Tahoma" << 9.0;
        QTest::newRow("Tahoma header") << "Tahoma" << 9.75;
        QTest::newRow("Tahoma dialog") << "Tahoma" << 8.25;
        QTest::newRow("Arial") << "Arial" << 8.25;
        QTest::newRow("Verdana") << "Verdana" << 8.25;
    }
    void boldLooksBold()
    {
        QFETCH(QString, family);
        QFETCH(double, points);
        // Draws the same line in black on white and adds up the darkness of the pixels. White adds
        // 0, black 255 and a smoothed edge something between, so thicker strokes give a larger
        // sum.
        const auto ink = [&](bool bold) {
            QFont f(family);
            f.setPointSizeF(points);
            f.setBold(bold);
            QImage image(400, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(4, 28, QStringLiteral("Description: Purchase price, Publisher"));
            p.end();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += 255 - qGray(image.pixel(x, y));
            return sum;
        };
        const qint64 regular = ink(false);
        const qint64 bold = ink(true);
        // Bold needs at least 1.25 times the regular ink, in whole numbers: a regular sum of 40000
        // requires 50000.
        QVERIFY2(bold * 100 >= regular * 125, qPrintable(QStringLiteral("regular %1, bold %2").arg(regular).arg(bold)));
    }

    void dialogFont()
    {
        const QFont f = DialogFont();
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("Tahoma"));
        QCOMPARE(f.pointSizeF(), 8.25);
    }
};

KALVET_TEST_MAIN(TestFonts)
#include "tst_fonts.moc"
