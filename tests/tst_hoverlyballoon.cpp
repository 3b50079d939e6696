// The tooltip window: when it shows and hides, its size and place, the balloon's pixels where
// the colours are fixed, and the sound of a showing.
#include "platform/listview.h"
#include "support/soundrecorder.h"
#include "support/hoverlytest.h"
#include "support/testmain.h"

#include <QCursor>
#include <QEnterEvent>
#include <QAbstractItemView>
#include <QPalette>
#include <QScreen>
#include <QWheelEvent>
#include <QStyleHints>

using namespace hoverlytest;

namespace {

// One style in a form the tests can vary field by field. A tooltip without a style is expected to
// have the same margins of 5, so the default row and the test that passes no style agree on 10
// extra pixels each way.
struct Look {
    int left = 5, right = 5, top = 5, bottom = 5;
    int curve = 7;
    bool balloonShadow = false;
    int bdx = 2, bdy = 2;
    bool textShadow = false;
    int tdx = 2, tdy = 2;
    int32_t fill = 0x0000FF00;               // green
    int32_t balloonShadowColor = 0x000000FF; // red
    // 0 means no pattern, and the balloon is filled with the colour above.
    int32_t image = 0;
    QString wav;
};

// Builds a style by fetching its text, balloon and shadow parts and writing to them in place.
// Nothing is put back into the style afterwards, so this works only because the getters hand out
// the style's own parts and not copies. Offsets and colours are written even for an invisible
// shadow, so the size tests also show that they don't count there.
ComPtr<_ToolTipStyle> makeStyle(const Look &k)
{
    ComPtr<_ToolTipStyle> style = create<_ToolTipStyle>(hoverly::CLSID_ToolTipStyle);
    ComPtr<_TextStyle> ts;
    ComPtr<_BalloonStyle> bs;
    ComPtr<_Shadow> tss, bss;
    style->get_TextStyle(ts.put());
    style->get_BalloonStyle(bs.put());
    ts->get_Shadow(tss.put());
    bs->get_Shadow(bss.put());
    ts->put_LeftMargin(k.left);
    ts->put_RightMargin(k.right);
    ts->put_TopMargin(k.top);
    ts->put_BottomMargin(k.bottom);
    ts->put_Color(0x00FF0000); // blue text
    bs->put_CurveIndex(k.curve);
    bs->put_Color(k.fill);
    bs->put_Image(k.image);
    bss->put_Visible(ToVariantBool(k.balloonShadow));
    bss->put_OffsetX(k.bdx);
    bss->put_OffsetY(k.bdy);
    bss->put_Color(k.balloonShadowColor);
    tss->put_Visible(ToVariantBool(k.textShadow));
    tss->put_OffsetX(k.tdx);
    tss->put_OffsetY(k.tdy);
    tss->put_Color(0x00FFFF00);
    if (!k.wav.isEmpty()) {
        BSTR b = ToBSTR(k.wav);
        style->put_WavFile(b);
        // The setter takes its text as input only, so the string still belongs to this code and is
        // freed here.
        SysFreeString(b);
    }
    return style;
}

// Turns a colour with red in the lowest byte, then green, then blue, into a QColor: 0x000000FF
// gives (255, 0, 0).
QColor plain(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

} // namespace

Q_DECLARE_METATYPE(Look)

class TestHoverlyBalloon : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QWidget *m_form = nullptr;
    QWidget *m_list = nullptr;
    // Keeps the current tooltips and their windows alive. Each showTip() replaces it, so a window
    // pointer from an earlier call must not be used after the next one.
    ComPtr<_ToolTips> m_tips;

    // One tooltip for the list with the given text and style; its window shown at the pointer.
    QWidget *showTip(const QString &tipText, _ToolTipStyle *style, QPoint pointer, ComPtr<_ToolTip> *tipOut = nullptr)
    {
        m_tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        m_tips->put_FormhWnd(HandleOfWidget(m_form));
        ComPtr<_ToolTip> tip;
        if (FAILED(add(m_tips.get(), m_list, tipText, style, &tip)))
            return nullptr;
        if (tipOut)
            *tipOut = tip;
        QCursor::setPos(pointer);
        QWidget *w = tipWindows().value(0);
        bool shown = false;
        // popUp is called by name at once, with no wait for the hover delay. If no window was
        // found, the call fails, shown stays false and the caller gets null.
        QMetaObject::invokeMethod(w, "popUp", Q_RETURN_ARG(bool, shown));
        return shown ? w : nullptr;
    }

    // Measures the balloon for a text and a look. The size is copied before the collection is
    // released, because the window goes with it. A tip that didn't show gives an invalid size of
    // -1 by -1, which matches no real one.
    QSize sizeFor(const QString &tipText, const Look &look)
    {
        ComPtr<_ToolTipStyle> style = makeStyle(look);
        QWidget *w = showTip(tipText, style.get(), QPoint(100, 100));
        const QSize s = w ? w->size() : QSize();
        m_tips.reset();
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The order counts: the private store is chosen first, then the library is registered, and
        // only then can the tests create its objects by class id.
        usePrivateStore(m_dir);
        QCOMPARE(runRegisterTool({libraryPath()}), 0);
        m_form = new QWidget;
        m_form->setGeometry(0, 0, 400, 300);
        m_list = new QWidget(m_form);
        m_list->setObjectName(QStringLiteral("lstItemViewer"));
        m_list->setGeometry(0, 0, 400, 300);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        SetSoundRecording(true);
    }
    // Runs after each data row, failed ones too, so no balloon or recorded sound reaches the next.
    void cleanup()
    {
        m_tips.reset();
        ClearRecordedSounds();
    }
    void cleanupTestCase()
    {
        delete m_form;
        SetSoundRecording(false);
    }

    // The text is measured first with zero margins, which gives its bare extent in whatever font
    // is in use. The default margins add 5 + 5 each way, and the balloon sits 12 right of and 20
    // below the pointer: (150, 90) gives (162, 110).
    void placedAtPointerAndSizedToText()
    {
        Look zero;
        zero.left = zero.right = zero.top = zero.bottom = 0;
        const QSize text = sizeFor(QStringLiteral("Dimensions: 640 x 480"), zero);
        QVERIFY(text.width() > 20 && text.height() > 5);
        QWidget *w = showTip(QStringLiteral("Dimensions: 640 x 480"), nullptr, QPoint(150, 90));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->geometry(), QRect(QPoint(162, 110), text + QSize(10, 10)));
    }

    // The extra size is the sum of opposite margins plus the absolute offset of each visible
    // shadow, separately for width and height. For a balloon shadow of -3,0 that is 5 + 5 + 3 = 13
    // and 5 + 5 + 0 = 10.
    void layout_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QSize>("extra"); // window size minus the text's extent
        Look k;
        QTest::newRow("default margins") << k << QSize(10, 10);
        k.left = 1;
        k.right = 2;
        k.top = 3;
        k.bottom = 4;
        QTest::newRow("own margins") << k << QSize(3, 7);
        k = Look();
        k.balloonShadow = true;
        QTest::newRow("balloon shadow 2,2") << k << QSize(12, 12);
        k.bdx = -3;
        k.bdy = 0;
        QTest::newRow("balloon shadow -3,0") << k << QSize(13, 10);
        k = Look();
        k.textShadow = true;
        k.tdx = -2;
        k.tdy = 4;
        QTest::newRow("text shadow -2,4") << k << QSize(12, 14);
        k.balloonShadow = true;
        QTest::newRow("both shadows") << k << QSize(14, 16);
        k = Look();
        k.balloonShadow = true; // an invisible shadow's offsets count for nothing
        k.bdx = 0;
        k.bdy = 0;
        QTest::newRow("balloon shadow 0,0") << k << QSize(10, 10);
    }
    void layout()
    {
        QFETCH(Look, look);
        QFETCH(QSize, extra);
        Look zero;
        zero.left = zero.right = zero.top = zero.bottom = 0;
        const QSize text = sizeFor(QStringLiteral("Type: JPG"), zero);
        QCOMPARE(sizeFor(QStringLiteral("Type: JPG"), look), text + extra);
    }

    void multiLineTextIsAsHighAsAllLines()
    {
        Look zero;
        zero.left = zero.right = zero.top = zero.bottom = 0;
        const QSize one = sizeFor(QStringLiteral("Size: 12.50 KB"), zero);
        const QSize three = sizeFor(QStringLiteral("Size: 12.50 KB\r\nType: JPG\r\nA"), zero);
        // The height is an exact multiple, with no spacing between lines, and the width is that of
        // the longest line, here the first. CR and LF together make one break; counted apart they
        // would give five lines.
        QCOMPARE(three.height(), 3 * one.height());
        QCOMPARE(three.width(), one.width());
        // A final line break starts no line of its own.
        QCOMPARE(sizeFor(QStringLiteral("Size: 12.50 KB\r\n"), zero), one);
        // An ampersand is text, not a mnemonic marker.
        QVERIFY(sizeFor(QStringLiteral("A&B"), zero).width() > sizeFor(QStringLiteral("AB"), zero).width());
    }

    void defaultBalloonPixels()
    {
        // A balloon without a style takes its fill from the palette's tooltip colour, so a fixed
        // colour is set for the time of the grab. The old palette returns before the pixel checks,
        // since a failed check leaves the function.
        QPalette saved = QApplication::palette();
        QPalette p = saved;
        p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
        QApplication::setPalette(p);
        QWidget *w = showTip(QStringLiteral("Title"), nullptr, QPoint(10, 10));
        QVERIFY(w);
        const QImage img = w->grab().toImage();
        QApplication::setPalette(saved);
        const int W = img.width(), H = img.height();
        const QColor frame(64, 64, 64);
        // The frame runs round the edge; rounded corners leave the window's own background.
        QCOMPARE(img.pixelColor(W / 2, 0), frame);
        QCOMPARE(img.pixelColor(W / 2, H - 1), frame);
        QCOMPARE(img.pixelColor(0, H / 2), frame);
        QCOMPARE(img.pixelColor(W - 1, H / 2), frame);
        QCOMPARE(img.pixelColor(0, 0), QColor(255, 255, 225));
        QCOMPARE(img.pixelColor(W - 1, H - 1), QColor(255, 255, 225));
        // Inside the frame, above the text, the fill.
        QCOMPARE(img.pixelColor(W / 2, 2), QColor(255, 255, 225));
    }

    // The window grows by the offset's absolute size, and whichever part lies further left or up
    // starts at 0. A positive offset moves the shadow, a negative one moves the balloon instead:
    // 4,-2 puts the shadow at x = 4 and the balloon at y = 2.
    void shadowAndFillPixels_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QPoint>("balloonTopLeft"); // from the window's corners: + from left/top
        QTest::addColumn<QPoint>("shadowTopLeft");
        Look k;
        k.curve = 0;
        k.left = k.right = k.top = k.bottom = 12;
        k.balloonShadow = true;
        QTest::newRow("shadow 2,2") << k << QPoint(0, 0) << QPoint(2, 2);
        k.bdx = -3;
        k.bdy = 0;
        QTest::newRow("shadow -3,0") << k << QPoint(3, 0) << QPoint(0, 0);
        k.bdx = 4;
        k.bdy = -2;
        QTest::newRow("shadow 4,-2") << k << QPoint(0, 2) << QPoint(4, 0);
    }
    void shadowAndFillPixels()
    {
        QFETCH(Look, look);
        QFETCH(QPoint, balloonTopLeft);
        QFETCH(QPoint, shadowTopLeft);
        ComPtr<_ToolTipStyle> style = makeStyle(look);
        QWidget *w = showTip(QStringLiteral("x"), style.get(), QPoint(30, 30));
        QVERIFY(w);
        const QImage img = w->grab().toImage();
        const int W = img.width(), H = img.height();
        const int ax = std::abs(look.bdx), ay = std::abs(look.bdy);
        const QRect balloon(balloonTopLeft, QSize(W - ax, H - ay));
        // Both rectangles have the same size, the window less the offset. With 2,2 the shadow's
        // top-left corner lies under the balloon and is passed over below, while its other three
        // corners stick out and must show the shadow colour.
        const QRect shadow(shadowTopLeft, QSize(W - ax, H - ay));
        const QColor frame(64, 64, 64);
        const QColor fill = plain(look.fill);
        const QColor shade = plain(look.balloonShadowColor);
        // Square corners: the frame's corner pixels are the frame's.
        QCOMPARE(img.pixelColor(balloon.topLeft()), frame);
        QCOMPARE(img.pixelColor(balloon.bottomRight()), frame);
        // Fill one pixel in from the corner means that the frame is one pixel wide.
        QCOMPARE(img.pixelColor(balloon.left() + 1, balloon.top() + 1), fill);
        QCOMPARE(img.pixelColor(balloon.right() - 1, balloon.bottom() - 1), fill);
        // Where the shadow sticks out beyond the balloon, it shows its colour.
        for (const QPoint &pt : {shadow.topLeft(), shadow.bottomRight(), shadow.topRight(), shadow.bottomLeft()})
            if (!balloon.contains(pt))
                QCOMPARE(img.pixelColor(pt), shade);
    }

    void patternFill()
    {
        // A checkerboard: red where x + y is even, blue where it is odd. Point (5, 4) sums to 9
        // and must be blue; a fill shifted by one pixel in one direction would swap the colours.
        QImage pattern(2, 2, QImage::Format_RGB32);
        pattern.setPixelColor(0, 0, Qt::red);
        pattern.setPixelColor(1, 1, Qt::red);
        pattern.setPixelColor(1, 0, Qt::blue);
        pattern.setPixelColor(0, 1, Qt::blue);
        const HBITMAP bitmap = CreateBitmapHandle(pattern);
        Look k;
        k.image = bitmap;
        k.left = k.right = k.top = k.bottom = 10;
        ComPtr<_ToolTipStyle> style = makeStyle(k);
        QWidget *w = showTip(QStringLiteral("x"), style.get(), QPoint(30, 30));
        QVERIFY(w);
        const QImage img = w->grab().toImage();
        // The pattern repeats from the window's origin.
        for (const QPoint &pt : {QPoint(4, 4), QPoint(5, 4), QPoint(4, 7), QPoint(img.width() - 4, 5)})
            QCOMPARE(img.pixelColor(pt), ((pt.x() + pt.y()) % 2 == 0) ? QColor(Qt::red) : QColor(Qt::blue));
        // The test owns the bitmap and releases it only after the balloon has been painted into
        // img.
        DeleteBitmapHandle(bitmap);
    }

    // Near the right or bottom edge of the screen the whole balloon stays inside the screen's
    // available area; past the bottom it goes above the pointer, so it never covers it.
    void balloonStaysOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("fromBottomRight"); // the pointer, counted from the area's bottom-right corner
        QTest::addColumn<bool>("above");
        // Only the room below decides on which side the balloon goes: 10 pixels from the right
        // edge it is pushed left but stays below the pointer, 5 pixels from the bottom it flips
        // above.
        QTest::newRow("right edge") << QPoint(10, 200) << false;
        QTest::newRow("bottom edge") << QPoint(400, 5) << true;
        QTest::newRow("corner") << QPoint(2, 2) << true;
        QTest::newRow("room enough") << QPoint(400, 200) << false;
    }
    void balloonStaysOnTheScreen()
    {
        QFETCH(QPoint, fromBottomRight);
        QFETCH(bool, above);
        const QRect area = m_form->screen()->availableGeometry();
        const QPoint pointer = area.bottomRight() - fromBottomRight;
        const QString text = QStringLiteral("Ölverschmierte Kupplungen und Drehgestelle\nSize: 1,024 KB");
        QWidget *free = showTip(text, nullptr, area.topLeft() + QPoint(50, 50));
        QVERIFY(free);
        const QSize size = free->size();
        QWidget *w = showTip(text, nullptr, pointer);
        QVERIFY(w && w->isVisible());
        const QRect g = w->geometry();
        // The balloon is as big as anywhere else.
        QCOMPARE(g.size(), size);
        QVERIFY2(area.contains(g),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
        // Pushing the balloon up just far enough to fit would lay it over the pointer; this check
        // and the next demand a full flip.
        QVERIFY(!g.contains(pointer));
        QCOMPARE(g.bottom() < pointer.y(), above);
        if (!above)
            QCOMPARE(g.top(), pointer.y() + 20);
    }

    void hoverShowsAndHidesLikeASystemTooltip()
    {
        m_tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        ComPtr<_ToolTip> tip;
        QCOMPARE(add(m_tips.get(), m_list, QString(), nullptr, &tip), S_OK);
        QWidget *w = tipWindows().value(0);
        QCursor::setPos(m_list->mapToGlobal(QPoint(50, 50)));
        // The enter event is made by hand and sent straight to the list. The pointer is moved as
        // well, because the balloon's place is checked against QCursor::pos() further down.
        QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(m_list->mapToGlobal(QPoint(50, 50))));
        QApplication::sendEvent(m_list, &enter);
        // Never shown while the text is empty.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 150);
        QVERIFY(!w->isVisible());

        // A new text makes a new window, which shows after the pointer rests on the control.
        QCOMPARE(setText(tip.get(), QStringLiteral("Title")), S_OK);
        // setText() replaced the window, so the old pointer is stale and the new window is
        // fetched.
        w = tipWindows().value(0);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 3000);
        QCOMPARE(w->pos(), QCursor::pos() + QPoint(12, 20));

        // A press hides it, and it stays hidden until the pointer has left.
        QTest::mousePress(m_list, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!w->isVisible());
        // Entering again without leaving must not bring it back. The wait runs 150 ms past the
        // double-click interval, the time the test allows for the hover delay.
        QApplication::sendEvent(m_list, &enter);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 150);
        QVERIFY(!w->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_list, &leave);
        QApplication::sendEvent(m_list, &enter);
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 3000);
        QApplication::sendEvent(m_list, &leave);
        QVERIFY(!w->isVisible());
    }

    // Over the real item list a press, a key or the wheel reaches the inner view, not the list
    // itself; the balloon hides all the same.
    void hidesOnInputInsideTheItemList_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("input");
        for (const int view : {int(ListView::lvwIcon), int(ListView::lvwReport)})
            for (const char *input : {"press", "key", "wheel"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(view == ListView::lvwIcon ? "icons" : "details",
                                                                      QLatin1String(input))))
                    << view << QString::fromLatin1(input);
    }
    // The tooltip is attached to the outer list while each input goes to the inner view or its
    // viewport, as real input would. The balloon is popped up directly, so the hover delay plays
    // no part.
    void hidesOnInputInsideTheItemList()
    {
        QFETCH(int, view);
        QFETCH(QString, input);
        ListView list(m_form);
        list.setObjectName(QStringLiteral("lstItems"));
        list.setGeometry(0, 0, 400, 300);
        list.SetColumnHeaders({QStringLiteral("Name")});
        for (int i = 0; i < 5; ++i) {
            ListItem item;
            item.text = QStringLiteral("Item %1").arg(i);
            list.Add(item);
        }
        list.SetView(view);
        list.show();
        list.raise();
        QAbstractItemView *inner = list.currentView();
        QVERIFY(inner && inner->isVisible());

        m_tips = create<_ToolTips>(hoverly::CLSID_ToolTips);
        m_tips->put_FormhWnd(HandleOfWidget(m_form));
        QCOMPARE(add(m_tips.get(), &list, QStringLiteral("Item 0"), nullptr), S_OK);
        QWidget *w = tipWindows().value(0);
        const QPoint at(30, 30);
        QCursor::setPos(inner->viewport()->mapToGlobal(at));
        bool shown = false;
        QMetaObject::invokeMethod(w, "popUp", Q_RETURN_ARG(bool, shown));
        QVERIFY(shown && w->isVisible());

        if (input == QLatin1String("press")) {
            QTest::mousePress(inner->viewport(), Qt::LeftButton, {}, at);
        } else if (input == QLatin1String("key")) {
            inner->setFocus();
            QTest::keyClick(inner, Qt::Key_Down);
        } else {
            QWheelEvent wheel(QPointF(at), QPointF(inner->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(inner->viewport(), &wheel);
        }
        QVERIFY(!w->isVisible());
        // Released while the list still lives: it is a local, destroyed when this function
        // returns, before cleanup() would let the tooltips go.
        m_tips.reset();
    }

    void soundPlaysOncePerShowing()
    {
        Look k;
        k.wav = m_dir.filePath(QStringLiteral("ding.wav"));
        ComPtr<_ToolTipStyle> style = makeStyle(k);
        QWidget *w = showTip(QStringLiteral("Title"), style.get(), QPoint(40, 40));
        QVERIFY(w);
        // Painting again must not play the sound again; it belongs to the showing.
        w->repaint();
        w->repaint();
        QCOMPARE(RecordedSounds(), QStringList{QStringLiteral("file:") + k.wav});
        bool shown = false;
        // A hide followed by a new popUp is a second showing, so the count goes from 1 to 2.
        QMetaObject::invokeMethod(w, "hideTip", Q_ARG(bool, false));
        QMetaObject::invokeMethod(w, "popUp", Q_RETURN_ARG(bool, shown));
        QVERIFY(shown);
        QCOMPARE(RecordedSounds().size(), 2);
        // No style and no file: no sound.
        ClearRecordedSounds();
        QVERIFY(showTip(QStringLiteral("Title"), nullptr, QPoint(40, 40)));
        QVERIFY(RecordedSounds().isEmpty());
    }
};

KALVET_TEST_MAIN(TestHoverlyBalloon)
#include "tst_hoverlyballoon.moc"
