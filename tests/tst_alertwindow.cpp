/*
 * Drives the notices of frmAlertWindow tick by tick and checks where they stand, how they slide or
 * fade, count down and leave, and how they give back their places. openAlert shows a notice and
 * stops its Timer1; the tick helpers then fire that timer by hand, so results depend on the number
 * of ticks and not on elapsed time. The notices share OpenAlerts() and the bits of
 * g.AlertSlotMask, and cleanup wants both empty after each row. An unloaded notice remains a live
 * object until flushDeletes runs, and several tests read it in that gap. Positions are in twips,
 * 15 to the pixel.
 */
#include "core/Globals.h"
#include "dialogs/frmAlertWindow.h"
#include "platform/units.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// Comes out as QColor(200, 255, 200) in the drawing test: C8 is 200 and FF is 255. Red and blue
// are equal, so a mix-up of the two would not show here.
constexpr OleColor kAccent = 0x00C8FFC8;

QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
// Uses y plus height because QRect::bottom() is one pixel less; the result is the first position
// below the work area.
int workBottomTwips() { return PixelsToTwips(workArea().y() + workArea().height()); }
int workRightTwips() { return PixelsToTwips(workArea().x() + workArea().width()); }
// Taken from the whole screen and not the work area, because the highest places are held at the
// screen's own top edge.
int screenTopTwips() { return PixelsToTwips(QGuiApplication::primaryScreen()->geometry().y()); }

// A notice whose steps the test drives itself: its own timer is stopped once shown.
frmAlertWindow *openAlert(const QString &text, int duration, bool fade = false, bool autoHeight = false,
                          bool square = true)
{
    // The test doesn't own the window: it deletes itself after unloading, once flushDeletes has
    // run. A timer that isn't running gives a warning only, as the helper returns a pointer and
    // can't leave the way QVERIFY does.
    auto *w = new frmAlertWindow;
    w->DisplayMessage(text, duration, fade, autoHeight, square, kAccent);
    if (!child<QTimer>(w, "Timer1")->isActive())
        qWarning("Timer1 not running after DisplayMessage");
    child<QTimer>(w, "Timer1")->stop();
    return w;
}

// The window must outlive all the ticks asked for. That holds even if one of them unloads it,
// because the deletion waits for flushDeletes.
void tick(frmAlertWindow *w, int times = 1)
{
    for (int i = 0; i < times; ++i)
        fireTimer(child<QTimer>(w, "Timer1"));
}

// Ticks until the notice rests; returns the ticks taken.
int tickUntilArrived(frmAlertWindow *w)
{
    // The limit of 1000 ends the loop for a notice that never arrives; callers then fail on their
    // position checks instead of hanging.
    int n = 0;
    while (!w->Arrived && n < 1000) {
        fireTimer(child<QTimer>(w, "Timer1"));
        ++n;
    }
    return n;
}

// Ticks until the notice unloads; returns the ticks taken (-1 when it never did).
int tickUntilGone(frmAlertWindow *w)
{
    // Leaving OpenAlerts() is what counts as gone, and the count includes the tick that did it.
    // The object itself still exists on return, so callers may go on reading its position and
    // timer until they call flushDeletes.
    QPointer<frmAlertWindow> p(w);
    for (int n = 1; n <= 5000; ++n) {
        fireTimer(child<QTimer>(p, "Timer1"));
        if (!frmAlertWindow::OpenAlerts().contains(p.data()))
            return n;
    }
    return -1;
}

// Deferred deletions normally wait for the event loop, which these tests don't return to between
// steps. Naming the event type delivers them now, and the null receiver means for all objects.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Compares the vertical extent alone, which is enough because the notices share one column. The
// comparisons are strict, so two notices that merely touch do not overlap: one ending at 4000 and
// one starting at 4000 give false.
bool overlap(const frmAlertWindow *a, const frmAlertWindow *b)
{
    const int aBottom = a->TopTwips() + a->HeightTwips();
    const int bBottom = b->TopTwips() + b->HeightTwips();
    return a->TopTwips() < bBottom && b->TopTwips() < aBottom;
}

} // namespace

class TestAlertWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, so a level forced by fadeWithoutTransparency can't leak into the
    // next test, even when that one stopped at a failed check.
    void init() { frmAlertWindow::SetSystemLevelOverride(-1); }

    // Closes what a test left open, including after a failure, then checks that each place was
    // given back. The deletions are flushed first so that no dying window reaches into the next
    // row.
    void cleanup()
    {
        for (frmAlertWindow *w : frmAlertWindow::OpenAlerts())
            w->close();
        flushDeletes();
        QVERIFY(frmAlertWindow::OpenAlerts().isEmpty());
        QCOMPARE(g.AlertSlotMask, 0u);
    }

    // "places" is the expected Slot of each notice in order of opening. There are eight places, so
    // the ninth notice shares place 8 with the eighth.
    void stackedGeometry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<QList<int>>("places");
        QTest::newRow("one, sliding") << 1 << false << QList<int>{1};
        QTest::newRow("one, fading") << 1 << true << QList<int>{1};
        QTest::newRow("three, sliding") << 3 << false << QList<int>{1, 2, 3};
        QTest::newRow("three, fading") << 3 << true << QList<int>{1, 2, 3};
        QTest::newRow("nine, sliding") << 9 << false << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 8};
        QTest::newRow("nine, fading") << 9 << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 8};
    }
    // Opens all notices before ticking any, so the places are handed out while none has arrived,
    // then checks the start position, the resting position and the mask.
    void stackedGeometry()
    {
        QFETCH(int, count);
        QFETCH(bool, fade);
        QFETCH(QList<int>, places);
        QList<frmAlertWindow *> alerts;
        for (int i = 0; i < count; ++i)
            alerts << openAlert(QStringLiteral("Notice %1").arg(i + 1), 5, fade);
        for (int i = 0; i < count; ++i) {
            frmAlertWindow *w = alerts[i];
            QCOMPARE(w->Slot, places[i]);
            QCOMPARE(w->WorkBottom, workBottomTwips());
            QCOMPARE(w->LeftTwips(), workRightTwips() - 2400);
            QCOMPARE(w->WidthTwips(), 2400);
            QCOMPARE(w->HeightTwips(), 2000);
            // A sliding notice starts just below the work area; a fading one at its place.
            if (!fade)
                QCOMPARE(w->TopTwips(), workBottomTwips());
        }
        // A fading notice already stands at its place and needs 50 ticks to become opaque, as its
        // level falls from 100 by 2 a tick. A sliding one is ticked until it reports arrival.
        for (frmAlertWindow *w : alerts) {
            if (fade)
                tick(w, 50);
            else
                tickUntilArrived(w);
        }
        for (int i = 0; i < count; ++i) {
            frmAlertWindow *w = alerts[i];
            // Each place lies 2000 twips above the one before, but not above the screen's top.
            // With the work area ending at 9000 and the screen starting at 0, place 4 rests at
            // 1000, while place 5 would be at -1000 and is held at 0.
            const int rest = std::max(workBottomTwips() - 2000 * places[i], screenTopTwips());
            QCOMPARE(w->TopTwips(), rest);
            QCOMPARE(w->geometry(), TwipsToPixelsRect(workRightTwips() - 2400, rest, 2400, 2000));
            QVERIFY(w->IsTopmost());
            QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(w->isVisible());
            // Wholly within the work area's right-hand edge.
            QCOMPARE(w->geometry().right(), workArea().right());
        }
        // Places 1 to 7 lie one above the other without overlapping while they fit on the screen.
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (alerts[i]->TopTwips() > screenTopTwips() && alerts[j]->TopTwips() > screenTopTwips()
                    && alerts[i]->Slot != alerts[j]->Slot)
                    QVERIFY2(!overlap(alerts[i], alerts[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        // Bit n-1 stands for place n, and place 8 has no bit. Three notices give (1 << 3) - 1 = 7,
        // while nine give 0x7F and not 0x1FF.
        QCOMPARE(g.AlertSlotMask, count >= 7 ? 0x7Fu : (1u << count) - 1);
    }

    // Place 1 rises by 50 twips a tick and the higher ones by 100, as they have further to go.
    void slideStepsAndClose_data()
    {
        QTest::addColumn<int>("precedingNotices");
        QTest::addColumn<int>("step");
        QTest::newRow("place 1") << 0 << 50;
        QTest::newRow("place 2") << 1 << 100;
        QTest::newRow("place 3") << 2 << 100;
    }
    // Follows one sliding notice through its whole life: rising, arriving, counting down, sinking
    // and unloading. The notices below it are opened with duration 0 and never ticked; they are
    // there to occupy the lower places.
    void slideStepsAndClose()
    {
        QFETCH(int, precedingNotices);
        QFETCH(int, step);
        for (int i = 0; i < precedingNotices; ++i)
            openAlert(QStringLiteral("below"), 0);
        QPointer<frmAlertWindow> w = openAlert(QStringLiteral("A newer version is available."), 1);
        QCOMPARE(w->Step, step);
        // One unit of duration is 100 ticks. The count must stay at 100 throughout the rise, which
        // the loop below checks at each tick.
        QCOMPARE(w->TicksLeft, 100);
        QVERIFY(!w->IsTopmost());
        const int target = workBottomTwips() - 2000 * w->Slot;
        int top = w->TopTwips();
        int rising = 0;
        while (w->TopTwips() > target) {
            fireTimer(child<QTimer>(w, "Timer1"));
            ++rising;
            // The last step is cut short so that the notice stops on its target and does not
            // overshoot.
            QCOMPARE(w->TopTwips(), std::max(top - step, target));
            top = w->TopTwips();
            QVERIFY(!w->Arrived);
            QCOMPARE(w->TicksLeft, 100);
        }
        // Division rounded up: place 1 needs (2000 + 49) / 50 = 40 ticks, place 3 (6000 + 99) /
        // 100 = 60.
        QCOMPARE(rising, (workBottomTwips() - target + step - 1) / step);
        // The tick after reaching the place makes it topmost and starts counting.
        tick(w);
        QVERIFY(w->Arrived);
        QVERIFY(w->IsTopmost());
        QCOMPARE(w->TopTwips(), target);
        // 99 and not 100, because the tick that marks the arrival already counts.
        QCOMPARE(w->TicksLeft, 99);
        // The tick that brings the count to 0 doesn't move the notice; sinking begins with the one
        // after it.
        tick(w, 99);
        QCOMPARE(w->TicksLeft, 0);
        QCOMPARE(w->TopTwips(), target);
        // Sinking: not topmost, Step twips a tick, unloaded once below the screen.
        tick(w);
        QVERIFY(!w->Arrived);
        QVERIFY(!w->IsTopmost());
        QCOMPARE(w->TopTwips(), target + step);
        // QRect::bottom() is the last row on the screen, so one is added to get the edge below it.
        const int screenBottom = PixelsToTwips(QGuiApplication::primaryScreen()->geometry().bottom() + 1);
        const int ticks = tickUntilGone(w);
        QVERIFY(ticks > 0);
        // Together the two checks pin the unload to the first step that passes the screen's bottom
        // edge: the top is beyond it now and was not one step earlier. Reading the window is still
        // possible because flushDeletes comes later.
        QVERIFY(w->TopTwips() > screenBottom);
        QVERIFY(w->TopTwips() - step <= screenBottom);
        QVERIFY(!child<QTimer>(w, "Timer1")->isActive());
        QVERIFY(!w->isVisible());
        // Just the lower notices keep their bits: with two of them, (1 << 2) - 1 = 3.
        QCOMPARE(g.AlertSlotMask, (1u << precedingNotices) - 1);
        flushDeletes();
        QVERIFY(w.isNull());
    }

    // For a fading notice Step is a level of transparency, from 100 (invisible) to 0 (opaque), and
    // no longer a distance in twips. The position must stay the same from start to end, and the
    // notice is topmost from the first moment.
    void fadeSteps()
    {
        QPointer<frmAlertWindow> w = openAlert(QStringLiteral("Fading"), 1, true);
        const int rest = workBottomTwips() - 2000;
        QCOMPARE(w->TopTwips(), rest);
        QCOMPARE(w->Step, 100);
        QCOMPARE(w->Alpha(), 0);
        QVERIFY(w->IsTopmost());
        // Two levels a tick; alpha rounded half to even (level 50 -> 127.5 -> 128, 30 -> 178.5 -> 178).
        tick(w);
        QCOMPARE(w->Step, 98);
        QCOMPARE(w->Alpha(), 5);
        // 24 more ticks of 2 levels take 98 down to 50; the next 10 reach 30 and the last 15 reach
        // 0, which makes 50 ticks for the whole fade in.
        tick(w, 24);
        QCOMPARE(w->Step, 50);
        QCOMPARE(w->Alpha(), 128);
        tick(w, 10);
        QCOMPARE(w->Step, 30);
        QCOMPARE(w->Alpha(), 178);
        tick(w, 15);
        QCOMPARE(w->Step, 0);
        QCOMPARE(w->Alpha(), 255);
        QVERIFY(qFuzzyCompare(w->windowOpacity(), 1.0));
        // The fade in has used up none of the display time; the countdown starts with the
        // following tick.
        QCOMPARE(w->TicksLeft, 100);
        tick(w, 100);
        QCOMPARE(w->TicksLeft, 0);
        QCOMPARE(w->TopTwips(), rest);
        // Fifty ticks bring the level back to 100, where the notice is invisible but still open
        // and still holding its place.
        tick(w, 50);
        QCOMPARE(w->Step, 100);
        QCOMPARE(w->Alpha(), 0);
        QVERIFY(frmAlertWindow::OpenAlerts().contains(w.data()));
        // The 51st tick of the fade out goes past level 100 and unloads.
        tick(w);
        QVERIFY(!frmAlertWindow::OpenAlerts().contains(w.data()));
        QCOMPARE(w->Alpha(), 0);
        QVERIFY(!child<QTimer>(w, "Timer1")->isActive());
        flushDeletes();
        QVERIFY(w.isNull());
        QCOMPARE(g.AlertSlotMask, 0u);
    }

    void fadeWithoutTransparency_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("gradient only") << 1;
        QTest::newRow("nothing") << 0;
    }
    // Asks for a fade on a system level that has no transparency. The notice must be fully visible
    // at once, with Alpha at -1 to show that none is applied.
    void fadeWithoutTransparency()
    {
        QFETCH(int, level);
        frmAlertWindow::SetSystemLevelOverride(level);
        frmAlertWindow *w = openAlert(QStringLiteral("Plain"), 1, true);
        QCOMPARE(int(w->OsLevel), level);
        QVERIFY(w->isVisible());
        QCOMPARE(w->Alpha(), -1);
        QVERIFY(qFuzzyCompare(w->windowOpacity(), 1.0));
        // The 50 ticks a fade would take still pass before the countdown starts, so the count is
        // 100 after them and 99 one tick later.
        tick(w, 50);
        QCOMPARE(w->TicksLeft, 100);
        tick(w);
        QCOMPARE(w->TicksLeft, 99);
        // Sampled four pixels in from the corner to stay clear of the border lines. The gradient
        // has not quite reached the accent there, hence the tolerance of 8. Level 0 has no
        // gradient and shows one flat colour.
        const QColor inner = w->Canvas().pixelColor(w->Canvas().width() - 4, w->Canvas().height() - 4);
        if (level == 0)
            QCOMPARE(w->Canvas().pixelColor(w->Canvas().width() / 2, 20), QColor(255, 255, 192));
        else
            QVERIFY(qAbs(inner.red() - 200) <= 8 && inner.green() == 255 && qAbs(inner.blue() - 200) <= 8);
    }

    // A positive duration is multiplied by 100 to get ticks, so 5 gives 500. Zero makes the notice
    // sticky and puts the hint line above the text; -1 makes it sticky and deaf to clicks, without
    // the hint. 2000000000 times 100 would not fit in an int, so the count stops at INT_MAX. CR LF
    // pairs are shown as a single line break.
    void texts_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("deaf");
        QTest::addColumn<int>("ticksLeft");
        QTest::addColumn<int>("labelTop");
        QTest::newRow("five") << 5 << "New version 2.1.0 & notes\r\nsecond line"
                              << "New version 2.1.0 & notes\nsecond line" << false << false << 500 << 10;
        QTest::newRow("sticky, click to close") << 0 << "Hello"
                                                << "(click here to close)\nHello" << true << false << 1 << 5;
        QTest::newRow("sticky, deaf") << -1 << "Stays"
                                      << "Stays" << true << true << 1 << 5;
        QTest::newRow("huge duration") << 2000000000 << "Long"
                                       << "Long" << false << false << INT_MAX << 10;
    }
    void texts()
    {
        QFETCH(int, duration);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(bool, sticky);
        QFETCH(bool, deaf);
        QFETCH(int, ticksLeft);
        QFETCH(int, labelTop);
        frmAlertWindow *w = openAlert(message, duration);
        QCOMPARE(child<QLabel>(w, "lblMessage")->text(), shown);
        // Plain text keeps the label from reading markup in a message, and the "&" of the first
        // row must appear as typed.
        QCOMPARE(child<QLabel>(w, "lblMessage")->textFormat(), Qt::PlainText);
        QCOMPARE(w->Sticky, sticky);
        QCOMPARE(w->NoClickClose, deaf);
        QCOMPARE(w->TicksLeft, ticksLeft);
        QCOMPARE(child<QLabel>(w, "lblMessage")->geometry().topLeft(), QPoint(5, labelTop));
        QCOMPARE(child<QLabel>(w, "lblMessage")->width(), 150);
        // Width is fixed at 150 pixels, so the label has to grow downwards; less than
        // heightForWidth would cut off wrapped lines.
        QVERIFY(child<QLabel>(w, "lblMessage")->height() >= child<QLabel>(w, "lblMessage")->heightForWidth(150));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w->windowFlags() & Qt::Tool);
        // A sticky notice never counts down.
        tickUntilArrived(w);
        tick(w, 300);
        // The arrival tick counts as one and 300 follow, so 500 ends at 199. A sticky notice keeps
        // its 1 and so never reaches the 0 that starts the leaving.
        QCOMPARE(w->TicksLeft, sticky ? 1 : ticksLeft - 301);
    }

    void click_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("onLabel");
        QTest::addColumn<bool>("beforeArrival");
        QTest::addColumn<bool>("closes");
        QTest::newRow("timed, window") << 5 << false << false << true;
        QTest::newRow("timed, label") << 5 << true << false << true;
        QTest::newRow("timed, while rising") << 5 << false << true << true;
        QTest::newRow("sticky, label") << 0 << true << false << true;
        QTest::newRow("sticky, window") << 0 << false << false << true;
        QTest::newRow("deaf, window") << -1 << false << false << false;
        QTest::newRow("deaf, label") << -1 << true << false << false;
    }
    // A click doesn't close the window by itself: it sets TicksLeft to 0, and the ticks that
    // follow take the notice away. A deaf notice must ignore the click and stay.
    void click()
    {
        QFETCH(int, duration);
        QFETCH(bool, onLabel);
        QFETCH(bool, beforeArrival);
        QFETCH(bool, closes);
        QPointer<frmAlertWindow> w = openAlert(QStringLiteral("Click me"), duration);
        // Five ticks of 50 twips lift the notice 250 of its 2000, so the click lands while it is
        // still rising.
        if (beforeArrival)
            tick(w, 5);
        else
            tickUntilArrived(w);
        const int topBefore = w->TopTwips();
        // The label covers x from 5 to 154 of the 160 pixels, so a click at width - 4 = 156 hits
        // the window itself.
        if (onLabel)
            QTest::mouseClick(child<QLabel>(w, "lblMessage"), Qt::LeftButton, {}, QPoint(10, 5));
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 4, w->height() - 4));
        // Stopped once more, so that the steps stay in the test's hands even if the click has set
        // the timer going.
        child<QTimer>(w, "Timer1")->stop();
        if (!closes) {
            QVERIFY(w->TicksLeft > 0);
            // Far more ticks than any timed row has, to show that the notice stays for good.
            tick(w, 1000);
            QVERIFY(frmAlertWindow::OpenAlerts().contains(w.data()));
            return;
        }
        QCOMPARE(w->TicksLeft, 0);
        // The next tick starts sinking, also from below the resting place.
        tick(w);
        QCOMPARE(w->TopTwips(), topBefore + w->Step);
        QVERIFY(!w->IsTopmost());
        QVERIFY(tickUntilGone(w) > 0);
        flushDeletes();
        QVERIFY(w.isNull());
        QCOMPARE(g.AlertSlotMask, 0u);
    }

    // Checks that a place freed in the middle leaves the neighbours where they are and goes to the
    // next notice opened. Duration 0 keeps all three open until they are clicked.
    void closingTheMiddleOfThree()
    {
        QList<QPointer<frmAlertWindow>> a;
        for (int i = 0; i < 3; ++i)
            a << openAlert(QStringLiteral("Notice %1").arg(i + 1), 0);
        for (auto &w : a)
            tickUntilArrived(w);
        const int firstTop = a[0]->TopTwips();
        const int thirdTop = a[2]->TopTwips();
        const int middleTop = a[1]->TopTwips();

        QTest::mouseClick(a[1], Qt::LeftButton, {}, QPoint(20, 20));
        child<QTimer>(a[1], "Timer1")->stop();
        QVERIFY(tickUntilGone(a[1]) > 0);
        QVERIFY(!child<QTimer>(a[1], "Timer1")->isActive());
        flushDeletes();
        QVERIFY(a[1].isNull());
        // Places 1 and 3 keep bits 0 and 2; the closed place 2 has cleared bit 1.
        QCOMPARE(g.AlertSlotMask, 0b101u);
        QCOMPARE(frmAlertWindow::OpenAlerts(), (QList<frmAlertWindow *>{a[0], a[2]}));

        // The others keep their places while they go on ticking.
        tick(a[0], 50);
        tick(a[2], 50);
        QCOMPARE(a[0]->TopTwips(), firstTop);
        QCOMPARE(a[2]->TopTwips(), thirdTop);

        // The freed place is the next notice's, between the two.
        frmAlertWindow *next = openAlert(QStringLiteral("Next"), 0);
        // The lowest free place is handed out, so the newcomer gets 2 and not 4.
        QCOMPARE(next->Slot, 2);
        QCOMPARE(next->Step, 100);
        tickUntilArrived(next);
        QCOMPARE(next->TopTwips(), middleTop);
        QVERIFY(!overlap(next, a[0]));
        QVERIFY(!overlap(next, a[2]));
        QCOMPARE(g.AlertSlotMask, 0b111u);
    }

    // The numbers are indexes into the list, counted from 0, while the row names count places from
    // 1.
    void closeInAnyOrder_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("1 2 3") << QList<int>{0, 1, 2};
        QTest::newRow("3 2 1") << QList<int>{2, 1, 0};
        QTest::newRow("2 1 3") << QList<int>{1, 0, 2};
        QTest::newRow("2 3 1") << QList<int>{1, 2, 0};
    }
    // The middle notice fades and the other two slide, so both ways of leaving are mixed in each
    // order.
    void closeInAnyOrder()
    {
        QFETCH(QList<int>, order);
        QList<QPointer<frmAlertWindow>> a;
        for (int i = 0; i < 3; ++i)
            a << openAlert(QStringLiteral("Notice"), 0, i == 1);
        quint32 expected = 0b111;
        for (int i : order) {
            // Setting the count to 0 starts the leaving without a click. The notices have not been
            // ticked to their places first, so this also covers leaving before arrival.
            a[i]->TicksLeft = 0;
            QVERIFY(tickUntilGone(a[i]) > 0);
            flushDeletes();
            QVERIFY(a[i].isNull());
            // Bit i belongs to the notice at index i: closing index 1 first turns 0b111 into
            // 0b101.
            expected &= ~(1u << i);
            QCOMPARE(g.AlertSlotMask, expected);
            for (frmAlertWindow *w : frmAlertWindow::OpenAlerts())
                QVERIFY(a.contains(w));
            // The ones still open keep ticking without harm.
            for (auto &w : a)
                if (w)
                    tick(w, 3);
        }
        QVERIFY(frmAlertWindow::OpenAlerts().isEmpty());
    }

    // A plain delete skips close(), so the destructor has to give the place back and take the
    // window off the list; otherwise the place would stay taken and the list would hold a dangling
    // pointer.
    void destroyedWithoutUnloadGivesItsPlaceBack()
    {
        frmAlertWindow *first = openAlert(QStringLiteral("one"), 5);
        frmAlertWindow *second = openAlert(QStringLiteral("two"), 5);
        delete first;
        QCOMPARE(g.AlertSlotMask, 0b10u);
        QCOMPARE(frmAlertWindow::OpenAlerts(), QList<frmAlertWindow *>{second});
        // A second close after the unload does not free a place another notice holds by then.
        second->close();
        frmAlertWindow *third = openAlert(QStringLiteral("three"), 5);
        QCOMPARE(third->Slot, 1);
        // The second window was closed above but exists until flushDeletes, so this call still
        // reaches a live object.
        second->close();
        flushDeletes();
        QCOMPARE(g.AlertSlotMask, 0b1u);
        // A notice that was never shown holds nothing.
        delete new frmAlertWindow;
        QCOMPARE(g.AlertSlotMask, 0b1u);
    }

    void timerRunsUntilUnload()
    {
        // Built by hand and not through openAlert, which would stop the very timer this test is
        // about.
        auto *w = new frmAlertWindow;
        w->DisplayMessage(QStringLiteral("tick"), 1, false, false, true, kAccent);
        QVERIFY(child<QTimer>(w, "Timer1")->isActive());
        QVERIFY(child<QTimer>(w, "Timer1")->interval() <= 16);
        QPointer<frmAlertWindow> p(w);
        w->TicksLeft = 0;
        QVERIFY(tickUntilGone(w) > 0);
        // The raw pointer is still usable here, since the deferred deletion has not been delivered
        // yet.
        QVERIFY(!child<QTimer>(w, "Timer1")->isActive());
        // A stray tick after the unload does nothing.
        const int top = w->TopTwips();
        fireTimer(child<QTimer>(w, "Timer1"));
        QCOMPARE(w->TopTwips(), top);
        QCOMPARE(g.AlertSlotMask, 0u);
        flushDeletes();
        QVERIFY(p.isNull());
    }

    void autoHeight_data()
    {
        QTest::addColumn<int>("precedingNotices");
        QTest::addColumn<bool>("longText");
        QTest::newRow("place 1, long text") << 0 << true;
        QTest::newRow("place 1, short text") << 0 << false;
        QTest::newRow("place 2, long text") << 1 << true;
    }
    // Only the notice in place 1 fits its height to the text; in a higher place the request is
    // ignored and the height stays at 2000.
    void autoHeight()
    {
        QFETCH(int, precedingNotices);
        QFETCH(bool, longText);
        for (int i = 0; i < precedingNotices; ++i)
            openAlert(QStringLiteral("below"), 0);
        const QString text = longText ? QStringLiteral("A newer version of the program is available. ").repeated(12)
                                      : QStringLiteral("Short");
        frmAlertWindow *w = openAlert(text, 5, false, true);
        if (precedingNotices > 0) {
            QCOMPARE(w->HeightTwips(), 2000);
            return;
        }
        // Ten pixels above the label and fifteen below it: a label 200 pixels high gives 225
        // pixels, or 3375 twips. The height goes both ways, so 2000 is neither a minimum nor a
        // maximum.
        const int expected = PixelsToTwips(10 + child<QLabel>(w, "lblMessage")->height() + 15);
        QCOMPARE(w->HeightTwips(), expected);
        QVERIFY(longText ? expected > 2000 : expected < 2000);
        QCOMPARE(w->Canvas().height(), TwipsToPixels(double(expected)));
        tickUntilArrived(w);
        QCOMPARE(w->TopTwips(), workBottomTwips() - expected);
        // The next notice rests right above it, neither overlapping nor leaving a gap.
        frmAlertWindow *above = openAlert(QStringLiteral("above"), 5);
        tickUntilArrived(above);
        QCOMPARE(above->TopTwips() + above->HeightTwips(), w->TopTwips());
        // Once the tall one has gone, the one above settles to its usual place.
        w->TicksLeft = 0;
        QVERIFY(tickUntilGone(w) > 0);
        // With the tall notice gone, 100 ticks are enough to settle and well short of the 500
        // after which this one would leave by itself.
        tick(above, 100);
        QCOMPARE(above->TopTwips(), workBottomTwips() - 4000);
    }

    void drawing_data()
    {
        QTest::addColumn<bool>("square");
        QTest::newRow("square") << true;
        QTest::newRow("rounded") << false;
    }
    // Samples single pixels of the canvas, a few away from the edges for the gradient and right on
    // them for the border.
    void drawing()
    {
        QFETCH(bool, square);
        frmAlertWindow *w = openAlert(QStringLiteral("x"), 5, false, false, square);
        const QImage &c = w->Canvas();
        const int W = c.width();
        const int H = c.height();
        // 2400 twips are 160 pixels; 2000 are 133.3, which comes out as 133.
        QCOMPARE(QSize(W, H), QSize(160, 133));
        const QColor accent(200, 255, 200);
        // Gradient: white at the top-left, nearly the accent at the bottom-right.
        QVERIFY(c.pixelColor(3, 3).red() >= 253 && c.pixelColor(3, 3).green() == 255);
        const QColor nearCorner = c.pixelColor(W - 4, H - 4);
        QVERIFY(nearCorner.red() < 210 && nearCorner.green() == 255);
        QVERIFY(c.pixelColor(W - 4, 3).red() > 240);
        // A square notice has the button colour on its outermost line and the accent on the next,
        // with no mask. A rounded one is cut to shape by its mask, which must leave out the
        // corners yet keep the middle and the top edge.
        if (square) {
            const QColor face = w->palette().color(QPalette::Button);
            QCOMPARE(c.pixelColor(0, 0), face);
            QCOMPARE(c.pixelColor(W - 1, H / 2), face);
            QCOMPARE(c.pixelColor(W / 2, H - 1), face);
            QCOMPARE(c.pixelColor(1, 1), accent);
            QCOMPARE(c.pixelColor(W - 2, H / 2), accent);
            QVERIFY(w->mask().isEmpty());
        } else {
            QVERIFY(!w->mask().contains(QPoint(0, 0)));
            QVERIFY(!w->mask().contains(QPoint(W - 1, H - 1)));
            QVERIFY(w->mask().contains(QPoint(W / 2, H / 2)));
            QVERIFY(w->mask().contains(QPoint(W / 2, 1)));
        }
    }
};

KALVET_TEST_MAIN(TestAlertWindow)
#include "tst_alertwindow.moc"
