// The splitter bars: the class's properties and errors, its layout and limits, dragging with
// and without the ghost bar, proportions kept on resize, and the main window's two bars.
#include "core/Globals.h"
#include "mainwindow/clsSplitter.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/MainSplitters.h"
#include "support/faketrayarea.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/listview.h"
#include "platform/tray.h"
#include "platform/vbconv.h"
#include "support/testmain.h"

#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

namespace {

// A borderless container with two controls, as the main window's picture boxes hold them.
struct Rig {
    // Declared before split, so split is destroyed first, while the container it was given still
    // exists.
    QFrame container;
    QWidget *first;
    QWidget *second;
    clsSplitter split;
    // The container owns both controls through Qt's parent link, so the raw pointers need no
    // delete. The bar is 3 pixels thick here, not the class's default of 4; the expected numbers
    // in the tests build on that.
    explicit Rig(int orientation, QSize size = QSize(400, 300), bool fullDrag = true)
    {
        container.setFrameShape(QFrame::NoFrame);
        container.resize(size);
        first = new QWidget(&container);
        second = new QWidget(&container);
        split.setOrientation(orientation);
        split.setSplitterSize(3);
        split.setFullDrag(fullDrag);
        split.setContainer(&container);
        split.Bind(first, second);
    }
    // A mouse event at a point of the container, in its units (twips).
    void down(QPoint px, short button = 1) { split.MouseDown(button, 0, float(px.x() * 15), float(px.y() * 15)); }
    // Reports the left button as held whatever was pressed before, so a test can show that a move
    // alone does not start a drag.
    void move(QPoint px) { split.MouseMove(1, 0, float(px.x() * 15), float(px.y() * 15)); }
    void up(QPoint px) { split.MouseUp(1, 0, float(px.x() * 15), float(px.y() * 15)); }
};

// Returns 0 when nothing is thrown, so an error that fails to appear shows up as a mismatch with
// the expected number. Exceptions of other types pass through.
long errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const VbError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// The tests down to resizeKeepsProportion drive a clsSplitter through Rig in pixels; the later
// ones build the real main window with newMainWindow() and read its bars through splitters(). The
// main window reads global state, so cleanup() undoes part of what newMainWindow() sets after each
// test or data row.
class TestSplitters : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // A member, so it outlives the window in a test; cleanup() takes its pointer out of the tray
    // code before the object goes.
    FakeTrayArea m_tray;

private slots:
    void init() { TestAnswerer::reset(); }

    void defaults()
    {
        clsSplitter s;
        QVERIFY(s.FullDrag());
        QVERIFY(!s.HasGhostBrush());
        QCOMPARE(s.Orientation(), 1);
        QCOMPARE(s.Proportion(), 50.0f);
        // The defaults are read with no container set, so this position is a stored start value
        // and not one worked out from a size.
        QCOMPARE(s.Position(), 128);
        QVERIFY(!s.KeepProportion());
        QCOMPARE(s.SplitterSize(), 4);
        QCOMPARE(s.MinimumSize(1), 8);
        QCOMPARE(s.MinimumSize(2), 8);
        QCOMPARE(s.MaximumSize(1), -1);
        QCOMPARE(s.MaximumSize(2), -1);
        QCOMPARE(s.Pointer(), Qt::SizeVerCursor);
        s.setOrientation(2);
        QCOMPARE(s.Pointer(), Qt::SizeHorCursor);
        s.setFullDrag(false);
        // The ghost brush exists just while full drag is off; switching the property creates and
        // drops it at once.
        QVERIFY(s.HasGhostBrush());
        s.setFullDrag(true);
        QVERIFY(!s.HasGhostBrush());
    }

    void badValuesRaise_data()
    {
        // The index into the actions array in badValuesRaise(), so rows and actions must stay in
        // the same order. A value out of range raises 380, a pane index other than 1 or 2 raises
        // 9.
        QTest::addColumn<int>("what");
        QTest::addColumn<long>("number");
        QTest::newRow("Proportion 100.5") << 0 << 380L;
        QTest::newRow("Proportion -1") << 1 << 380L;
        QTest::newRow("SplitterSize -1") << 2 << 380L;
        QTest::newRow("MinimumSize(3)") << 3 << 9L;
        QTest::newRow("MaximumSize(0)") << 4 << 9L;
        QTest::newRow("read MinimumSize(3)") << 5 << 9L;
    }
    // Bad values raise to the caller and the stored values stay.
    void badValuesRaise()
    {
        QFETCH(int, what);
        QFETCH(long, number);
        Rig rig(1);
        // Gives the splitter a state that differs from its defaults, so a setter that stored its
        // value or moved the panes before raising would be noticed.
        rig.split.setPosition(100);
        const QRect before = rig.first->geometry();
        const std::function<void()> actions[] = {
            [&] { rig.split.setProportion(100.5f); }, [&] { rig.split.setProportion(-1.0f); },
            [&] { rig.split.setSplitterSize(-1); },   [&] { rig.split.setMinimumSize(3, 10); },
            [&] { rig.split.setMaximumSize(0, 10); }, [&] { (void)rig.split.MinimumSize(3); },
        };
        QCOMPARE(errorOf(actions[what]), number);
        // The action is run a second time to catch the error as SplitterError, which carries a
        // source besides the number. The comparison above has already shown that it throws.
        if (number == 380) {
            try {
                actions[what]();
            } catch (const SplitterError &e) {
                QVERIFY(e.source().endsWith(QStringLiteral(".clsSplitter")));
            }
        }
        QCOMPARE(rig.split.SplitterSize(), 3);
        // Position 100 in a container 300 high is 33.3 percent; the rejected 100.5 and -1 leave it
        // alone.
        QCOMPARE(rig.split.Proportion(), 100.0f / 3.0f);
        QCOMPARE(rig.first->geometry(), before);
        QCOMPARE(rig.split.MinimumSize(1), 8);
        QCOMPARE(rig.split.MaximumSize(2), -1);
    }

    // Each control keeps 10 twips to the edges and to the bar (one pixel at 15 twips per pixel).
    void layout_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        // The first pane is 100 - 1 = 99 high. The second starts at 100 + 3 + 1 = 104, after the
        // bar and its gap, and has 300 - 104 = 196 left. Across the bar the gap is kept at the
        // near edge alone: 400 - 1 = 399.
        QTest::newRow("horizontal") << 1 << QRect(1, 1, 399, 99) << QRect(1, 104, 399, 196);
        QTest::newRow("vertical") << 2 << QRect(1, 1, 99, 299) << QRect(104, 1, 296, 299);
    }
    void layout()
    {
        QFETCH(int, orientation);
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        Rig rig(orientation);
        rig.split.setPosition(100);
        QCOMPARE(rig.first->geometry(), first);
        QCOMPARE(rig.second->geometry(), second);
        QCOMPARE(rig.first->parentWidget(), &rig.container);
    }

    void clamp_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("min1");
        QTest::addColumn<int>("min2");
        QTest::addColumn<int>("max1");
        QTest::addColumn<int>("max2");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("position");
        // S = height, bar 3: the second pane is S - position - 3.
        QTest::newRow("free") << 300 << 8 << 8 << -1 << -1 << 150 << 150;
        QTest::newRow("first pane minimum") << 300 << 8 << 8 << -1 << -1 << 2 << 8;
        // The furthest position that leaves the second pane 67 is 300 - 67 - 3 = 230.
        QTest::newRow("second pane minimum") << 300 << 8 << 67 << -1 << -1 << 280 << 230;
        // A maximum for the second pane works as a lower bound for the bar: 600 - 167 - 3 = 430,
        // so the asked 100 is pushed up.
        QTest::newRow("second pane maximum") << 600 << 8 << 67 << -1 << 167 << 100 << 430;
        QTest::newRow("first pane maximum") << 300 << 8 << 8 << 120 << -1 << 200 << 120;
        // The second pane's maximum asks for at least 300 - 50 - 3 = 247, its minimum for at most
        // 300 - 100 - 3 = 197. Both cannot hold, and the minimum decides.
        QTest::newRow("minimum beats maximum") << 300 << 8 << 100 << 250 << 50 << 150 << 197;
        // The container is too small for both panes: the second pane's minimum would put the bar
        // at 60 - 67 - 3 = -10, and the first pane's minimum brings it back to 8.
        QTest::newRow("first minimum beats everything") << 60 << 8 << 67 << -1 << 167 << 30 << 8;
        // A minimum of 0 switches the limit off instead of stopping the bar at 0, so even a
        // negative position stands. For a maximum, -1 means no limit.
        QTest::newRow("no minimum") << 300 << 0 << 0 << -1 << -1 << -5 << -5;
    }
    void clamp()
    {
        QFETCH(int, height);
        QFETCH(int, min1);
        QFETCH(int, min2);
        QFETCH(int, max1);
        QFETCH(int, max2);
        QFETCH(int, asked);
        QFETCH(int, position);
        Rig rig(1, QSize(400, height));
        rig.split.setMinimumSize(1, min1);
        rig.split.setMinimumSize(2, min2);
        rig.split.setMaximumSize(1, max1);
        rig.split.setMaximumSize(2, max2);
        // The limits are set first, so this one call has to apply all four of them to the asked
        // value.
        rig.split.setPosition(asked);
        QCOMPARE(rig.split.Position(), position);
    }

    void drag_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("fullDrag");
        QTest::newRow("horizontal, full drag") << 1 << true;
        QTest::newRow("horizontal, ghost bar") << 1 << false;
        QTest::newRow("vertical, full drag") << 2 << true;
        QTest::newRow("vertical, ghost bar") << 2 << false;
    }
    // A drag moves the bar by the pointer's travel: live with full drag, with a ghost bar and a
    // move on release otherwise.
    void drag()
    {
        QFETCH(int, orientation);
        QFETCH(bool, fullDrag);
        // Declared before rig, whose container becomes its child below. Rig is then destroyed
        // first; in the other order the window would delete a member of rig.
        QWidget window;
        window.resize(400, 300);
        Rig rig(orientation, QSize(400, 300), fullDrag);
        rig.container.setParent(&window);
        window.show();
        rig.split.setPosition(100);
        // Taken with the bar at rest, as the reference for finding the pixels the ghost bar
        // changes.
        const QImage screenBefore = window.grab().toImage();
        const bool horizontal = orientation == 1;
        const auto along = [horizontal](int d) { return horizontal ? QPoint(50, d) : QPoint(d, 50); };
        const auto firstSize = [&] { return horizontal ? rig.first->height() : rig.first->width(); };
        QCOMPARE(firstSize(), 99);

        // The press lands one pixel inside the bar, which covers 100 to 102. That offset is kept
        // during the drag, so a pointer at 141 means position 140.
        rig.down(along(101));
        QVERIFY(rig.split.IsDragging());
        QCOMPARE(rig.split.GhostBarShown(), !fullDrag);
        rig.move(along(141));
        QCOMPARE(rig.split.Position(), 140);
        // Position() follows the pointer in both modes, but with the ghost bar the panes keep
        // their old size until the release.
        QCOMPARE(firstSize(), fullDrag ? 139 : 99);
        if (!fullDrag) {
            QVERIFY(rig.split.GhostBarShown());
            const QRect ghost = rig.split.GhostBarRect();
            const QPoint origin = rig.container.mapToGlobal(QPoint(0, 0));
            // The ghost rectangle is in screen coordinates, so the container's origin is taken off
            // before comparing.
            QCOMPARE(horizontal ? ghost.top() - origin.y() : ghost.left() - origin.x(), 140);
            QCOMPARE(horizontal ? ghost.height() : ghost.width(), 3);
            // The checkerboard inverts every second pixel under the bar and nothing else.
            const QImage screen = window.grab().toImage();
            const QRect local(window.mapFromGlobal(ghost.topLeft()), ghost.size());
            int inverted = 0, changed = 0;
            for (int y = 0; y < screen.height(); ++y)
                for (int x = 0; x < screen.width(); ++x) {
                    const QRgb a = screenBefore.pixel(x, y), b = screen.pixel(x, y);
                    if (a == b)
                        continue;
                    ++changed;
                    // A pixel counts as inverted when it lies under the bar and its old and new
                    // values add up to 255, for example 240 and 15. Red and green are compared.
                    inverted += local.contains(x, y) && qRed(a) + qRed(b) == 255 && qGreen(a) + qGreen(b) == 255;
                }
            // Changes are counted over the whole window, but inverted pixels just inside the bar,
            // so equal counts rule out drawing elsewhere. A bar of 3 by 400 pixels would have 600
            // changed ones.
            QCOMPARE(changed, local.width() * local.height() / 2);
            QCOMPARE(inverted, changed);
        }
        rig.move(along(161));
        // The release point counts as a last move: the bar ends at 170, not at the 160 of the move
        // before it.
        rig.up(along(171));
        QVERIFY(!rig.split.IsDragging());
        QVERIFY(!rig.split.GhostBarShown());
        QCOMPARE(rig.split.Position(), 170);
        QCOMPARE(firstSize(), 169);
        // The proportion is taken from the whole container, bar included: 170 of 300 is about 56.7
        // percent, 170 of 400 is 42.5.
        QCOMPARE(rig.split.Proportion(), 170.0f / (horizontal ? 300.0f : 400.0f) * 100.0f);
        QCOMPARE(rig.container.cursor().shape(), horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    }

    // The pointer cannot leave the container during a drag, and the limits hold.
    void dragStopsAtTheLimits()
    {
        Rig rig(1, QSize(400, 300));
        rig.split.setMinimumSize(1, 50);
        rig.split.setMinimumSize(2, 100);
        rig.split.setPosition(150);
        rig.down(QPoint(10, 151));
        rig.move(QPoint(10, -500));
        QCOMPARE(rig.split.Position(), 50);
        // The release goes straight from far above to far below the container, so the upper limit
        // is applied on release too, without a move in between.
        rig.up(QPoint(10, 5000));
        QCOMPARE(rig.split.Position(), 300 - 100 - 3);
        // The bar stops at 197; the second pane keeps 100 pixels less the one pixel gap beside the
        // bar.
        QCOMPARE(rig.second->height(), 99);
    }

    void noDragWithoutLeftPress()
    {
        Rig rig(1);
        rig.split.setPosition(100);
        rig.up(QPoint(10, 150)); // a release without a press
        QCOMPARE(rig.split.Position(), 100);
        rig.down(QPoint(10, 101), 2); // the right button
        QVERIFY(!rig.split.IsDragging());
        rig.move(QPoint(10, 150));
        rig.up(QPoint(10, 150));
        QCOMPARE(rig.split.Position(), 100);
        // A handler of Split may refuse the drag.
        int splits = 0;
        // Cancel is passed by reference, and the connection within one thread is direct, so the
        // handler's answer is already there when MouseDown decides about the drag.
        connect(&rig.split, &clsSplitter::Split, this, [&splits](float, float Y, bool &Cancel) {
            ++splits;
            // The signal reports the point in twips, as MouseDown received it: 101 pixels are
            // 1515.
            QCOMPARE(Y, 101.0f * 15);
            Cancel = true;
        });
        rig.down(QPoint(10, 101));
        QCOMPARE(splits, 1);
        QVERIFY(!rig.split.IsDragging());
    }

    // After a drag the bar keeps its fraction of the container when it is resized.
    void resizeKeepsProportion()
    {
        Rig rig(2, QSize(400, 300));
        rig.split.setKeepProportion(true);
        // The rig calls Resize() itself after a change of size. Here the default 50 percent of 400
        // gives 200.
        rig.split.Resize();
        QCOMPARE(rig.split.Position(), 200);
        rig.down(QPoint(201, 10));
        // The bar lands at 100 of 400, so the kept fraction becomes 25 percent, which gives 200
        // once the container is 800 wide.
        rig.up(QPoint(101, 10));
        QCOMPARE(rig.split.Position(), 100);
        rig.container.resize(800, 300);
        rig.split.Resize();
        QCOMPARE(rig.split.Position(), 200);
        QCOMPARE(rig.first->width(), 199);
        // Without KeepProportion the bar stays where it is.
        rig.split.setKeepProportion(false);
        rig.container.resize(600, 300);
        rig.split.Resize();
        // A kept fraction of 25 percent would have moved the bar to 150 in the 600 pixel
        // container.
        QCOMPARE(rig.split.Position(), 200);
    }

    // ---- The main window's bars ----

    void mainWindow_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("tall") << 900;
        QTest::newRow("short") << 300;
    }
    // Both bars start at one half, clamped: the tree at least 1500 twips wide, the details panel
    // between 1000 and 2500 twips high; dragging the tree's bar far left stops at 100 pixels.
    void mainWindow()
    {
        QFETCH(int, height);
        std::unique_ptr<frmMain> w = newMainWindow();
        w->resize(1000, height);
        QCoreApplication::processEvents();
        QCOMPARE(part<QFrame>(w, "picSplitVertical")->parentWidget(), part<QFrame>(w, "picSplitMain"));
        QCOMPARE(part<QFrame>(w, "fraFooter")->parentWidget(), part<QFrame>(w, "picSplitMain"));
        const int S = part<QFrame>(w, "picSplitMain")->height();
        // The panel's share of the height with the bar taken off; the one pixel gap is still
        // included, as in the splitter's own limits.
        const int footer = S - w->splitters().oHorizontalSplit()->Position() - 3;
        QVERIFY2(footer <= 167 && footer >= 67, qPrintable(QString::number(footer)));
        // In pixels the limits are 1000 / 15 and 2500 / 15, rounded to 67 and 167. With S at 800,
        // half is 400, which would leave 397 for the panel, so it is cut to 167.
        QCOMPARE(footer, qBound(67, S - int(RoundHalfEven(S * 0.5)) - 3, 167));
        QCOMPARE(w->splitters().oVerticalSplit()->Position(),
                 qMax(100, int(RoundHalfEven(part<QFrame>(w, "picSplitVertical")->width() * 0.5))));
        QCOMPARE(tvwMain(w)->width(), w->splitters().oVerticalSplit()->Position() - 1);

        // A real drag on the bar's gap, through the container's own mouse events.
        const int bar = w->splitters().oVerticalSplit()->Position() + 1;
        // The press goes to the container, since the bar is the strip that its two panes leave
        // uncovered.
        QTest::mousePress(part<QFrame>(w, "picSplitVertical"), Qt::LeftButton, {}, QPoint(bar, 40));
        QVERIFY(w->splitters().oVerticalSplit()->IsDragging());
        QVERIFY(w->splitters().oVerticalSplit()->GhostBarShown());
        QTest::mouseMove(part<QFrame>(w, "picSplitVertical"), QPoint(bar - 30, 40));
        // The value of bar is the old position plus 1 and the tree is one pixel narrower than the
        // position, so bar - 2 is the tree's width before the drag.
        QCOMPARE(tvwMain(w)->width(), bar - 2); // the ghost bar moves, the panes wait
        QTest::mouseRelease(part<QFrame>(w, "picSplitVertical"), Qt::LeftButton, {}, QPoint(-400, 40));
        QVERIFY(!w->splitters().oVerticalSplit()->GhostBarShown());
        // The release lies 400 pixels left of the container, and the tree's minimum of 1500 twips,
        // 100 pixels, stops the bar.
        QCOMPARE(w->splitters().oVerticalSplit()->Position(), 100);
        QCOMPARE(tvwMain(w)->width(), 99);
        // The list starts after the bar and its gap: 100 + 3 + 1.
        QCOMPARE(lstItemViewer(w)->x(), 104);
    }

    // Dragging the lower bar resizes the details panel within its limits; a press on the panel
    // itself starts nothing; the window's resize keeps the new fraction.
    void mainWindowLowerBar()
    {
        std::unique_ptr<frmMain> w = newMainWindow();
        w->resize(1000, 800);
        QCoreApplication::processEvents();
        const int before = w->splitters().oHorizontalSplit()->Position();
        // Qt hands a press that a child ignores on to its parent, here the container that starts
        // drags, so a press on the panel could reach the splitter.
        QTest::mousePress(part<QFrame>(w, "fraFooter"), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!w->splitters().oHorizontalSplit()->IsDragging());
        QTest::mouseRelease(part<QFrame>(w, "fraFooter"), Qt::LeftButton, {}, QPoint(50, 50));

        // One pixel into the 3 pixel bar, so the release 40 pixels lower moves the bar by exactly
        // 40.
        QTest::mousePress(part<QFrame>(w, "picSplitMain"), Qt::LeftButton, {}, QPoint(300, before + 1));
        QVERIFY(w->splitters().oHorizontalSplit()->IsDragging());
        QTest::mouseRelease(part<QFrame>(w, "picSplitMain"), Qt::LeftButton, {}, QPoint(300, before + 41));
        QCOMPARE(w->splitters().oHorizontalSplit()->Position(), before + 40);
        const int footer = part<QFrame>(w, "picSplitMain")->height() - before - 40 - 3;
        // The drag down makes the panel smaller, and it has to stay above its minimum of 67, or
        // the limit would have stopped the bar short of 40 pixels.
        QVERIFY(footer >= 67);
        QCOMPARE(part<QFrame>(w, "fraFooter")->y(), before + 40 + 4);
        // The header band spans the panel, and the description follows the panel's new size, ending
        // 60 twips inside its right and bottom edges.
        QCOMPARE(detail<QFrame>(w, "shpDescription")->width(), part<QFrame>(w, "fraFooter")->width());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. The 4 pixels are 60
        // twips. When the panel ends above the label's top, the label's height shrinks to zero
        // instead of going negative, which the maximum allows for.
        QCOMPARE(detail<QLabel>(w, "lblDescription")->geometry().bottom() + 1,
                 std::max(detail<QLabel>(w, "lblDescription")->y(), part<QFrame>(w, "fraFooter")->height() - 4));
        QCOMPARE(detail<QLabel>(w, "lblDescription")->geometry().right() + 1,
                 part<QFrame>(w, "fraFooter")->width() - 4);

        // Read after the drag and before the resize, because the new position is worked out from
        // this fraction.
        const float proportion = w->splitters().oHorizontalSplit()->Proportion();
        w->resize(1000, 900);
        QCoreApplication::processEvents();
        const int S = part<QFrame>(w, "picSplitMain")->height();
        // In a taller window the panel's maximum can override the fraction. With S at 800 and 75
        // percent the fraction gives 600, but the panel may have at most 167, so the bar goes to
        // 800 - 167 - 3 = 630.
        QCOMPARE(w->splitters().oHorizontalSplit()->Position(),
                 qMax(int(RoundHalfEven(double(proportion / 100.0f) * S)), S - 167 - 3));
    }

    // The spare width of the list goes to its first column only beyond 1500 twips.
    void firstColumnTakesSpareWidth()
    {
        std::unique_ptr<frmMain> w = newMainWindow();
        w->resize(1000, 700);
        QCoreApplication::processEvents();
        ListView *list = lstItemViewer(w);
        int others = 0;
        for (int i = 1; i < list->model()->columnCount(); ++i)
            others += list->ColumnWidth(i);
        // The frame takes room on both sides of the list, so it is left out of the width the
        // columns can share.
        const int border = 2 * list->reportView()->frameWidth();
        w->picSplitVertical_Resize();
        QCOMPARE(list->ColumnWidth(0), list->width() - border - others);
        // Filling the list exactly must not make the columns wider than the view; one pixel too
        // many would bring up the scroll bar.
        QVERIFY(!list->reportView()->horizontalScrollBar()->isVisible());

        // Too narrow: the column stays as it is.
        list->SetColumnWidth(0, 77);
        // The list gets the container's width less the position, the bar and the gap, which is
        // others + 60 - 4. That leaves 56 pixels spare, below the 100 pixels that 1500 twips make.
        w->splitters().oVerticalSplit()->setPosition(part<QFrame>(w, "picSplitVertical")->width() - others - 60);
        w->picSplitVertical_Resize();
        // Confirms that the bar really went that far and was not held back by a limit, since the
        // next check would otherwise prove nothing.
        QVERIFY(list->width() - others <= 100);
        QCOMPARE(list->ColumnWidth(0), 77);

        // Moving the bar widens the list: the first column takes the new room at once.
        w->splitters().oVerticalSplit()->setPosition(120);
        // No call of picSplitVertical_Resize() comes before this, so the bar's own move has to
        // lead to the new column width.
        QCOMPARE(list->ColumnWidth(0), list->width() - border - others);
        QVERIFY(list->ColumnWidth(0) > 100);
    }

    // QTest calls this after every test function and data row, also for those that made no window;
    // deleting a null m_dir does nothing. The test's local window is already destroyed by then, so
    // its folder is removed after it.
    void cleanup()
    {
        g.oConnection.reset();
        tray::setArea(nullptr);
        delete m_dir;
        m_dir = nullptr;
    }

private:
    // Call it once per test: m_dir is overwritten here, and cleanup() deletes just the last
    // folder. The caller owns the window.
    std::unique_ptr<frmMain> newMainWindow()
    {
        m_dir = new QTemporaryDir;
        // The path, settings, config file and tray area are all put in place before frmMain is
        // constructed, so the window starts from default settings and a new, empty folder.
        SetAppPath(m_dir->path());
        g.settings = Settings();
        g.sConfigFile = m_dir->filePath(QStringLiteral("config.ini"));
        g.bFirstRun = false;
        g.oConnection.reset();
        tray::setArea(&m_tray);
        auto w = std::make_unique<frmMain>();
        w->show();
        QCoreApplication::processEvents();
        // Clears whatever the window's start left in the answerer, so the test begins in the same
        // state that init() set up.
        TestAnswerer::reset();
        return w;
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
KALVET_TEST_MAIN(TestSplitters)
#include "tst_splitters.moc"
