// The main window's two splitter bars: the tree/list bar inside picSplitVertical, the bar
// between that area and the details panel inside picSplitMain, their mouse handlers, and the
// re-layout when either container changes size.
#include "mainwindow/frmMain.h"

#include "core/basError.h"
#include "mainwindow/clsSplitter.h"
#include "core/ErrorTrap.h"
#include "platform/mouseargs.h"
#include "platform/listview.h"
#include "platform/units.h"
#include "platform/vberror.h"

#include <QFrame>
#include <algorithm>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>
#include <QTreeWidget>
#include <exception>
#include <functional>

namespace {

// Forwards a container's own mouse events to the window's handlers. Events that a child control
// let through to the container (a click on the details panel's background) are not the bar's.
class SplitterMouse : public QObject {
public:
    using Handler = void (frmMain::*)(short, short, float, float);
    SplitterMouse(frmMain *window, QWidget *container, Handler down, Handler move, Handler up)
        : QObject(container), m_window(window), m_container(container), m_down(down), m_move(move), m_up(up)
    {
        container->setMouseTracking(true);
        container->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_container)
            return false;
        Handler handler = nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress: handler = m_down; break;
        case QEvent::MouseMove: handler = m_move; break;
        case QEvent::MouseButtonRelease: handler = m_up; break;
        default: return false;
        }
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const bool own = !m_container->childAt(at);
        if (event->type() == QEvent::MouseButtonPress) {
            if (!own)
                return false;
            m_pressed = true;
        } else if (!own && !m_pressed) {
            return false;
        }
        const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? mouse->buttons() : Qt::MouseButtons(mouse->button());
        const short button = MouseButtonArg(buttons);
        const short shift = ShiftArg(mouse->modifiers());
        if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
            m_pressed = false;
        (m_window->*handler)(button, shift, float(mouse->position().x() * TwipsPerPixelX()),
                             float(mouse->position().y() * TwipsPerPixelY()));
        return true;
    }

private:
    frmMain *m_window;
    QWidget *m_container;
    Handler m_down, m_move, m_up;
    bool m_pressed = false;
};

// One step of a resize handler: a failure is ignored and the next step runs.
template <typename F>
void step(F &&body)
{
    try {
        body();
    } catch (const std::exception &) {
    }
}

// The details panel's header band, description and header label, laid out over the panel's
// current size.
void LayOutDetailsPanel(frmMain *w)
{
    step([&] { w->shpDescription->setGeometry(0, 0, w->fraFooter->width(), w->shpDescription->height()); });
    step([&] {
        // The box ends inside the panel, 60 twips from its right and bottom edges: wrapped lines
        // that ran past the panel's edge would be cut off.
        const int left = w->lblDescriptionLabel->x() + w->lblDescriptionLabel->width() + TwipsToPixels(60.0);
        // On the caption's baseline: each box starts above its text by its own font's room for
        // accented capitals.
        const int top = w->lblDescriptionLabel->y() + w->lblDescriptionLabel->contentsMargins().top()
            - w->lblDescription->contentsMargins().top();
        w->lblDescription->setGeometry(left, top, std::max(0, w->fraFooter->width() - left - TwipsToPixels(60.0)),
                                       std::max(0, w->fraFooter->height() - top - TwipsToPixels(60.0)));
    });
    // The label's box starts above its text by the room for accented capitals (its top margin).
    step([&] {
        w->lblDetailsHeader->move(TwipsToPixels(60.0), TwipsToPixels(35.0) - w->lblDetailsHeader->contentsMargins().top());
    });
}

// The item list's first column takes the spare width, but only when it would be wider than
// 1500 twips.
void FitFirstColumn(frmMain *w)
{
    int others = 0;
    step([&] {
        const int columns = w->lstItemViewer->model()->columnCount();
        for (int i = 1; i < columns; ++i)
            others += w->lstItemViewer->ColumnWidth(i);
    });
    step([&] {
        // The list's width inside its border, so the columns never need a scroll bar of a few pixels.
        const int spare = w->lstItemViewer->width() - 2 * w->lstItemViewer->reportView()->frameWidth() - others;
        if (PixelsToTwips(spare) > 1500)
            w->lstItemViewer->SetColumnWidth(0, spare);
    });
}

// Runs a layout whenever a pane changes size.
class PaneResize : public QObject {
public:
    PaneResize(QWidget *pane, std::function<void()> layout) : QObject(pane), m_layout(std::move(layout))
    {
        pane->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_layout();
        return false;
    }

private:
    std::function<void()> m_layout;
};

} // namespace

void frmMain::SetupSplitterView()
{
    try {
        oVerticalSplit = new clsSplitter(this);
        oVerticalSplit->setKeepProportion(true);
        oVerticalSplit->setSplitterSize(3);
        oVerticalSplit->setOrientation(clsSplitter::Vertical);
        oVerticalSplit->setMinimumSize(1, TwipsToPixels(1500.0));
        oVerticalSplit->setFullDrag(false);
        oVerticalSplit->setContainer(picSplitVertical);
        oVerticalSplit->Bind(tvwMain, lstItemViewer);

        oHorizontalSplit = new clsSplitter(this);
        oHorizontalSplit->setKeepProportion(true);
        oHorizontalSplit->setSplitterSize(3);
        oHorizontalSplit->setOrientation(clsSplitter::Horizontal);
        oHorizontalSplit->setFullDrag(false);
        oHorizontalSplit->setContainer(picSplitMain);
        oHorizontalSplit->setMinimumSize(2, TwipsToPixels(1000.0));
        oHorizontalSplit->setMaximumSize(2, TwipsToPixels(2500.0));
        oHorizontalSplit->Bind(picSplitVertical, fraFooter);

        new SplitterMouse(this, picSplitVertical, &frmMain::picSplitVertical_MouseDown,
                          &frmMain::picSplitVertical_MouseMove, &frmMain::picSplitVertical_MouseUp);
        new SplitterMouse(this, picSplitMain, &frmMain::picSplitMain_MouseDown, &frmMain::picSplitMain_MouseMove,
                          &frmMain::picSplitMain_MouseUp);

        // The panes' own layouts follow the panes' sizes as the bars set them, also after a drag.
        new PaneResize(fraFooter, [this] { LayOutDetailsPanel(this); });
        new PaneResize(lstItemViewer, [this] { FitFirstColumn(this); });

        oHorizontalSplit->Resize();
        oVerticalSplit->Resize();
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Pictovan - frmMain.SetupSplitterView"));
    }
}

void frmMain::picSplitVertical_MouseDown(short Button, short Shift, float X, float Y)
{
    if (oVerticalSplit)
        oVerticalSplit->MouseDown(Button, Shift, X, Y);
}

void frmMain::picSplitVertical_MouseMove(short Button, short Shift, float X, float Y)
{
    if (oVerticalSplit)
        oVerticalSplit->MouseMove(Button, Shift, X, Y);
}

void frmMain::picSplitVertical_MouseUp(short Button, short Shift, float X, float Y)
{
    if (oVerticalSplit)
        oVerticalSplit->MouseUp(Button, Shift, X, Y);
}

void frmMain::picSplitMain_MouseDown(short Button, short Shift, float X, float Y)
{
    if (oHorizontalSplit)
        oHorizontalSplit->MouseDown(Button, Shift, X, Y);
}

void frmMain::picSplitMain_MouseMove(short Button, short Shift, float X, float Y)
{
    if (oHorizontalSplit)
        oHorizontalSplit->MouseMove(Button, Shift, X, Y);
}

void frmMain::picSplitMain_MouseUp(short Button, short Shift, float X, float Y)
{
    if (oHorizontalSplit)
        oHorizontalSplit->MouseUp(Button, Shift, X, Y);
}

// The list's columns are fitted before the bar moves the list, and again whenever the list
// itself changes size (the bar's re-layout, a drag).
void frmMain::picSplitVertical_Resize()
{
    FitFirstColumn(this);
    step([&] {
        if (oVerticalSplit)
            oVerticalSplit->Resize();
    });
}

// The panel is laid out before the bar moves it, and again whenever the panel itself changes
// size (the bar's re-layout, a drag), so the header band always spans the whole panel.
void frmMain::picSplitMain_Resize()
{
    LayOutDetailsPanel(this);
    step([&] {
        if (oHorizontalSplit)
            oHorizontalSplit->Resize();
    });
}
