// The credits window: theme colours, the slide and its repeated lower half, the painted curtains
// and frame, the animation tick by tick (curtains opening, passes, closing, unloading), the Hold
// button's slowing and speeding up, dragging and the buttons' hover look.
#include "support/testmain.h"

#include "dialogs/frmAbout.h"
#include "platform/color.h"
#include "platform/sound.h"
#include "support/soundrecorder.h"
#include "platform/windowmove.h"
#include "support/dialogparts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// The credits window's controls. A line of the slide is element 0 of its array; its copy one
// viewport lower (index 1) is made later under the same name, and is null until then.
QWidget *picViewport(const frmAbout &w) { return child(w, "picViewport"); }
QWidget *picSlide(const frmAbout &w) { return child(w, "picSlide"); }
QWidget *picCurtain(const frmAbout &w, int index) { return child(w, index == 0 ? "picCurtain0" : "picCurtain1"); }
// value() answers an index past the end with a null pointer, so asking for copy 1 before it is
// made is valid, and the tests take that null as proof that no copy exists yet.
QLabel *slideLine(const frmAbout &w, const char *name, int index)
{
    return childrenNamed<QLabel>(w, name).value(index);
}
QPushButton *btHold(const frmAbout &w) { return child<QPushButton>(w, "btHold"); }
QPushButton *btExit(const frmAbout &w) { return child<QPushButton>(w, "btExit"); }
QTimer *tmrSlide(const frmAbout &w) { return child<QTimer>(w, "tmrSlide"); }

} // namespace

// Drives the window tick by tick instead of by the clock. m_drags collects the windows whose
// dragging was requested; init() installs the recorder that fills it and cleanup() removes it.
class TestCredits : public QObject {
    Q_OBJECT
    QList<QWidget *> m_drags;

    // Expected pixels are given as a plain grey level g, from which the theme's offset for each
    // channel is taken off. g must not be smaller than an offset, as QColor has no negative
    // channels.
    static QColor themed(int g, const frmAbout &w)
    {
        return QColor(g - w.RedOffset, g - w.GreenOffset, g - w.BlueOffset);
    }
    // A shown, painted window with its timer started, as after the first paint.
    static frmAbout *paintedWindow()
    {
        // The window has no parent, so the caller has to end it: with delete, or by letting it
        // close and then calling flushDeletes(). grab() renders at once, without waiting for the
        // event loop, and that first paint starts the timer.
        auto *w = new frmAbout(nullptr, 0ms);
        w->show();
        w->grab();
        return w;
    }
    static void tick(frmAbout *w, int n)
    {
        for (int i = 0; i < n; ++i)
            fireTimer(tmrSlide(*w));
    }
    // Ticks until the window unloads; returns the number of ticks, or -1 after `limit`.
    static int ticksUntilUnload(frmAbout *w, int limit)
    {
        // The count includes the tick that unloads. The window object still exists then, because
        // its deletion is deferred until flushDeletes(). The limit turns a window that does not
        // unload into -1 and a failed comparison instead of an endless loop.
        QSignalSpy finished(w, &QDialog::finished);
        for (int i = 1; i <= limit; ++i) {
            fireTimer(tmrSlide(*w));
            if (!finished.isEmpty())
                return i;
        }
        return -1;
    }
    // The opening and closing sounds, as the sound layer records them.
    static QString startSound()
    {
        return QStringLiteral("event:") + FreedesktopSoundName(QStringLiteral("SystemStart"));
    }
    static QString exitSound() { return QStringLiteral("event:") + FreedesktopSoundName(QStringLiteral("SystemExit")); }
    static void moveOver(QWidget *widget, QPoint pos)
    {
        QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // Deferred deletions normally wait for the event loop. Sending them here lets a test see its
    // QPointer become null right after the window has closed.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init()
    {
        // Runs before each test function and each data row, so sounds and drags recorded by one do
        // not count in the next.
        SetSoundRecording(true);
        ClearRecordedSounds();
        m_drags.clear();
        SetWindowMoveRunner([this](QWidget &w) { m_drags << &w; });
    }
    void cleanup()
    {
        // The runner captures this object, so it must not stay installed once the object is gone.
        SetWindowMoveRunner(nullptr);
        flushDeletes();
    }

    void themeColours_data()
    {
        // Colours are in OLE order, 0x00BBGGRR. In each row the button is 35 below the tint in
        // each channel and the hover colour 55 below it: 0xDF is 223, which gives 188 = 0xBC and
        // 168 = 0xA8. Themes 0 and 28 lie just outside 1 to 27.
        QTest::addColumn<int>("theme");
        QTest::addColumn<uint>("tint");
        QTest::addColumn<uint>("button");
        QTest::addColumn<uint>("hover");
        QTest::newRow("13, the load's") << 13 << 0x00DFDFDFu << 0x00BCBCBCu << 0x00A8A8A8u;
        QTest::newRow("1") << 1 << 0x00DFFFFFu << 0x00BCDCDCu << 0x00A8C8C8u;
        QTest::newRow("5") << 5 << 0x00BFDFFFu << 0x009CBCDCu << 0x0088A8C8u;
        QTest::newRow("26") << 26 << 0x00BFBFBFu << 0x009C9C9Cu << 0x00888888u;
        QTest::newRow("27") << 27 << 0x00FFFFFFu << 0x00DCDCDCu << 0x00C8C8C8u;
        QTest::newRow("0 keeps 13") << 0 << 0x00DFDFDFu << 0x00BCBCBCu << 0x00A8A8A8u;
        QTest::newRow("28 keeps 13") << 28 << 0x00DFDFDFu << 0x00BCBCBCu << 0x00A8A8A8u;
    }
    void themeColours()
    {
        QFETCH(int, theme);
        QFETCH(uint, tint);
        QFETCH(uint, button);
        QFETCH(uint, hover);
        frmAbout w(nullptr, 0ms);
        // The starting background is the 0xE0 grey, not the 0xDF tint of theme 13.
        // TranslatedTheme() gives the new tint straight after SetTheme(), while the background and
        // button colours are read after a paint.
        QCOMPARE(w.BackColor(), 0x00E0E0E0u);
        w.SetTheme(theme);
        QCOMPARE(w.TranslatedTheme(), OleColor(tint));
        w.grab(); // a paint
        QCOMPARE(w.BackColor(), OleColor(tint));
        QCOMPARE(w.ButtonColor, OleColor(button));
        QCOMPARE(w.ButtonHoverColor, OleColor(hover));
        QCOMPARE(btHold(w)->palette().color(QPalette::Button), ToQColor(button));
        QCOMPARE(slideLine(w, "lbDivider", 0)->palette().color(QPalette::Window), ToQColor(button));
    }

    void invalidThemeKeepsTheCurrentOne()
    {
        // Starting from 5 tells keeping the current theme apart from falling back to 13, which the
        // rows for 0 and 28 above cannot do.
        frmAbout w(nullptr, 0ms);
        w.SetTheme(5);
        w.SetTheme(28);
        w.SetTheme(-1);
        QCOMPARE(w.Theme(), 5);
    }

    void settersShowTextAndRepeatItOneViewportLower()
    {
        frmAbout w(nullptr, 0ms);
        // The slide is two viewports high. With the same lines in its lower half, position -vh
        // shows what position 0 shows, so the jump back at the end of a pass is not seen.
        const int vh = picViewport(w)->height();
        QCOMPARE(picSlide(w)->geometry(), QRect(0, 0, picViewport(w)->width(), 2 * vh));
        // isVisibleTo() asks whether the line would show once the window does. isVisible() would
        // be false for filled lines too, because this window is not shown.
        QVERIFY(!slideLine(w, "lbTitle", 0)->isVisibleTo(&w));
        QVERIFY(!slideLine(w, "lbTitle", 1));

        w.Title(0x000080FF, QStringLiteral("Kalvet"));
        w.Otherstuff2(0x00E0C0C0, QStringLiteral("Development: A\r\nMarketing: B"));
        w.AppIcon(0x00FFE0C0, QIcon(QStringLiteral(":/images/credits_hold.svg")));
        for (const char *name : {"lbTitle", "lbOtherstuff2", "picIcon"}) {
            QLabel *element = slideLine(w, name, 0);
            QLabel *copy = slideLine(w, name, 1);
            QVERIFY(element->isVisibleTo(&w));
            QVERIFY(copy);
            QVERIFY(copy->isVisibleTo(&w));
            QCOMPARE(copy->geometry(), element->geometry().translated(0, vh));
            QCOMPARE(copy->text(), element->text());
            QCOMPARE(copy->palette().color(QPalette::WindowText), element->palette().color(QPalette::WindowText));
        }
        QCOMPARE(slideLine(w, "lbTitle", 0)->text(), QStringLiteral("Kalvet"));
        QCOMPARE(slideLine(w, "lbTitle", 0)->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(slideLine(w, "lbOtherstuff2", 1)->text(), QStringLiteral("Development: A\nMarketing: B"));
        QVERIFY(!slideLine(w, "picIcon", 1)->pixmap().isNull());
        // For the icon the colour becomes the background: 0x00FFE0C0 in OLE order is red C0, green
        // E0, blue FF.
        QCOMPARE(slideLine(w, "picIcon", 1)->palette().color(QPalette::Window), QColor(0xC0, 0xE0, 0xFF));
        QVERIFY(!slideLine(w, "lbVersion", 0)->isVisibleTo(&w));
        QVERIFY(!slideLine(w, "lbVersion", 1));

        // Set again: the one copy follows, no third element appears.
        w.Title(0x00FFFFFF, QStringLiteral("Again"));
        QCOMPARE(slideLine(w, "lbTitle", 1)->text(), QStringLiteral("Again"));
        QCOMPARE(picSlide(w)->findChildren<QLabel *>(QStringLiteral("lbTitle")).size(), 2);
    }

    void paintTintsFrameAndMirroredCurtains()
    {
        QPointer<frmAbout> w = paintedWindow();
        const QImage img = w->grab().toImage();
        const QColor tint = ToQColor(w->BackColor());
        QCOMPARE(tint, QColor(0xDF, 0xDF, 0xDF));
        // Frame: outermost outline g = 127, innermost (i = 252) g = 131.
        QCOMPARE(img.pixelColor(0, 0), themed(127, *w));
        QCOMPARE(img.pixelColor(img.width() - 1, img.height() / 2), themed(127, *w));
        QCOMPARE(img.pixelColor(14, img.height() - 15), themed(131, *w));
        QCOMPARE(img.pixelColor(img.width() / 2, img.height() - 30), tint);

        const QImage left = picCurtain(*w, 0)->grab().toImage();
        const QImage right = picCurtain(*w, 1)->grab().toImage();
        const int cw = left.width();
        QCOMPARE(right.width(), cw);
        QCOMPARE(left.pixelColor(0, 0), themed(127, *w));
        // The sampled levels rise by 9 a column: 127 at 0, 127 + 9 = 136 at 1 and 127 + 14 * 9 =
        // 253 at 14.
        QCOMPARE(left.pixelColor(1, 5), themed(136, *w));
        QCOMPARE(left.pixelColor(14, 5), themed(253, *w));
        // The loop starts at 1 because i = 0 would read column cw, one past the right curtain's
        // image. Column 0 of the right curtain is therefore not compared.
        for (int i = 1; i < cw; ++i)
            QCOMPARE(right.pixelColor(cw - i, 7), left.pixelColor(i, 7));
        delete w;
    }

    void firstPaintStartsTimerAndCopiesDividerOnce()
    {
        frmAbout w(nullptr, 0ms);
        QVERIFY(!tmrSlide(w)->isActive());
        QCOMPARE(tmrSlide(w)->interval(), 20);
        QCOMPARE(w.BaseInterval, 20);
        w.show();
        w.grab();
        QVERIFY(tmrSlide(w)->isActive());
        QVERIFY(slideLine(w, "lbDivider", 1));
        const QRect copied = slideLine(w, "lbDivider", 1)->geometry();
        QCOMPARE(copied, slideLine(w, "lbDivider", 0)->geometry().translated(0, picViewport(w)->height()));
        fireTimer(tmrSlide(w));
        w.grab();
        w.grab();
        QCOMPARE(picSlide(w)->findChildren<QLabel *>(QStringLiteral("lbDivider")).size(), 2);
        QCOMPARE(slideLine(w, "lbDivider", 1)->geometry(), copied);
    }

    void curtainsOpenAfterFortyTicksAndSlideWraps()
    {
        QPointer<frmAbout> w = paintedWindow();
        const int vw = picViewport(*w)->width();
        const int vh = picViewport(*w)->height();
        // The slide moves from the first tick while the curtains wait. Tick 40 sets the step and
        // plays the sound, but the curtains' first pixel comes with tick 41.
        tick(w, 39);
        QCOMPARE(w->CurtainStep, 0);
        QCOMPARE(picCurtain(*w, 0)->x(), 0);
        QCOMPARE(picCurtain(*w, 1)->x(), vw / 2);
        QCOMPARE(picSlide(*w)->y(), -39);
        QVERIFY(RecordedSounds().isEmpty());

        tick(w, 1);
        QCOMPARE(w->CurtainStep, -1);
        QCOMPARE(RecordedSounds(), QStringList{startSound()});
        tick(w, 1);
        QCOMPARE(picCurtain(*w, 0)->x(), -1);
        QCOMPARE(picCurtain(*w, 1)->x(), vw / 2 + 1);

        // One pixel a tick each until open, then still; the opening happens once.
        tick(w, vw / 2 - 2);
        QCOMPARE(w->CurtainStep, -1);
        tick(w, 1);
        QCOMPARE(w->CurtainStep, 0);
        QCOMPARE(picCurtain(*w, 1)->x(), vw);
        QCOMPARE(picCurtain(*w, 0)->x(), -(vw / 2));
        QCOMPARE(w->Ticks, 40);

        // The slide climbs to minus the viewport's height, then starts again at 0.
        const int done = 40 + vw / 2;
        // With a half width of 167, done is 207. The viewport must be higher than done, or nothing
        // would be fired here and the slide would not reach -vh.
        tick(w, vh - done);
        QCOMPARE(picSlide(*w)->y(), -vh);
        QCOMPARE(w->Loops, 0);
        // A pass takes vh + 1 ticks: vh to climb and one to return to 0. Loops goes up at the
        // return, not at the top.
        tick(w, 1);
        QCOMPARE(picSlide(*w)->y(), 0);
        QCOMPARE(w->Loops, 1);
        tick(w, 1);
        QCOMPARE(picSlide(*w)->y(), -1);
        QCOMPARE(RecordedSounds().size(), 1);
        QVERIFY(w->isVisible());
        delete w;
    }

    void fivePassesCloseTheCurtainsAndUnload()
    {
        QPointer<frmAbout> w = paintedWindow();
        const int vw = picViewport(*w)->width();
        const int vh = picViewport(*w)->height();
        bool timerStoppedAtUnload = false;
        // The handler looks at the timer while finished is being emitted; a check after the loop
        // could not tell whether the timer stopped before or after that.
        connect(w, &QDialog::finished, this, [&] { timerStoppedAtUnload = !tmrSlide(*w)->isActive(); });
        // Five passes of vh + 1 ticks, then half the viewport's width to close.
        QCOMPARE(ticksUntilUnload(w, 5000), 5 * (vh + 1) + vw / 2);
        QVERIFY(timerStoppedAtUnload);
        QCOMPARE(picCurtain(*w, 1)->x(), vw / 2);
        QCOMPARE(picCurtain(*w, 0)->x(), 0);
        QCOMPARE(RecordedSounds(), (QStringList{startSound(), exitSound()}));
        QVERIFY(!w->isVisible());
        flushDeletes();
        QVERIFY(w.isNull());
    }

    // Close at a tick: the unload's tick, counted from the first.
    void closeButton_data()
    {
        // For the first row, ticks 41 to 50 open 10 pixels, tick 51 opens the eleventh, and 11
        // more ticks close them: unload at 62. The start sound is expected only where tick 40 had
        // passed before the press.
        QTest::addColumn<int>("pressedAfter");
        QTest::addColumn<int>("unloadAt");
        QTest::addColumn<QStringList>("sounds");
        const QString start = startSound();
        const QString exit = exitSound();
        // Opening since tick 40: the next tick still opens by one, then the curtains reverse.
        QTest::newRow("while opening") << 50 << 50 + 1 + 11 << QStringList{start, exit};
        // Still closed: they are shut at once.
        QTest::newRow("before the opening") << 10 << 12 << QStringList{exit};
        // The closing has begun when the opening would start: the curtains stay shut.
        QTest::newRow("just before the opening") << 38 << 40 << QStringList{exit};
        QTest::newRow("when open") << 300 << 301 + 167 << QStringList{start, exit};
    }
    void closeButton()
    {
        QFETCH(int, pressedAfter);
        QFETCH(int, unloadAt);
        QFETCH(QStringList, sounds);
        QPointer<frmAbout> w = paintedWindow();
        // The tick numbers in the rows hold only for a half width of 167, so a resized viewport
        // fails here first.
        QCOMPARE(picViewport(*w)->width() / 2, 167);
        tick(w, pressedAfter);
        QTest::mouseClick(btExit(*w), Qt::LeftButton);
        // The button raises Loops to the count of five at which the curtains close by themselves;
        // the ticks that follow do the closing and the unloading.
        QCOMPARE(w->Loops, 5);
        QCOMPARE(ticksUntilUnload(w, 2000), unloadAt - pressedAfter);
        QCOMPARE(RecordedSounds(), sounds);
        QVERIFY(picCurtain(*w, 1)->x() <= picViewport(*w)->width() / 2);
        QVERIFY(!tmrSlide(*w)->isActive());
        flushDeletes();
        QVERIFY(w.isNull());
    }

    void holdSlowsToAStandstillAndReleaseSpeedsBack()
    {
        QPointer<frmAbout> w = paintedWindow();
        QTest::mousePress(btHold(*w), Qt::LeftButton);
        QVERIFY(w->Holding);
        QList<int> slowing;
        for (int i = 0; i < 18; ++i) {
            fireTimer(tmrSlide(*w));
            slowing << tmrSlide(*w)->interval();
        }
        // The values fit 1.1 times the interval before, rounded with halves to the even number: 26
        // gives 28.6, so 29, and 35 gives 38.5, so 38. After 109 would come 120; instead the
        // nineteenth tick stops the timer and leaves 109.
        QCOMPARE(slowing, (QList<int>{22, 24, 26, 29, 32, 35, 38, 42, 46, 51, 56, 62, 68, 75, 82, 90, 99, 109}));
        QVERIFY(tmrSlide(*w)->isActive());
        fireTimer(tmrSlide(*w));
        QVERIFY(!tmrSlide(*w)->isActive());
        QCOMPARE(tmrSlide(*w)->interval(), 109);

        QTest::mouseRelease(btHold(*w), Qt::LeftButton);
        QVERIFY(!w->Holding);
        QVERIFY(tmrSlide(*w)->isActive());
        QList<int> speeding;
        for (int i = 0; i < 19; ++i) {
            fireTimer(tmrSlide(*w));
            speeding << tmrSlide(*w)->interval();
        }
        // Going back, each interval is the one before divided by 1.1 and rounded: 109 gives 99,
        // then 90. From 20 the result would be 18, so the repeated 20 shows that the base interval
        // is the lower bound.
        QCOMPARE(speeding, (QList<int>{99, 90, 82, 75, 68, 62, 56, 51, 46, 42, 38, 35, 32, 29, 26, 24, 22, 20, 20}));
        delete w;
    }

    void closingStopsTheTimerAndEscapeDoesNotClose()
    {
        QPointer<frmAbout> w = paintedWindow();
        QVERIFY(tmrSlide(*w)->isActive());
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(tmrSlide(*w)->isActive());
        // The pointer is taken before close(). The timer can still be asked afterwards because the
        // window's deletion is only posted until flushDeletes() runs.
        QTimer *timer = tmrSlide(*w);
        QVERIFY(w->close());
        QVERIFY(!timer->isActive());
        flushDeletes();
        QVERIFY(w.isNull());
    }

    void leftPressOnWindowOrSlideDrags()
    {
        frmAbout w(nullptr, 0ms);
        w.Title(0x00FFFFFF, QStringLiteral("Kalvet"));
        w.show();
        w.grab();
        QTest::mousePress(slideLine(w, "lbTitle", 0), Qt::LeftButton);
        QTest::mousePress(slideLine(w, "lbTitle", 1), Qt::LeftButton);
        QTest::mousePress(picSlide(w), Qt::LeftButton);
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(w.width() / 2, w.height() - 20));
        QCOMPARE(m_drags.size(), 4);
        QTest::mousePress(slideLine(w, "lbTitle", 0), Qt::RightButton);
        QTest::mousePress(&w, Qt::RightButton, {}, QPoint(w.width() / 2, w.height() - 20));
        QTest::mousePress(picCurtain(w, 0), Qt::LeftButton);
        QTest::mouseRelease(picCurtain(w, 0), Qt::LeftButton);
        // Still four: a right press does not drag, and neither does a left press on a curtain.
        QCOMPARE(m_drags.size(), 4);
        QVERIFY(m_drags.first() == &w);
    }

    void buttonsTakeHoverLookUnderTheMouse()
    {
        frmAbout w(nullptr, 0ms);
        w.show();
        w.grab();
        moveOver(btExit(w), btExit(w)->rect().center());
        QCOMPARE(btExit(w)->palette().color(QPalette::Button), ToQColor(w.ButtonHoverColor));
        QVERIFY(btExit(w)->font().bold());
        QCOMPARE(btHold(w)->palette().color(QPalette::Button), ToQColor(w.ButtonColor));
        QVERIFY(!btHold(w)->font().bold());
        // A move over the window itself is what gives the button its plain colour and weight back.
        moveOver(&w, QPoint(w.width() / 2, w.height() - 20));
        QCOMPARE(btExit(w)->palette().color(QPalette::Button), ToQColor(w.ButtonColor));
        QVERIFY(!btExit(w)->font().bold());
        // Only the circle is the button.
        QVERIFY(btExit(w)->mask().contains(QPoint(btExit(w)->width() / 2, btExit(w)->height() / 2)));
        QVERIFY(!btExit(w)->mask().contains(QPoint(2, 2)));
    }
};

KALVET_TEST_MAIN(TestCredits)
#include "tst_credits.moc"
