/*
 * Checks a progress bar control by exact pixel colours. A test sets properties on a bar of its
 * own, render() turns the widget into an RGB32 image, and checkProbes() compares chosen pixels
 * with colours computed by L(), a mix towards white, or M(), a mix towards black. The style tests
 * use a bar of 200 by 20 pixels at 50 %, turned round for the vertical cases, so most expected
 * edges lie near pixel 100. Other tests look at the change signals, the image behind hdc(), the
 * static drawing helpers and the property store.
 */
#include "controls/XP_ProgressBar.h"
#include "platform/propertybag.h"
#include "support/testmain.h"

#include <QPainter>
#include <QSignalSpy>

namespace {
// Bar colour of the drawing tests: red 64, green 128, blue 192.
constexpr OleColor kC = RGB(64, 128, 192);
// White is the empty ground in most styles, black the ground of the dark style and the text colour
// that percentText() looks for.
constexpr OleColor W = 0x00FFFFFF;
constexpr OleColor K = 0x00000000;

// Red sits in the lowest byte, the reverse of QRgb. kC is 0x00C08040, so red() gives 0x40 = 64 and
// blue() gives 0xC0 = 192.
constexpr int red(OleColor c) { return int(c & 0xFF); }
constexpr int green(OleColor c) { return int((c >> 8) & 0xFF); }
constexpr int blue(OleColor c) { return int((c >> 16) & 0xFF); }

// Each channel x becomes x * (255 - a) / 255 (truncated) + a.
OleColor L(int a)
{
    // For L(140) red is 64 * 115 / 255 = 28 and 28 + 140 = 168; the whole colour is (168, 197,
    // 226). L(0) is the bar colour and L(255) white, so a larger argument is paler. The integer
    // division must stay: rounding would move channels by one and the probes allow no tolerance.
    const auto ch = [a](int x) { return x * (255 - a) / 255 + a; };
    return RGB(ch(red(kC)), ch(green(kC)), ch(blue(kC)));
}

// a / 255 of the bar colour over black, halves to even.
OleColor M(int a)
{
    // For M(190) red is 64 * 190 / 255 = 47.69, rounded to 48, where the truncation used in L()
    // would give 47. M(0) is black and M(255) the bar colour.
    const auto ch = [a](int x) { return int(std::nearbyint(x * a / 255.0)); };
    return RGB(ch(red(kC)), ch(green(kC)), ch(blue(kC)));
}

// System colours depend on the running system, so the expected value is resolved at run time
// instead of being written as a number.
OleColor sys(OleColor c) { return TranslateColor(c); }

// Repacks the QRgb into OleColor order and drops its alpha, so the result can be compared with
// RGB() values directly. The point must lie inside the image.
OleColor at(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Prints the digits in blue, green, red order: kC appears as 0xc08040.
QString hex(OleColor c) { return QStringLiteral("0x%1").arg(c, 6, 16, QLatin1Char('0')); }

// A pixel position, counted from the top left corner, and the exact colour expected there.
struct Probe {
    int x;
    int y;
    OleColor colour;
};

// grab() paints the widget without showing it. The probes count on one image pixel per widget
// pixel, that is, on a device pixel ratio of 1.
QImage render(XP_ProgressBar &bar) { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Stops at the first wrong pixel. QFAIL returns from this helper alone, so the calling test is
// marked as failed but carries on with its next statement.
void checkProbes(const QImage &img, const QList<Probe> &probes)
{
    for (const Probe &p : probes) {
        const OleColor got = at(img, p.x, p.y);
        if (got != p.colour)
            QFAIL(qPrintable(
                QStringLiteral("pixel (%1, %2) is %3, expected %4").arg(p.x).arg(p.y).arg(hex(got), hex(p.colour))));
    }
}

// A font that draws whole pixels in the pen colour.
QFont crispFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not change with the screen resolution, and propertiesRoundTrip() reads
    // it back with pixelSize().
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Four different colours in two rows and two columns, so one probe tells whether the tiling is
// shifted across or down.
QImage checker()
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255));
    img.setPixel(1, 1, qRgb(255, 255, 0));
    return img;
}
} // namespace

// Lets QList<Probe> travel through a test data column. The macro has to stand outside any
// namespace and after the type.
Q_DECLARE_METATYPE(Probe)

class TestXpProgressBar : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    // Qt Test pairs a test with its rows by name: a slot called x_data feeds x, which then runs
    // once per row. Renaming one without the other cuts the link.
    void valueConversion_data();
    void valueConversion();
    void assignmentsReportAndRedraw();
    void styles_data();
    void styles();
    void everyStyleWithEmptyRange();
    void percentText_data();
    void percentText();
    void textOverFill_data();
    void textOverFill();
    void gradientLines();
    void offscreenImageGrowsOnly();
    void drawsTheClientRectangleOfHwnd();
    void propertiesRoundTrip();
};

void TestXpProgressBar::defaults()
{
    XP_ProgressBar bar;
    QCOMPARE(bar.Value(), 0);
    QCOMPARE(bar.Min(), 0);
    QCOMPARE(bar.Max(), 100);
    QCOMPARE(bar.Color(), TranslateColor(vbcolor::vbHighlight));
    QCOMPARE(bar.Scrolling(), 0);
    QCOMPARE(bar.Orientation(), 0);
    QCOMPARE(bar.ShowText(), false);
    QVERIFY(bar.Image().isNull());
    QCOMPARE(bar.Font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(bar.hwnd(), static_cast<QWidget *>(&bar));
    // hdc() is handed out as a more general type; the cast proves that a QImage stands behind it,
    // which later tests use to read the drawing.
    QVERIFY(dynamic_cast<QImage *>(bar.hdc()) != nullptr);

    // Only what differs from its default is stored: the font always, the colour because it is
    // kept resolved; BrushStyle 4 and the rest are defaults.
    PropertyBag bag;
    bar.WriteProperties(bag);
    QStringList keys = bag.Keys();
    // Sorted so that the check does not depend on the order in which the properties are written.
    keys.sort();
    QCOMPARE(keys, QStringList({QStringLiteral("Color"), QStringLiteral("Font")}));

    // The hatched style's default brush is the cross hatch.
    bar.resize(200, 20);
    bar.setColor(kC);
    bar.setScrolling(7);
    bar.setValue(50);
    // (16, 10) lies on a vertical line of the hatch, (17, 8) on a horizontal one and (18, 10)
    // between them. A hatch with lines in one direction only would miss one of the first two.
    checkProbes(render(bar), {{16, 10, kC}, {17, 8, kC}, {18, 10, L(140)}});
}

// The bar keeps a whole percentage, not the assigned number, so Value() is converted back and may
// differ from what was set. The expected rule is percent = (value - Min) * 100 / (Max - Min), held
// within 0 to 100, and back again as Min + percent * (Max - Min) / 100.
void TestXpProgressBar::valueConversion_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("readBack");
    // The first column after the fill. At 200 pixels each percent is two columns wide, so 57 %
    // ends before x = 114.
    QTest::addColumn<int>("fillEdge"); // of the flat style on a 200-pixel bar

    QTest::newRow("share of 100") << 0 << 100 << 57 << 57 << 114;
    QTest::newRow("50 of 200 is 25 %") << 0 << 200 << 50 << 50 << 50;
    // 51 * 100 / 200 = 25.5 becomes 26; read back that is 26 * 200 / 100 = 52, and the fill ends
    // at 26 * 2 = 52.
    QTest::newRow("25.5 % rounds to even") << 0 << 200 << 51 << 52 << 52;
    QTest::newRow("above Max draws full") << 0 << 100 << 150 << 100 << 200;
    QTest::newRow("below Min draws empty") << 0 << 100 << -5 << 0 << 0;
    // (15 - 10) * 100 / 10 = 50 %, which reads back as 10 + 5 = 15.
    QTest::newRow("range not from 0") << 10 << 20 << 15 << 15 << 100;
    // Max equal to Min leaves nothing to divide by; the bar then stands at 0 % and reads back as
    // Min, here 50 and in the next row 0.
    QTest::newRow("empty range") << 50 << 50 << 50 << 50 << 0;
    QTest::newRow("Max 0") << 0 << 0 << 7 << 0 << 0;
    // With Max below Min the bar also stays at 0 %, so Value() gives Min, which is 100.
    QTest::newRow("inverted range") << 100 << 0 << 50 << 100 << 0;
}

void TestXpProgressBar::valueConversion()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(int, readBack);
    QFETCH(int, fillEdge);

    XP_ProgressBar bar;
    bar.resize(200, 20);
    bar.setColor(kC);
    // The flat style has a single fill colour, L(180), on white, so the end of the fill is one
    // sharp step.
    bar.setScrolling(3);
    bar.setMin(min);
    bar.setMax(max);
    bar.setValue(value);
    QCOMPARE(bar.Value(), readBack);

    const QImage img = render(bar);
    // With an edge of 0 there is no filled column to look at, and x = 0 belongs to the border.
    if (fillEdge > 1)
        checkProbes(img, {{fillEdge - 1, 10, L(180)}});
    // At 100 % no column is left after the fill. For an edge of 0 the probe moves to x = 1, since
    // x = 0 is the border.
    if (fillEdge < 199)
        checkProbes(img, {{std::max(fillEdge, 1), 10, W}});
}

void TestXpProgressBar::assignmentsReportAndRedraw()
{
    XP_ProgressBar bar;
    bar.resize(200, 20);
    bar.setColor(kC);
    bar.setScrolling(3);
    bar.setValue(50);
    // Created after the first assignments, so their signals are not in the list compared below.
    QSignalSpy spy(&bar, &XP_ProgressBar::PropertyChanged);

    // Min and Max change no drawing and no stored percentage.
    bar.setMax(200);
    bar.setMin(0);
    bar.setBrushStyle(2);
    // Read without render(), so this sees what the setters themselves have drawn, not the work of
    // a paint event.
    const QImage *back = dynamic_cast<QImage *>(bar.hdc());
    QVERIFY(back);
    QCOMPARE(at(*back, 99, 10), L(180));
    QCOMPARE(at(*back, 100, 10), W);
    // The stored 50 % now stands for half of 0 to 200, though Value was set to 50 while Max was
    // 100.
    QCOMPARE(bar.Value(), 100);

    bar.setImage(checker());
    bar.setOrientation(1);
    bar.setScrolling(4);
    bar.setShowText(true);
    bar.setValue(20);
    bar.setColor(RGB(1, 2, 3));
    bar.setFont(crispFont());
    QStringList names;
    for (const QList<QVariant> &args : spy)
        names << args.at(0).toString();
    // One signal per assignment, in the order of the calls and with the property name as first
    // argument. Min is in the list although it was set to the 0 it already had.
    QCOMPARE(names, QStringList({"Max", "Min", "BrushStyle", "Image", "Orientation", "Scrolling", "ShowText", "Value",
                                 "Color", "Font"}));
}

void TestXpProgressBar::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("brushStyle");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<Probe>>("probes");

    using namespace vbcolor;
    const QSize wide(200, 20);
    const QSize tall(20, 200);
    const OleColor shade = 0x00BEBEBE, light = 0x00EFEFEF, outline = 0x00686868, track = 0x00C0C0C0;
    // The border shared by four styles: shade and light at the left and top, light and outline at
    // the right and bottom. The corners are cut, so (0, 0) and (1, 0) stay white and the shade
    // starts at (2, 0).
    const QList<Probe> frame = {{1, 10, shade},     {2, 10, light},  {198, 10, light}, {199, 10, outline},
                                {100, 0, outline},  {100, 1, shade}, {100, 2, light},  {100, 18, light},
                                {100, 19, outline}, {0, 0, W},       {1, 0, W},        {2, 0, shade},
                                {1, 1, shade},      {199, 19, W},    {197, 19, shade}, {199, 17, shade}};

    // The fill consists of blocks: x = 9 is a white gap, and the last block ends at 96 although 50
    // % would reach 100, as only whole blocks are drawn. Across the height the colour goes from
    // L(150) at y = 3 to full at 9 and 10 and back to L(150) at 16.
    QTest::newRow("segmented") << 0 << 50 << 0 << 4 << false << wide
                               << (frame
                                   + QList<Probe>{{5, 3, L(150)},
                                                  {9, 5, W},
                                                  {11, 9, kC},
                                                  {11, 10, kC},
                                                  {11, 16, L(150)},
                                                  {95, 10, kC},
                                                  {96, 10, kC},
                                                  {97, 10, W},
                                                  {98, 10, W},
                                                  {99, 10, W},
                                                  {150, 10, W}});
    // The vertical bar fills from the bottom up, so the rows above the topmost block at 106 are
    // white. The shading now runs across the width, pale at x = 4 and 16.
    QTest::newRow("segmented vertical") << 0 << 50 << 1 << 4 << false << tall
                                        << QList<Probe>{{10, 103, W},  {10, 104, W},     {10, 106, kC},
                                                        {10, 111, kC}, {10, 112, W},     {10, 191, kC},
                                                        {10, 192, W},  {4, 150, L(150)}, {16, 150, L(150)}};
    QTest::newRow("continuous") << 1 << 50 << 0 << 4 << false << wide
                                << (frame + QList<Probe>{{9, 10, kC}, {9, 9, kC}, {102, 10, kC}, {103, 10, W}});
    // The fill does not vanish at 0 %: column 11 is still coloured and 12 is the first white one.
    QTest::newRow("continuous at 0 keeps a stub")
        << 1 << 0 << 0 << 4 << false << wide << QList<Probe>{{11, 10, kC}, {12, 10, W}};
    // Even when full the fill stops at 197, leaving the two border columns visible.
    QTest::newRow("continuous at 100") << 1 << 100 << 0 << 4 << false << wide
                                       << QList<Probe>{{197, 10, kC}, {198, 10, light}, {199, 10, outline}};
    QTest::newRow("continuous vertical") << 1 << 50 << 1 << 4 << false << tall
                                         << QList<Probe>{{4, 150, L(150)}, {8, 150, kC},      {10, 150, kC},
                                                         {12, 150, kC},    {16, 150, L(150)}, {10, 97, W},
                                                         {10, 98, kC},     {1, 150, shade},   {18, 150, light}};
    // Three blocks of 11 columns, starting at 80, 92 and 104 with a white column between them,
    // grow stronger to the right: L(220) at the first column, L(120) at the last.
    QTest::newRow("marquee") << 2 << 50 << 0 << 4 << false << wide
                             << (frame
                                 + QList<Probe>{{79, 10, W},
                                                {80, 10, L(220)},
                                                {90, 10, L(200)},
                                                {91, 10, W},
                                                {92, 10, L(180)},
                                                {102, 10, L(160)},
                                                {104, 10, L(140)},
                                                {114, 10, L(120)},
                                                {115, 10, W},
                                                {80, 17, L(220)}});
    // Ten percent more move the first block from 80 to 105, that is 2.5 columns per percent.
    QTest::newRow("marquee follows Value")
        << 2 << 60 << 0 << 4 << false << wide << QList<Probe>{{104, 10, W}, {105, 10, L(220)}};
    // At 2.5 columns per percent the first block would start at 80 - 125 = -45, and the three
    // blocks span 35 columns, so they end left of the bar.
    QTest::newRow("marquee at 0 is out of sight")
        << 2 << 0 << 0 << 4 << false << wide << QList<Probe>{{5, 10, W}, {20, 10, W}, {100, 10, W}};
    QTest::newRow("flat") << 3 << 50 << 0 << 4 << false << wide
                          << QList<Probe>{
                                 {0, 10, L(100)}, {199, 10, L(100)}, {50, 10, L(180)}, {99, 10, L(180)}, {100, 10, W}};
    QTest::newRow("flat at 0") << 3 << 0 << 0 << 4 << false << wide << QList<Probe>{{1, 10, W}, {0, 10, L(100)}};
    // The full fill covers the right border column at mid height, while the top row keeps the
    // border colour L(100).
    QTest::newRow("flat at 100") << 3 << 100 << 0 << 4 << false << wide
                                 << QList<Probe>{{199, 10, L(180)}, {199, 0, L(100)}, {198, 10, L(180)}};
    // The fill pales from L(140) at the left to L(200) at its last column, 100. Shadow and
    // highlight change places between the left and right edges, which gives the engraved look.
    QTest::newRow("etched") << 4 << 50 << 0 << 4 << false << wide
                            << QList<Probe>{{0, 10, sys(vbButtonShadow)},
                                            {1, 10, sys(vb3DHighlight)},
                                            {199, 10, sys(vb3DHighlight)},
                                            {198, 10, sys(vbButtonShadow)},
                                            {10, 0, sys(vbButtonShadow)},
                                            {10, 19, sys(vb3DHighlight)},
                                            {2, 10, L(140)},
                                            {100, 10, L(200)},
                                            {101, 10, W},
                                            {2, 16, L(140)},
                                            {2, 17, W}};
    // The empty part runs from the bar colour at the top to L(100) at the bottom. The filled part
    // runs the other way, from L(250) to the bar colour, and ends in a separate line of L(25) at x
    // = 99.
    QTest::newRow("gradient") << 5 << 50 << 0 << 4 << false << wide
                              << QList<Probe>{{0, 10, L(10)},    {199, 10, L(10)}, {1, 10, W},    {150, 2, kC},
                                              {150, 17, L(100)}, {150, 18, W},     {198, 10, W},  {50, 3, L(250)},
                                              {50, 17, kC},      {99, 10, L(25)},  {99, 2, L(25)}};
    // The ground is black and the fill brightens from black at x = 2 to M(100) at x = 100, the
    // last filled column.
    QTest::newRow("dark") << 6 << 50 << 0 << 4 << false << wide
                          << QList<Probe>{{0, 10, M(200)}, {150, 10, K},      {2, 10, K},  {100, 10, M(100)},
                                          {101, 10, K},    {100, 17, M(100)}, {100, 18, K}};
    QTest::newRow("hatched horizontal") << 7 << 50 << 0 << 0 << false << wide
                                        << QList<Probe>{{17, 8, kC}, {16, 10, L(140)}, {18, 10, L(140)}};
    QTest::newRow("hatched vertical") << 7 << 50 << 0 << 1 << false << wide
                                      << QList<Probe>{{16, 10, kC}, {17, 8, L(140)}};
    // At y = 10 the two diagonal directions pass through different columns, 18 for this one and 13
    // for the backward one, so swapped directions fail. The diagonal cross below must hit both and
    // still leave 16 pale.
    QTest::newRow("hatched forward") << 7 << 50 << 0 << 2 << false << wide
                                     << QList<Probe>{{18, 10, kC}, {13, 10, L(140)}, {16, 10, L(140)}};
    QTest::newRow("hatched backward") << 7 << 50 << 0 << 3 << false << wide
                                      << QList<Probe>{{13, 10, kC}, {18, 10, L(140)}};
    // The lines are eight pixels apart: (8, 10) is on a vertical one, (9, 8) and (9, 16) on
    // horizontal ones. The fill ends at 98.
    QTest::newRow("hatched cross") << 7 << 50 << 0 << 4 << false << wide
                                   << QList<Probe>{{0, 10, sys(vb3DLight)},
                                                   {1, 10, sys(vb3DDKShadow)},
                                                   {199, 10, sys(vb3DDKShadow)},
                                                   {198, 10, sys(vb3DLight)},
                                                   {8, 10, kC},
                                                   {9, 10, L(140)},
                                                   {9, 8, kC},
                                                   {9, 16, kC},
                                                   {98, 10, L(140)},
                                                   {99, 10, W},
                                                   {9, 18, sys(vb3DLight)}};
    QTest::newRow("hatched diagonal cross")
        << 7 << 50 << 0 << 5 << false << wide << QList<Probe>{{18, 10, kC}, {13, 10, kC}, {16, 10, L(140)}};
    // A brush number outside 0 to 5 draws no fill, not even the pale ground of the hatch.
    QTest::newRow("hatched unknown brush")
        << 7 << 50 << 0 << 6 << false << wide << QList<Probe>{{16, 10, W}, {18, 10, W}};
    QTest::newRow("picture without image") << 8 << 50 << 0 << 4 << false << wide
                                           << QList<Probe>{{0, 10, sys(vbButtonShadow)},
                                                           {1, 10, sys(vb3DDKShadow)},
                                                           {199, 10, sys(vb3DHighlight)},
                                                           {198, 10, sys(vb3DLight)},
                                                           {50, 10, W},
                                                           {2, 2, W}};
    // The image is tiled, its top left pixel falling on even coordinates: (100, 10) is red, while
    // (4, 17) is in an odd row and so blue. The tiles end with the fill after x = 100.
    QTest::newRow("picture") << 8 << 50 << 0 << 4 << true << wide
                             << QList<Probe>{{4, 4, RGB(255, 0, 0)},    {5, 4, RGB(0, 255, 0)},
                                             {4, 5, RGB(0, 0, 255)},    {5, 5, RGB(255, 255, 0)},
                                             {100, 10, RGB(255, 0, 0)}, {101, 10, W},
                                             {4, 17, RGB(0, 0, 255)},   {4, 18, sys(vb3DLight)}};
    // The empty track is nearly white at the top and grey from the middle down. The fill at mid
    // height is M(190), that is (48, 95, 143), and ends at 97.
    QTest::newRow("glass") << 9 << 50 << 0 << 4 << false << wide
                           << (frame
                               + QList<Probe>{{150, 3, RGB(247, 247, 247)},
                                              {150, 12, track},
                                              {150, 17, track},
                                              {197, 10, W},
                                              {50, 10, M(190)},
                                              {97, 10, M(190)},
                                              {98, 10, track},
                                              {0, 10, outline}});
}

void TestXpProgressBar::styles()
{
    QFETCH(int, style);
    QFETCH(int, value);
    QFETCH(int, orientation);
    QFETCH(int, brushStyle);
    QFETCH(bool, withImage);
    QFETCH(QSize, size);
    QFETCH(QList<Probe>, probes);

    XP_ProgressBar bar;
    bar.resize(size);
    bar.setColor(kC);
    bar.setBrushStyle(brushStyle);
    if (withImage)
        bar.setImage(checker());
    bar.setOrientation(orientation);
    bar.setScrolling(style);
    bar.setValue(value);
    const QImage img = render(bar);
    // The probes are only meaningful if image and widget have the same size.
    QCOMPARE(img.size(), size);
    checkProbes(img, probes);
}

// Runs the ten styles in both orientations with Max equal to Min, where a division by the range
// would fail. Text and image are switched on so that those branches run too; no pixels are
// compared, only the value and the image size.
void TestXpProgressBar::everyStyleWithEmptyRange()
{
    for (int style = 0; style <= 9; ++style) {
        for (int orientation = 0; orientation <= 1; ++orientation) {
            XP_ProgressBar bar;
            bar.resize(120, 24);
            bar.setMin(5);
            bar.setMax(5);
            bar.setImage(checker());
            bar.setShowText(true);
            bar.setOrientation(orientation);
            bar.setScrolling(style);
            bar.setValue(5);
            QCOMPARE(bar.Value(), 5);
            QCOMPARE(render(bar).size(), QSize(120, 24));
        }
    }
}

void TestXpProgressBar::percentText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("flat") << 3 << 57 << "57 %";
    QTest::newRow("segmented full") << 0 << 100 << "100 %";
    // The marquee shows a fixed text in place of the percentage.
    QTest::newRow("marquee") << 2 << 50 << "Searching..";
}

void TestXpProgressBar::percentText()
{
    QFETCH(int, style);
    QFETCH(int, value);
    QFETCH(QString, text);

    XP_ProgressBar bar;
    bar.resize(200, 30);
    bar.setColor(kC);
    bar.setFont(crispFont());
    bar.setScrolling(style);
    bar.setValue(value);
    QImage img = render(bar);
    // The ink is found by its black colour, so the bar itself must not contain a black pixel.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY2(at(img, x, y) != K, "black before the text is shown");

    bar.setShowText(true);
    img = render(bar);
    // Measured for the rendered image, so the font metrics use its resolution.
    const QFontMetrics fm(crispFont(), &img);
    const int tw = fm.horizontalAdvance(text);
    // The text box is centred on (100, 15), the middle of the 200 by 30 bar. A text 35 pixels wide
    // starts at 82.5, which rounds to the even 82.
    const QRect expected(int(std::nearbyint(100 - tw / 2.0)), int(std::nearbyint(15 - fm.height() / 2.0)), tw,
                         fm.height());
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (at(img, x, y) == K)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(
        expected.contains(ink),
        qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    // Glyphs have some empty room at their sides, hence the margins of 3 and 4 pixels. Without
    // these two checks a fragment of the text inside the box would pass.
    QVERIFY(ink.left() <= expected.left() + 3);
    QVERIFY(ink.right() >= expected.right() - 4);
}

void TestXpProgressBar::textOverFill_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("value");
    QTest::addColumn<quint32>("overFill");
    QTest::addColumn<quint32>("plain");
    QTest::addColumn<bool>("plainLeft");

    // The fill ends at x = 100, the middle of the centred text, so both text colours must occur.
    QTest::newRow("dark, half") << 6 << 50 << quint32(L(80)) << quint32(0x00C0C0C0) << true;
    // The fill reaches past the text, so its plain colour must be gone.
    QTest::newRow("dark, passed") << 6 << 100 << quint32(L(80)) << quint32(0x00C0C0C0) << false;
    QTest::newRow("glass, half") << 9 << 50 << quint32(W) << quint32(K) << true;
    QTest::newRow("glass, passed") << 9 << 100 << quint32(W) << quint32(K) << false;
}

void TestXpProgressBar::textOverFill()
{
    QFETCH(int, style);
    QFETCH(int, value);
    QFETCH(quint32, overFill);
    QFETCH(quint32, plain);
    QFETCH(bool, plainLeft);

    XP_ProgressBar bar;
    bar.resize(200, 30);
    bar.setColor(kC);
    bar.setFont(crispFont());
    bar.setScrolling(style);
    bar.setValue(value);
    bar.setShowText(true);
    const QImage img = render(bar);
    // Two columns per percent: 50 gives 100, and 100 gives 200, which lies beyond the text area.
    const int edge = value * 200 / 100;
    // Only the text rectangle: the glass style has white corner pixels of its own.
    const QRect textArea(60, 4, 80, 22);
    int overCount = 0;
    int plainCount = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
        for (int x = textArea.left(); x <= textArea.right(); ++x) {
            const OleColor c = at(img, x, y);
            // Pixels of any other colour are background and are skipped; the two text colours must
            // keep to their own sides of the edge.
            if (c == overFill) {
                QVERIFY2(x < edge, qPrintable(QStringLiteral("over-fill colour at x %1").arg(x)));
                ++overCount;
            } else if (c == plain) {
                QVERIFY2(x >= edge, qPrintable(QStringLiteral("plain text colour at x %1").arg(x)));
                ++plainCount;
            }
        }
    }
    QVERIFY(overCount > 0);
    QCOMPARE(plainCount > 0, plainLeft);
}

void TestXpProgressBar::gradientLines()
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&img);
        // Four steps give five vertical lines, at x = 1 to 5, since both end colours are drawn.
        // Each covers y = 1 to 4, as the end row 5 is left out.
        XP_ProgressBar::DrawGradient(RGB(0, 0, 0), RGB(10, 0, 0), 1, 1, 4, 5, p, true);
        // A count of 0 is the first colour alone.
        XP_ProgressBar::DrawGradient(RGB(9, 9, 9), RGB(200, 0, 0), 0, 7, 0, 9, p, true);
        // Horizontal lines, drawn right to left, still stop short of their end.
        XP_ProgressBar::DrawGradient(RGB(0, 50, 0), RGB(0, 50, 0), 9, 6, 7, 0, p, false);
        // Takes a system colour and resolves it; the end point (3, 0) is not drawn.
        XP_ProgressBar::DrawLine(0, 0, 3, 0, p, vbcolor::vbHighlight);
    }
    // Steps of 2.5 rounded half to even: 0, 2, 5, 8, 10.
    const int reds[] = {0, 2, 5, 8, 10};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(at(img, 1 + i, 1), RGB(reds[i], 0, 0));
        QCOMPARE(at(img, 1 + i, 4), RGB(reds[i], 0, 0));
    }
    // The first column after the last line, and below it the row where the lines end, must both be
    // untouched.
    QCOMPARE(at(img, 6, 2), W);
    QCOMPARE(at(img, 1, 5), W);
    QCOMPARE(at(img, 0, 7), RGB(9, 9, 9));
    QCOMPARE(at(img, 0, 8), RGB(9, 9, 9));
    QCOMPARE(at(img, 1, 7), W);
    QCOMPARE(at(img, 9, 6), RGB(0, 50, 0));
    QCOMPARE(at(img, 8, 6), RGB(0, 50, 0));
    QCOMPARE(at(img, 7, 6), W);
    QCOMPARE(at(img, 2, 0), TranslateColor(vbcolor::vbHighlight));
    QCOMPARE(at(img, 3, 0), W);
}

void TestXpProgressBar::offscreenImageGrowsOnly()
{
    XP_ProgressBar bar;
    bar.resize(700, 500);
    bar.setHdc(nullptr);
    auto *back = dynamic_cast<QImage *>(bar.hdc());
    QVERIFY(back);
    // The image may be larger than the bar, so the checks ask for a lower limit only.
    QVERIFY(back->width() >= 700 && back->height() >= 500);
    bar.resize(100, 10);
    bar.setHdc(nullptr);
    // Fetched anew after each setHdc(), because a larger image may replace the one the old pointer
    // refers to.
    back = dynamic_cast<QImage *>(bar.hdc());
    QVERIFY(back->width() >= 700 && back->height() >= 500);
    bar.resize(100, 900);
    bar.setHdc(nullptr);
    back = dynamic_cast<QImage *>(bar.hdc());
    // The height grew to 900 while the width of 700 was kept, though the bar is only 100 wide now.
    QVERIFY(back->width() >= 700 && back->height() >= 900);

    // pDraw copies the image; a width and height of 0 mean the whole image.
    bar.resize(40, 12);
    bar.setColor(kC);
    bar.setScrolling(3);
    bar.setValue(100);
    QImage target(60, 30, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        // Copies to (5, 5), so target pixel (10, 10) shows bar pixel (5, 5), which is fill.
        bar.pDraw(p, 0, 0, 0, 0, 5, 5);
        // Copies only three columns and two rows to the corner; (3, 0) therefore stays black.
        bar.pDraw(p, 0, 0, 3, 2, 0, 0);
    }
    QCOMPARE(at(target, 5, 5), L(100));
    QCOMPARE(at(target, 10, 10), L(180));
    QCOMPARE(at(target, 0, 0), L(100));
    QCOMPARE(at(target, 2, 1), L(180));
    QCOMPARE(at(target, 3, 0), K);
}

void TestXpProgressBar::drawsTheClientRectangleOfHwnd()
{
    // Declared before the bar, so it is destroyed after it and the bar's pointer to it stays
    // valid.
    QWidget other;
    other.resize(50, 10);
    XP_ProgressBar bar;
    bar.resize(200, 20);
    bar.setColor(kC);
    bar.setScrolling(3);
    bar.setValue(100);
    bar.setHwnd(&other);
    QCOMPARE(bar.hwnd(), &other);
    bar.DrawProgressBar();
    const QImage img = render(bar);
    // The border now runs along row 9 and the full bar ends at x = 49, the size of the other
    // widget, while the grabbed image still has the bar's 200 by 20 pixels.
    checkProbes(img, {{49, 5, L(180)}, {0, 9, L(100)}, {10, 0, L(100)}, {10, 9, L(100)}});
}

void TestXpProgressBar::propertiesRoundTrip()
{
    XP_ProgressBar bar;
    bar.setFont(crispFont());
    bar.setBrushStyle(2);
    bar.setColor(kC);
    bar.setImage(checker());
    bar.setMax(200);
    bar.setMin(0);
    bar.setOrientation(1);
    bar.setScrolling(9);
    bar.setShowText(true);
    bar.setValue(50);
    PropertyBag bag;
    bar.WriteProperties(bag);

    XP_ProgressBar loaded;
    QSignalSpy spy(&loaded, &XP_ProgressBar::PropertyChanged);
    loaded.ReadProperties(bag);
    QCOMPARE(loaded.Font().pixelSize(), 14);
    QCOMPARE(loaded.Color(), kC);
    QCOMPARE(loaded.Image(), checker());
    QCOMPARE(loaded.Max(), 200);
    QCOMPARE(loaded.Min(), 0);
    QCOMPARE(loaded.Orientation(), 1);
    QCOMPARE(loaded.Scrolling(), 9);
    QCOMPARE(loaded.ShowText(), true);
    QCOMPARE(loaded.Value(), 50);
    QStringList order;
    for (const QList<QVariant> &args : spy)
        order << args.at(0).toString();
    // Value has to be read after Max and Min. With Max still at 100, the 50 would become 50 % and
    // read back as 100 once Max is 200; in this order it is 25 % and reads back as 50.
    QCOMPARE(order, QStringList({"Font", "BrushStyle", "Color", "Image", "Max", "Min", "Orientation", "Scrolling",
                                 "ShowText", "Value"}));

    // An empty store gives the defaults, the colour resolved from the highlight colour.
    XP_ProgressBar fresh;
    // A colour other than the default shows that reading an empty store resets the property
    // instead of leaving it alone.
    fresh.setColor(kC);
    fresh.ReadProperties(PropertyBag());
    QCOMPARE(fresh.Color(), TranslateColor(vbcolor::vbHighlight));
    QCOMPARE(fresh.Max(), 100);
    QCOMPARE(fresh.Value(), 0);
    QVERIFY(fresh.Image().isNull());
}

KALVET_TEST_MAIN(TestXpProgressBar)
#include "tst_xpprogressbar.moc"
