// The main window's two splitter bars: the tree/list bar inside picSplitVertical, the bar
// between that area and the details panel inside picSplitMain, their mouse handlers, and the
// re-layout when either container changes size.
#include "mainwindow/MainSplitters.h"

#include "platform/color.h"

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

// Forwards a container's own mouse events to the bars' handlers. Events that a child control
// let through to the container (a click on the details panel's background) are not the bar's.
class SplitterMouse : public QObject {
public:
    using Handler = void (MainSplitters::*)(short, short, float, float);
    SplitterMouse(MainSplitters *window, QWidget *container, Handler down, Handler move, Handler up)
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
        const Qt::MouseButtons buttons =
            event->type() == QEvent::MouseMove ? mouse->buttons() : Qt::MouseButtons(mouse->button());
        const short button = MouseButtonArg(buttons);
        const short shift = ShiftArg(mouse->modifiers());
        if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
            m_pressed = false;
        (m_window->*handler)(button, shift, float(mouse->position().x() * TwipsPerPixelX()),
                             float(mouse->position().y() * TwipsPerPixelY()));
        return true;
    }

private:
    MainSplitters *m_window;
    QWidget *m_container;
    Handler m_down, m_move, m_up;
    bool m_pressed = false;
};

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

namespace {
QFrame *splitterBox(QWidget *parent, const char *name)
{
    // Both containers show their background through the bars.
    auto *box = new QFrame(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Sunken);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, ToQColor(0x00B99D7F));
    box->setPalette(pal);
    return box;
}
} // namespace

MainSplitters::MainSplitters(QWidget *window) : QObject(window)
{
    m_picSplitMain = splitterBox(window, "picSplitMain");
    m_picSplitMain->setFrameShape(QFrame::NoFrame);
    m_picSplitVertical = splitterBox(m_picSplitMain, "picSplitVertical");
    m_picListServiceSplitter = splitterBox(m_picSplitVertical, "picListServiceSplitter");
    m_picListServiceSplitter->hide();
}

MainSplitters::~MainSplitters() { Unload(); }

void MainSplitters::Unload()
{
    delete m_oVerticalSplit;
    m_oVerticalSplit = nullptr;
    delete m_oHorizontalSplit;
    m_oHorizontalSplit = nullptr;
}

void MainSplitters::SetupSplitterView(QWidget *tree, QWidget *list, QWidget *details,
                                      std::function<void()> layOutDetails, std::function<void()> fitList)
{
    m_layOutDetails = std::move(layOutDetails);
    m_fitList = std::move(fitList);
    trapped(QStringLiteral("Pictovan - frmMain.SetupSplitterView"), [&] {
        m_oVerticalSplit = new clsSplitter(this);
        m_oVerticalSplit->setKeepProportion(true);
        m_oVerticalSplit->setSplitterSize(3);
        m_oVerticalSplit->setOrientation(clsSplitter::Vertical);
        m_oVerticalSplit->setMinimumSize(1, TwipsToPixels(1500.0));
        m_oVerticalSplit->setFullDrag(false);
        m_oVerticalSplit->setContainer(m_picSplitVertical);
        m_oVerticalSplit->Bind(tree, list);

        m_oHorizontalSplit = new clsSplitter(this);
        m_oHorizontalSplit->setKeepProportion(true);
        m_oHorizontalSplit->setSplitterSize(3);
        m_oHorizontalSplit->setOrientation(clsSplitter::Horizontal);
        m_oHorizontalSplit->setFullDrag(false);
        m_oHorizontalSplit->setContainer(m_picSplitMain);
        m_oHorizontalSplit->setMinimumSize(2, TwipsToPixels(1000.0));
        m_oHorizontalSplit->setMaximumSize(2, TwipsToPixels(2500.0));
        m_oHorizontalSplit->Bind(m_picSplitVertical, details);

        new SplitterMouse(this, m_picSplitVertical, &MainSplitters::picSplitVertical_MouseDown,
                          &MainSplitters::picSplitVertical_MouseMove, &MainSplitters::picSplitVertical_MouseUp);
        new SplitterMouse(this, m_picSplitMain, &MainSplitters::picSplitMain_MouseDown,
                          &MainSplitters::picSplitMain_MouseMove, &MainSplitters::picSplitMain_MouseUp);

        // The panes' own layouts follow the panes' sizes as the bars set them, also after a drag.
        new PaneResize(details, [this] { m_layOutDetails(); });
        new PaneResize(list, [this] { m_fitList(); });

        m_oHorizontalSplit->Resize();
        m_oVerticalSplit->Resize();
    });
}

void MainSplitters::picSplitVertical_MouseDown(short Button, short Shift, float X, float Y)
{
    if (m_oVerticalSplit)
        m_oVerticalSplit->MouseDown(Button, Shift, X, Y);
}

void MainSplitters::picSplitVertical_MouseMove(short Button, short Shift, float X, float Y)
{
    if (m_oVerticalSplit)
        m_oVerticalSplit->MouseMove(Button, Shift, X, Y);
}

void MainSplitters::picSplitVertical_MouseUp(short Button, short Shift, float X, float Y)
{
    if (m_oVerticalSplit)
        m_oVerticalSplit->MouseUp(Button, Shift, X, Y);
}

void MainSplitters::picSplitMain_MouseDown(short Button, short Shift, float X, float Y)
{
    if (m_oHorizontalSplit)
        m_oHorizontalSplit->MouseDown(Button, Shift, X, Y);
}

void MainSplitters::picSplitMain_MouseMove(short Button, short Shift, float X, float Y)
{
    if (m_oHorizontalSplit)
        m_oHorizontalSplit->MouseMove(Button, Shift, X, Y);
}

void MainSplitters::picSplitMain_MouseUp(short Button, short Shift, float X, float Y)
{
    if (m_oHorizontalSplit)
        m_oHorizontalSplit->MouseUp(Button, Shift, X, Y);
}

// The list's columns are fitted before the bar moves the list, and again whenever the list
// itself changes size (the bar's re-layout, a drag).
void MainSplitters::picSplitVertical_Resize()
{
    m_fitList();
    layoutStep([&] {
        if (m_oVerticalSplit)
            m_oVerticalSplit->Resize();
    });
}

// The panel is laid out before the bar moves it, and again whenever the panel itself changes
// size (the bar's re-layout, a drag), so the header band always spans the whole panel.
void MainSplitters::picSplitMain_Resize()
{
    m_layOutDetails();
    layoutStep([&] {
        if (m_oHorizontalSplit)
            m_oHorizontalSplit->Resize();
    });
}
