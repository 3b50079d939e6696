// The picture button's looks: window shapes, faces of every style and state at every size,
// blended colours, and where picture and caption land.
#include "controls/CandyButton.h"
#include "support/testmain.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace {
// The alpha byte is FF because a QRgb carries alpha in its top byte. This colour is put into the
// container's palette, so a face pixel that equals it is one the button left to its container, as
// the lower left corner of style 0 is at rest.
constexpr QRgb kContainer = 0xFF0AC81E; // (10, 200, 30)
// Expected candy colours are worked out from this face colour. At border brightness 50 the rim
// goes halfway to white: red 40 + 215 * 50 / 100 = 147, green 80 + 87 = 167, blue 120 + 67 = 187,
// fractions dropped.
constexpr OleColor kFace = RGB(40, 80, 120);

// One button inside a shown container, together with the state number of the last face it painted.
// The container is the button's parent and deletes it, so the raw pointer is valid for as long as
// the fixture lives.
struct Fixture {
    QWidget container;
    CandyButton *button;
    // The value -1 stands for no face painted since the last reset; the states the tests ask for
    // run from 0 to 4.
    int lastState = -1;

    explicit Fixture(QSize size = QSize(100, 30), int style = 0)
    {
        QPalette pal = container.palette();
        pal.setColor(container.backgroundRole(), QColor::fromRgb(kContainer));
        container.setPalette(pal);
        container.resize(200, 100);
        button = new CandyButton(&container);
        button->setGeometry(QRect(QPoint(10, 10), size));
        button->setColorButtonUp(kFace);
        button->setStyle(style);
        // Connected after the geometry, colour and style are set, so faces painted by those
        // setters are not recorded. The lambda keeps a pointer to this fixture, which therefore
        // has to stay at one address.
        QObject::connect(button, &CandyButton::FacePainted, [this](int s) { lastState = s; });
        container.show();
    }

    // Delivers one input event straight to the button. QApplication::sendEvent returns after the
    // handlers have run, so lastState can be read right after the call. Leave goes out as a plain
    // QEvent and the two focus types as a QFocusEvent; other types are treated as mouse events.
    void send(QEvent::Type type, Qt::MouseButton b = Qt::NoButton, Qt::MouseButtons held = Qt::NoButton)
    {
        if (type == QEvent::Leave || type == QEvent::FocusIn || type == QEvent::FocusOut) {
            QFocusEvent focus(type, Qt::OtherFocusReason);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, type == QEvent::Leave ? &leave : static_cast<QEvent *>(&focus));
            return;
        }
        // The pointer is placed at (0, 0), which a button without width or height does not
        // contain. On a rounded button that point lies outside the mask, yet the event still
        // arrives because it is sent to the widget directly and not routed by position.
        QMouseEvent e(type, QPointF(0, 0), QPointF(0, 0), b, held, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }

    // Paints one state through the input that asks for it and returns the face; then brings
    // the button back to rest. False when the button cannot reach the state (no pixel to hover).
    bool paint(int state, QImage &face)
    {
        // Without this reset, a state left from an earlier call could pass for the one asked for
        // now.
        lastState = -1;
        switch (state) {
        // Rest has no input event of its own, so the caption is set to its present value to make
        // the button paint state 0 again.
        case 0: button->setCaption(button->Caption()); break;
        case 1: send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); break;
        case 2: send(QEvent::FocusIn); break;
        case 3: send(QEvent::MouseMove); break;
        case 4: button->setChecked(true); break;
        }
        // Returns before the undo steps below, leaving the caller's image as it was.
        if (lastState != state)
            return false;
        // The face has to be taken before the undo below, since going back to rest paints another
        // one.
        face = button->Face();
        switch (state) {
        case 1:
            send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
            // The release alone is not enough to undo a press: the focus is taken away too, as
            // focus has a face of its own, state 2.
            send(QEvent::FocusOut);
            break;
        case 2: send(QEvent::FocusOut); break;
        case 3: send(QEvent::Leave); break;
        case 4: button->setChecked(false); break;
        }
        return true;
    }

    // For tests in which the state must be reachable. QTest::qFail records the failure but does
    // not leave the function, so a null image is returned in that case.
    QImage face(int state)
    {
        QImage img;
        if (!paint(state, img))
            QTest::qFail("state not painted", __FILE__, __LINE__);
        return img;
    }
};

// Colours are compared as text so that a failing QCOMPARE prints the three channels in decimal.
// Alpha is left out, so kContainer reads "(10, 200, 30)".
QString rgb(QRgb c) { return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

// A font that draws whole pixels.
QFont crispFont()
{
    // The size is given in pixels rather than points, so it does not vary with the screen's
    // resolution. Without antialiasing the same text drawn at another whole-pixel position gives
    // identical pixels, which the two caption tests below need for comparing images exactly.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data fills the
// table for the slot it is named after. QFETCH finds a column by its name and type, so both must
// agree with addColumn.
class TestCandyRendering : public QObject {
    Q_OBJECT

private slots:
    void region100x30_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("shaped");

        QTest::newRow("style 0") << 0 << 0 << false;
        QTest::newRow("style 1") << 1 << 0 << false;
        // Half the height of 30 gives the radius 15 of styles 2, 4 and 5, while styles 3 and 6
        // stay below it with 12 and 10.
        QTest::newRow("style 2") << 2 << 15 << true;
        QTest::newRow("style 3") << 3 << 12 << true;
        QTest::newRow("style 4") << 4 << 15 << true;
        QTest::newRow("style 5") << 5 << 15 << true;
        QTest::newRow("style 6") << 6 << 10 << true;
        // A number that stands for no style has to give the plain rectangle, without radius or
        // mask.
        QTest::newRow("no style") << 9 << 0 << false;
    }

    void region100x30()
    {
        QFETCH(int, style);
        QFETCH(int, radius);
        QFETCH(bool, shaped);

        Fixture f(QSize(100, 30), style);
        const QRegion r = f.button->ButtonRegion();
        QCOMPARE(f.button->CornerRadius(), radius);
        if (!shaped) {
            QCOMPARE(r, QRegion(0, 0, 100, 30));
            // A QWidget without a mask returns an empty region, so this shows that a plain button
            // was not given its full rectangle as a mask.
            QVERIFY(f.button->mask().isEmpty());
            return;
        }
        QCOMPARE(f.button->mask(), r);
        // Checks that the outermost row and column on each side are free and that the shape equals
        // its own mirror image: column x against 99 - x, row y against 29 - y.
        for (int x = 0; x < 100; ++x) {
            QVERIFY2(!r.contains(QPoint(x, 0)) && !r.contains(QPoint(x, 29)), "first and last row outside");
            for (int y = 0; y < 30; ++y) {
                QVERIFY(!r.contains(QPoint(0, y)) && !r.contains(QPoint(99, y)));
                QCOMPARE(r.contains(QPoint(x, y)), r.contains(QPoint(99 - x, y)));
                QCOMPARE(r.contains(QPoint(x, y)), r.contains(QPoint(x, 29 - y)));
            }
        }
        // The middle row reaches from column 1 to 98; the corners are cut by the radius.
        QVERIFY(r.contains(QPoint(1, 15)) && r.contains(QPoint(98, 15)));
        QVERIFY(r.contains(QPoint(50, 1)) && r.contains(QPoint(50, 28)));
        // This holds even for the smallest radius, 10: the corner's circle is centred near (11,
        // 11), and (2, 2) is more than 12 pixels away from there.
        QVERIFY(!r.contains(QPoint(2, 2)));
    }

    // The fixed radius of style 3 never exceeds half a smaller button; a radius left from a
    // rounded style is gone once the style is plain again.
    void radiusFollowsTheButton()
    {
        // Half of the smaller side, 16 / 2 = 8, wins over the 12 that style 3 has on a larger
        // button.
        Fixture small(QSize(20, 16), 3);
        QCOMPARE(small.button->CornerRadius(), 8);
        Fixture f(QSize(100, 30), 2);
        QCOMPARE(f.button->CornerRadius(), 15);
        f.button->setStyle(0);
        QCOMPARE(f.button->CornerRadius(), 0);
        QCOMPARE(f.button->ButtonRegion(), QRegion(0, 0, 100, 30));
    }

    // Every style in every state at tiny and small sizes paints a face of the button's size,
    // paints every pixel of its shape, and is mirror-symmetric where it is rounded.
    void everyStyleStateAndSize()
    {
        // Zero gives a button without pixels, and the others mix odd and even sides. 24 is exactly
        // twice style 3's radius of 12, whereas at 23 that radius no longer fits and has to
        // shrink.
        const QList<int> sizes = {0, 1, 2, 4, 7, 23, 24};
        // Serves as the mark of a pixel that was never painted, so the check works only while no
        // rounded style paints exactly this colour inside its shape.
        const QRgb canvasBack = ToQColor(vbcolor::vbButtonFace).rgb();
        for (int w : sizes) {
            for (int h : sizes) {
                for (int style = 0; style <= 7; ++style) {
                    Fixture f(QSize(w, h), style);
                    const QRegion r = f.button->ButtonRegion();
                    for (int x = 0; x < w; ++x) {
                        for (int y = 0; y < h; ++y) {
                            QCOMPARE(r.contains(QPoint(x, y)), r.contains(QPoint(w - 1 - x, y)));
                            QCOMPARE(r.contains(QPoint(x, y)), r.contains(QPoint(x, h - 1 - y)));
                        }
                    }
                    for (int state = 0; state <= 4; ++state) {
                        QImage face;
                        const QString where =
                            QStringLiteral("%1x%2 style %3 state %4").arg(w).arg(h).arg(style).arg(state);
                        if (!f.paint(state, face)) {
                            // Hovering a button without area is the one case in which a state may
                            // stay unreached; anything else fails here with its size, style and
                            // state.
                            QVERIFY2(state == 3 && (w == 0 || h == 0), qPrintable(where));
                            continue;
                        }
                        if (w == 0 || h == 0) {
                            // A button without area still reports its other states, but the face
                            // it hands out is a null image.
                            QVERIFY2(face.isNull(), qPrintable(where));
                            continue;
                        }
                        QCOMPARE(face.size(), QSize(w, h));
                        if (style < 2 || style > 6)
                            continue;
                        // Rounded faces: every pixel of the shape painted, left and right alike.
                        for (int x = 0; x < w; ++x) {
                            for (int y = 0; y < h; ++y) {
                                // The alpha bits are forced on because the canvas colour has them
                                // set; only red, green and blue should decide.
                                const QRgb p = face.pixel(x, y) | 0xFF000000;
                                if (r.contains(QPoint(x, y)))
                                    QVERIFY2(p != canvasBack, qPrintable(where + " unpainted"));
                                // Compared from left to right only, because top and bottom differ
                                // by design: at 100 x 30 style 2 has its gloss near row 2 and its
                                // glow near row 27. Pixels outside the shape are compared too.
                                QVERIFY2(p == (face.pixel(w - 1 - x, y) | 0xFF000000), qPrintable(where + " mirror"));
                            }
                        }
                    }
                }
            }
        }
    }

    void facePixels_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("borderBrightness");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("colour");

        // Style 0: gradient face, highlight frames, border with cut corners.
        QTest::newRow("0 up, face") << 0 << 0 << 0 << QPoint(50, 5) << qRgb(251, 251, 250);
        QTest::newRow("0 up, lower band") << 0 << 0 << 0 << QPoint(50, 26) << qRgb(229, 226, 219);
        QTest::newRow("0 up, lowest band") << 0 << 0 << 0 << QPoint(50, 28) << qRgb(214, 208, 197);
        QTest::newRow("0 up, edge") << 0 << 0 << 0 << QPoint(50, 0) << qRgb(0, 60, 116);
        QTest::newRow("0 up, right edge") << 0 << 0 << 0 << QPoint(99, 15) << qRgb(0, 60, 116);
        QTest::newRow("0 up, corner") << 0 << 0 << 0 << QPoint(1, 0) << qRgb(122, 149, 168);
        QTest::newRow("0 up, diagonal") << 0 << 0 << 0 << QPoint(0, 2) << qRgb(37, 87, 131);
        QTest::newRow("0 up, container") << 0 << 0 << 0 << QPoint(0, 29) << kContainer;
        QTest::newRow("0 hover, a") << 0 << 3 << 0 << QPoint(50, 1) << qRgb(255, 240, 202);
        QTest::newRow("0 hover, b") << 0 << 3 << 0 << QPoint(50, 2) << qRgb(253, 216, 137);
        QTest::newRow("0 hover, side") << 0 << 3 << 0 << QPoint(1, 15) << qRgb(250, 196, 91);
        QTest::newRow("0 hover, c") << 0 << 3 << 0 << QPoint(50, 27) << qRgb(248, 178, 48);
        QTest::newRow("0 hover, d") << 0 << 3 << 0 << QPoint(50, 28) << qRgb(229, 151, 0);
        QTest::newRow("0 focus, a") << 0 << 2 << 0 << QPoint(50, 1) << qRgb(206, 231, 255);
        QTest::newRow("0 focus, d") << 0 << 2 << 0 << QPoint(50, 28) << qRgb(105, 130, 238);
        QTest::newRow("0 down, top") << 0 << 1 << 0 << QPoint(50, 1) << qRgb(209, 204, 193);
        QTest::newRow("0 down, middle") << 0 << 1 << 0 << QPoint(50, 15) << qRgb(227, 227, 219);
        // The same pixel shows the container while the button is up, but belongs to the painted
        // face while it is down.
        QTest::newRow("0 down, past the end colour") << 0 << 1 << 0 << QPoint(0, 29) << qRgb(247, 246, 245);
        QTest::newRow("0 checked, face") << 0 << 4 << 0 << QPoint(50, 5) << qRgb(251, 251, 250);

        // Style 1: flat until hovered, pressed or checked.
        QTest::newRow("1 hover, band") << 1 << 3 << 0 << QPoint(50, 1) << qRgb(254, 254, 253);
        QTest::newRow("1 hover, edge") << 1 << 3 << 0 << QPoint(50, 0) << qRgb(206, 206, 195);
        QTest::newRow("1 down, edge") << 1 << 1 << 0 << QPoint(50, 0) << qRgb(157, 157, 146);
        QTest::newRow("1 checked, box") << 1 << 4 << 0 << QPoint(50, 15) << qRgb(255, 255, 255);
        QTest::newRow("1 checked, edge") << 1 << 4 << 0 << QPoint(50, 0) << qRgb(122, 152, 175);
        QTest::newRow("1 checked, corner") << 1 << 4 << 0 << QPoint(1, 0) << qRgb(203, 213, 214);

        // Candy styles: the rim blended toward white or black, the gloss and the bright glow.
        QTest::newRow("2 rim, -100") << 2 << 0 << -100 << QPoint(50, 1) << qRgb(0, 0, 0);
        QTest::newRow("2 rim, 0") << 2 << 0 << 0 << QPoint(50, 1) << qRgb(40, 80, 120);
        QTest::newRow("2 rim, 50") << 2 << 0 << 50 << QPoint(50, 1) << qRgb(147, 167, 187);
        QTest::newRow("2 rim, 100") << 2 << 0 << 100 << QPoint(50, 1) << qRgb(255, 255, 255);
        QTest::newRow("5 rim, -100") << 5 << 0 << -100 << QPoint(50, 1) << qRgb(0, 0, 0);
        QTest::newRow("2 gloss") << 2 << 0 << 0 << QPoint(49, 2) << qRgb(243, 245, 247);
        QTest::newRow("2 glow") << 2 << 0 << 0 << QPoint(49, 27) << qRgb(174, 234, 253);
        // Column 50 is the mirror of column 49 on a face 100 wide, since 99 - 49 = 50.
        QTest::newRow("2 glow, mirrored") << 2 << 0 << 0 << QPoint(50, 27) << qRgb(174, 234, 253);
        // Style 6: the rim is always half the face colour; the middle row nearly the face.
        QTest::newRow("6 rim") << 6 << 0 << 100 << QPoint(50, 1) << qRgb(20, 40, 60);
        QTest::newRow("6 middle") << 6 << 0 << 0 << QPoint(49, 14) << qRgb(44, 84, 124);
    }

    void facePixels()
    {
        QFETCH(int, style);
        QFETCH(int, state);
        QFETCH(int, borderBrightness);
        QFETCH(QPoint, at);
        QFETCH(QRgb, colour);

        Fixture f(QSize(100, 30), style);
        f.button->setBorderBrightness(borderBrightness);
        // Asking for the state paints the face anew after the brightness was set, so the pixel
        // read below reflects both.
        const QImage face = f.face(state);
        QCOMPARE(rgb(face.pixel(at)), rgb(colour));
    }

    // Style 1 at rest and focused shows only its container's colour (and caption and picture).
    void flatStyleAtRest()
    {
        // The fixture sets neither caption nor picture, so all 3000 pixels have to match, the
        // edges included.
        Fixture f(QSize(100, 30), 1);
        for (int state : {0, 2}) {
            const QImage face = f.face(state);
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 100; ++x)
                    QCOMPARE(rgb(face.pixel(x, y)), rgb(kContainer));
            }
        }
    }

    void blendColors()
    {
        int half = 50;
        QCOMPARE(CandyButton::BlendColors(0x000000, 0xFFFFFF, half), OleColor(0x7F7F7F));
        int tooMuch = 150;
        QCOMPARE(CandyButton::BlendColors(0x000000, 0x123456, tooMuch), OleColor(0x123456));
        // The percentage is passed by reference and written back after being limited to 0 to 100,
        // so the caller's variable changes as well.
        QCOMPARE(tooMuch, 100);
        int negative = -5;
        QCOMPARE(CandyButton::BlendColors(0x102030, 0xFFFFFF, negative), OleColor(0x102030));
        QCOMPARE(negative, 0);
        // Truncation toward zero in both directions.
        QCOMPARE(CandyButton::BlendColors(RGB(255, 0, 10), RGB(0, 255, 13), 33), RGB(171, 84, 10));

        // Starting at -1, which is no channel value, shows that all three outputs are really
        // written.
        int r = -1, g = -1, b = -1;
        CandyButton::GetRGB(r, g, b, RGB(1, 2, 3));
        QCOMPARE(QList<int>({r, g, b}), QList<int>({1, 2, 3}));
        const OleColor face = TranslateColor(vbcolor::vbButtonFace);
        CandyButton::GetRGB(r, g, b, vbcolor::vbButtonFace);
        QCOMPARE(RGB(r, g, b), face);
        // For a value that is no colour the outputs become 0 and do not keep the channels of the
        // call before.
        CandyButton::GetRGB(r, g, b, 0x7F102030); // no colour at all
        QCOMPARE(QList<int>({r, g, b}), QList<int>({0, 0, 0}));
    }

    void pictureLayout_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("state");
        QTest::addColumn<QPoint>("at");

        // A 10 x 6 picture on a 100 x 30 button without a caption.
        QTest::newRow("above") << 7 << 0 << 0 << QPoint(46, 12);
        QTest::newRow("below") << 7 << 1 << 0 << QPoint(45, 12);
        QTest::newRow("left") << 7 << 2 << 0 << QPoint(8, 12);
        QTest::newRow("right") << 7 << 3 << 0 << QPoint(82, 12);
        QTest::newRow("left, rounded") << 2 << 2 << 0 << QPoint(15, 12);
        QTest::newRow("right, rounded") << 2 << 3 << 0 << QPoint(75, 12);
        QTest::newRow("left, pressed") << 7 << 2 << 1 << QPoint(9, 13);
        QTest::newRow("left, checked") << 7 << 2 << 4 << QPoint(8, 12);
        QTest::newRow("other alignment") << 7 << 5 << 0 << QPoint(0, 0);
    }

    void pictureLayout()
    {
        QFETCH(int, style);
        QFETCH(int, alignment);
        QFETCH(int, state);
        QFETCH(QPoint, at);

        Fixture f(QSize(100, 30), style);
        QImage picture(10, 6, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        f.button->setPicture(picture);
        f.button->setPictureAlignment(alignment);
        const QImage face = f.face(state);
        // Grows into the bounding box of all pure red pixels; a null QRect united with a pixel
        // becomes that pixel. Comparing the box checks the picture's size along with its place, so
        // a clipped or scaled picture fails too.
        QRect red;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 100; ++x) {
                if ((face.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    red |= QRect(x, y, 1, 1);
            }
        }
        QCOMPARE(red, QRect(at, QSize(10, 6)));
    }

    // The pressed face moves the caption one pixel right and down; the checked face never does.
    void captionPressOffset()
    {
        Fixture f(QSize(100, 30), 7);
        f.button->setFont(crispFont());
        f.button->setForeColor(RGB(0, 0, 0));
        f.button->setCaption(QStringLiteral("Tray"));
        const QImage up = f.face(0);
        const QImage down = f.face(1);
        // Guards the next comparison, which two faces without any caption would also pass.
        QVERIFY(up != down);
        // Pixel (x + 1, y + 1) of the pressed face has to equal pixel (x, y) of the raised one.
        // One column and one row are left out because the shift has no counterpart for them.
        QCOMPARE(down.copy(1, 1, 99, 29), up.copy(0, 0, 99, 29));

        f.button->setChecked(true);
        // A press on a checked button paints state 4 again, not state 1, and for style 7 that face
        // is identical to the raised one.
        f.send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(f.lastState, 4);
        QCOMPARE(f.button->Face(), up);
    }

    // A caption wider than the button starts at half the difference, never left of the face.
    void wideCaptionStartsInside()
    {
        Fixture f(QSize(40, 30), 7);
        f.button->setFont(crispFont());
        f.button->setForeColor(RGB(0, 0, 0));
        f.button->setCaption(QStringLiteral("Tray Tray"));
        const QImage device = f.button->Face();
        const int tw = QFontMetrics(crispFont(), &device).horizontalAdvance(f.button->Caption());
        // Above 40 the text is wider than the button; below 80 its start, tw / 2 - 20, stays under
        // 20 and so well inside the face. The font in use has to meet both limits for the test to
        // mean anything.
        QVERIFY(tw > 40 && tw < 80);
        Fixture reference(QSize(tw + 40, 30), 7);
        reference.button->setFont(crispFont());
        reference.button->setForeColor(RGB(0, 0, 0));
        reference.button->setCaption(f.button->Caption());
        // The same text drawn from x = |40 / 2 - tw / 2| in both.
        const int start = std::abs(40 / 2 - tw / 2);
        // This is 20 for any text width, as the reference button is 40 pixels wider than the text.
        // With tw = 60 the narrow button starts its text at |20 - 30| = 10, so the copy is taken
        // from column 20 - 10 = 10 and both texts begin at the same place in their images.
        const int refStart = std::abs((tw + 40) / 2 - tw / 2);
        const QImage a = f.face(0).copy(0, 0, 40, 30);
        const QImage b = reference.face(0).copy(refStart - start, 0, 40, 30);
        QCOMPARE(a, b);
    }
};

// The test class is declared in a source file, so the moc output for its Q_OBJECT has to be
// included here, after the class.
KALVET_TEST_MAIN(TestCandyRendering)
#include "tst_candyrendering.moc"
