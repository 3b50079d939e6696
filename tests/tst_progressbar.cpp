/*
 * Checks a themed progress bar from outside: properties are loaded or set, then its values, its
 * text and single pixels of its painted image are read back. The pixel tests of the bar start from
 * a helper that loads it from a property bag. Row 12 is the main sampling row, because the bottom
 * half of the gradient starts there with a pure theme colour. Expected colours are OleColor
 * numbers with blue in the high byte, so image pixels are converted before they are compared.
 */
#include "support/testmain.h"

#include "platform/propertybag.h"
#include "updater/ProgressBar.h"

#include <QPainter>
#include <QSignalSpy>

namespace {
OleColor pixelAt(const ProgressBar &bar, int x, int y)
{
    // QImage packs red above green above blue, while RGB puts red in the lowest byte: red 0x3F,
    // green 0x70 and blue 0xE9 give 0x00E9703F. Alpha is dropped.
    const QRgb c = bar.Surface().pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A loaded bar of 200 x 24 pixels without text, so every pixel is bar.
void setUpBar(ProgressBar &bar, int theme)
{
    // Keys left out of the bag take their read defaults, and the callers count on Value 50 and Max
    // 100: half of the 200 pixels is filled, columns 0 to 99.
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Theme"), theme);
    bag.WriteProperty(QStringLiteral("TextStyle"), 0);
    bar.resize(200, 24);
    bar.ReadProperties(bag);
}
} // namespace

class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row, so the locale that percentText
    // leaves behind can't reach the next test.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void clamping_data()
    {
        QTest::addColumn<QStringList>("lets"); // "Property=value", in order
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("min");
        QTest::newRow("value above max") << QStringList{"Max=100", "Value=150"} << 100 << 100 << 0;
        QTest::newRow("value below min") << QStringList{"Min=10", "Value=5"} << 10 << 100 << 10;
        // Min can reach at most Max - 1, here 99, and the Value of 50 is then pulled up with it.
        QTest::newRow("min not below max") << QStringList{"Max=100", "Min=120"} << 99 << 100 << 99;
        QTest::newRow("min below zero") << QStringList{"Min=-3"} << 50 << 100 << 0;
        QTest::newRow("max not above zero") << QStringList{"Min=0", "Max=-5"} << 1 << 1 << 0;
        QTest::newRow("max not above min") << QStringList{"Min=50", "Max=40"} << 50 << 51 << 50;
        QTest::newRow("max lowers value") << QStringList{"Value=50", "Max=10"} << 10 << 10 << 0;
        QTest::newRow("min raises value") << QStringList{"Value=20", "Min=30"} << 30 << 100 << 30;
    }
    void clamping()
    {
        QFETCH(QStringList, lets);
        QFETCH(int, value);
        QFETCH(int, max);
        QFETCH(int, min);
        ProgressBar bar;
        bar.resize(100, 20);
        bar.InitProperties();
        for (const QString &let : lets) {
            // Everything after the first equals sign is the number, sign included. The lets run in
            // list order, which decides which bound gives way.
            const QString name = let.section('=', 0, 0);
            const int v = let.section('=', 1).toInt();
            if (name == "Max")
                bar.setMax(v);
            else if (name == "Min")
                bar.setMin(v);
            else
                bar.setValue(v);
        }
        QCOMPARE(bar.Value(), value);
        QCOMPARE(bar.Max(), max);
        QCOMPARE(bar.Min(), min);
    }

    void themeColoursAtFillPixels_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<uint>("fillStart");  // c12: first row of the fill's bottom half
        QTest::addColumn<uint>("trackStart"); // c4: first row of the track's bottom half
        QTest::addColumn<uint>("border");     // c16
        QTest::newRow("1") << 1 << 0x0039A6CBu << 0x00B6D7E2u << 0x003EA8CCu;
        QTest::newRow("2") << 2 << 0x0039CBBEu << 0x00B6E2DEu << 0x003ECCC0u;
        QTest::newRow("3") << 3 << 0x0046CB39u << 0x00BAE2B6u << 0x004ACC3Eu;
        QTest::newRow("4") << 4 << 0x00BECB39u << 0x00DEE2B6u << 0x00C0CC3Eu;
        QTest::newRow("5") << 5 << 0x00CB3946u << 0x00E2B6BAu << 0x00CC3E4Au;
        QTest::newRow("6") << 6 << 0x00BE39CBu << 0x00DEB6E2u << 0x00C03ECCu;
        QTest::newRow("7") << 7 << 0x003939CBu << 0x00B6B6E2u << 0x003E3ECCu;
        QTest::newRow("8") << 8 << 0x00E9703Fu << 0x00F9E6C7u << 0x00D38B17u;
        QTest::newRow("9") << 9 << 0x001AE41Au << 0x00B3BDB3u << 0x00BCB8BCu;
        // Theme 10: fill and border are PBSCustomeColor1, the track PBSCustomeColor2.
        QTest::newRow("10") << 10 << 0x00102030u << 0x00605040u << 0x00102030u;
    }
    void themeColoursAtFillPixels()
    {
        QFETCH(int, theme);
        QFETCH(uint, fillStart);
        QFETCH(uint, trackStart);
        QFETCH(uint, border);
        ProgressBar bar;
        setUpBar(bar, theme);
        // Set for each row, although rows 1 to 9 expect colours of their own: the custom colours
        // may show in theme 10 alone.
        bar.setPBSCustomeColor1(0x00102030);
        bar.setPBSCustomeColor2(0x00605040);
        QCOMPARE(bar.Value(), 50); // fills 100 of 200 pixels
        QCOMPARE(pixelAt(bar, 50, 12), OleColor(fillStart));
        // Column 99 is the last filled one and column 100 the first of the track, so a fill of 200
        // * 50 / 100 = 100 that is off by one pixel shows here.
        QCOMPARE(pixelAt(bar, 99, 12), OleColor(fillStart));
        QCOMPARE(pixelAt(bar, 100, 12), OleColor(trackStart));
        QCOMPARE(pixelAt(bar, 150, 12), OleColor(trackStart));
        QCOMPARE(pixelAt(bar, 100, 0), OleColor(border));
        // The gradient runs downwards from there: the last row is no longer the start colour.
        QVERIFY(pixelAt(bar, 50, 20) != OleColor(fillStart));
    }

    void theme10DerivesShiftedColours()
    {
        // Each channel is shifted on its own. Red 0x80 is 128 + 180 = 308 and stops at 255, while
        // green and blue go from 0 to 180 = 0xB4.
        QCOMPARE(ProgressBar::ShiftColour(0x00000080, 180), OleColor(0x00B4B4FF));
        // A negative result is not cut to zero but keeps its size: 255 - 300 = -45 gives 45 =
        // 0x2D.
        QCOMPARE(ProgressBar::ShiftColour(0x00FFFFFF, -300), OleColor(0x002D2D2D));
    }

    void minPlaysNoPartInTheFill()
    {
        ProgressBar bar;
        setUpBar(bar, 8);
        // Were the fill measured from Min, a Value of 50 would be empty and column 90 would be
        // track; as 50 / 100 of 200 pixels it is fill.
        bar.setMin(50);
        bar.setValue(50);
        QCOMPARE(pixelAt(bar, 90, 12), OleColor(0x00E9703F));
        QCOMPARE(pixelAt(bar, 110, 12), OleColor(0x00F9E6C7));
    }

    void valueZeroDrawsTheTrackOnly()
    {
        ProgressBar bar;
        setUpBar(bar, 8);
        bar.setValue(0);
        QCOMPARE(pixelAt(bar, 5, 12), OleColor(0x00F9E6C7));
        bar.setValue(100);
        QCOMPARE(pixelAt(bar, 197, 12), OleColor(0x00E9703F));
    }

    void unknownThemeKeepsThePreviousColours()
    {
        ProgressBar bar;
        setUpBar(bar, 3);
        bar.setTheme(11);
        QCOMPARE(pixelAt(bar, 50, 12), OleColor(0x0046CB39));
        // Loaded with theme 11 straight away: no theme was ever loaded, so black.
        ProgressBar fresh;
        setUpBar(fresh, 11);
        QCOMPARE(pixelAt(fresh, 50, 12), OleColor(0));
    }

    void disabledGreys()
    {
        ProgressBar bar;
        setUpBar(bar, 8);
        bar.setEnabled(false);
        // (0x3F + 0x70 + 0xE9) / 3 = 136
        QCOMPARE(pixelAt(bar, 50, 12), OleColor(0x00888888));
        QCOMPARE(ProgressBar::GreyOf(0x00F9E6C7), OleColor(0x00E2E2E2)); // 678 / 3 = 226
        QCOMPARE(pixelAt(bar, 150, 12), OleColor(0x00E2E2E2));
        bar.setEnabled(true);
        QCOMPARE(pixelAt(bar, 50, 12), OleColor(0x00E9703F));
    }

    void percentText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        // Fifteen significant digits are shown, 2 before and 13 after the separator; whole numbers
        // carry no decimals.
        QTest::newRow("en_US third") << us << 3 << 1 << "33.3333333333333%";
        QTest::newRow("de_DE third") << de << 3 << 1 << "33,3333333333333%";
        QTest::newRow("en_US whole") << us << 100 << 41 << "41%";
        QTest::newRow("de_DE eighth") << de << 8 << 1 << "12,5%";
    }
    void percentText()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, max);
        QFETCH(int, value);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        ProgressBar bar;
        bar.resize(100, 20);
        bar.InitProperties();
        bar.setTextStyle(2);
        bar.setMax(max);
        bar.setValue(value);
        QCOMPARE(bar.BarText(), text);
    }

    void textStyles()
    {
        ProgressBar bar;
        bar.resize(100, 20);
        bar.InitProperties();
        QCOMPARE(bar.BarText(), QStringLiteral("Themed ProgressBar"));
        bar.setTextStyle(1);
        QCOMPARE(bar.BarText(), QStringLiteral("50"));
        bar.setTextStyle(4);
        QCOMPARE(bar.BarText(), QString());
    }

    void textEffectSixDrawsNoText()
    {
        ProgressBar bar;
        setUpBar(bar, 8);
        // QImage shares its data and detaches on write, so this copy keeps the state without text
        // while the bar repaints.
        const QImage noText = bar.Surface();
        bar.setText(QStringLiteral("WWWW"));
        bar.setTextStyle(3);
        bar.setTextEffect(1);
        // Effect 1 proves that the text would show; without this the equality for effect 6 could
        // hold by accident.
        QVERIFY(bar.Surface() != noText);
        bar.setTextEffect(6);
        QCOMPARE(bar.Surface(), noText);
    }

    void propertyStore()
    {
        ProgressBar placed;
        placed.resize(100, 20);
        placed.InitProperties();
        PropertyBag bag;
        placed.WriteProperties(bag);
        // Only what differs from the read defaults is stored.
        QCOMPARE(bag.Keys(), (QStringList{"Text", "TextEffect", "TextEffectColor", "TextStyle"}));

        ProgressBar loaded;
        // The name differs from the stored Text, so the check below proves that a stored value
        // wins over the name.
        loaded.setObjectName(QStringLiteral("ProgressBar"));
        QSignalSpy spy(&loaded, &ProgressBar::PropertyChanged);
        loaded.ReadProperties(bag);
        QCOMPARE(loaded.Text(), QStringLiteral("Themed ProgressBar"));
        QCOMPARE(loaded.TextStyle(), 3);
        QCOMPARE(loaded.TextEffect(), 5);
        QCOMPARE(loaded.TextEffectColor(), OleColor(0x00FFFFFF));
        QCOMPARE(loaded.Value(), 50);
        QCOMPARE(loaded.Theme(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Max"));

        // A missing Text reads as the control's name; an unreadable key is skipped.
        PropertyBag odd;
        // This can't be read as a number, so Max stays at 100, and loading still goes on to Value.
        odd.WriteProperty(QStringLiteral("Max"), QStringLiteral("lots"));
        odd.WriteProperty(QStringLiteral("Value"), 70);
        ProgressBar named;
        named.setObjectName(QStringLiteral("ProgressBar"));
        named.ReadProperties(odd);
        QCOMPARE(named.Text(), QStringLiteral("ProgressBar"));
        QCOMPARE(named.Max(), 100);
        QCOMPARE(named.Value(), 70);

        spy.clear();
        loaded.setValue(10);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Value"));
    }

    void fourColourGradientCorners()
    {
        QImage image(10, 4, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        // The first two colours belong to the top left and top right corners, red and blue in
        // OleColor order. The width of 10 is the divisor, so column 1 is a tenth of the way.
        ProgressBar::DrawGradientFourColour(p, 0, 0, 10, 4, 0x000000FF, 0x00FF0000, 0x0000FF00, 0x00FFFFFF);
        p.end();
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
        // One step of ten to the right: blue 25.5 rounds to even 26, red 229.5 to 230.
        QCOMPARE(image.pixel(1, 0), qRgb(230, 0, 26));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included below for
// the test to link.
KALVET_TEST_MAIN(TestProgressBar)
#include "tst_progressbar.moc"
