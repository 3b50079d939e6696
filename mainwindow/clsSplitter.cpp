/*
 * Keeps a bar position in pixels and lays two controls out on either side of it. Setters and mouse
 * events change that position, ClampPosition holds it to the pane limits, and MoveControls turns
 * it into geometry; the proportion is a second record of the same place, from which Resize can
 * work the position out again. A drag runs from MouseDown through MouseMove to MouseUp, and either
 * moves the controls as it goes or shows a ghost bar that is drawn and erased by the same call.
 */
#include "mainwindow/clsSplitter.h"

#include "platform/units.h"
#include "platform/vbconv.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The ghost bar's pattern: four words of 0xAAAA5555 as they lie in memory, 8 rows of 16 one-bit
// pixels, alternating: a checkerboard.
const quint32 kGhostPattern[4] = {0xAAAA5555u, 0xAAAA5555u, 0xAAAA5555u, 0xAAAA5555u};

// The ghost bar: inverts what lies under it through the pattern's set bits, so that the window
// shows through and drawing it a second time at the same place takes it away.
class GhostBar : public QWidget {
public:
    explicit GhostBar(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("splitterGhostBar"));
        // Mouse events pass through the bar to the widgets below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background fill the window's own pixels remain below, and the difference
        // drawing needs them.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void setBrush(const QBrush &brush) { m_brush = brush; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // White in difference mode gives 255 minus the channel below: 40 becomes 215.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.setBrushOrigin(-pos()); // the pattern stays put on the window while the bar moves
        p.fillRect(rect(), m_brush);
    }

private:
    QBrush m_brush;
};

QString splitterSource()
{
    // A program file named Viewer.exe gives "Viewer.clsSplitter".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".clsSplitter");
}

} // namespace

SplitterError::SplitterError(long number, QString source) : VbError(number), m_source(std::move(source)) {}

clsSplitter::clsSplitter(QObject *parent) : QObject(parent) {}

clsSplitter::~clsSplitter()
{
    DeleteGhostBrush();
    // The window is the ghost bar's parent and may have deleted it already; the QPointer is then
    // null and this does nothing.
    delete m_ghost;
}

void clsSplitter::setFullDrag(bool value)
{
    // The brush exists only while full drag is off, and DrawGhostBar does nothing without it.
    // Turning full drag on also hides a bar still on show.
    m_fullDrag = value;
    if (value)
        DeleteGhostBrush();
    else
        CreateGhostBrush();
}

void clsSplitter::setOrientation(int value)
{
    m_orientation = value;
    // A horizontal bar travels up and down, hence the vertical sizing pointer.
    m_pointer = value == Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor;
    Resize();
}

float clsSplitter::Proportion()
{
    // The first pane's minimum can push the position past the span: a minimum of 8 in a span of 5
    // gives 1.6, which is cut to 1 and reported as 100.
    if (m_proportion > 1.0f)
        m_proportion = 1.0f;
    return m_proportion * 100.0f;
}

void clsSplitter::setProportion(float value)
{
    // Written as a negated range test so that NaN is refused too.
    if (!(value >= 0.0f && value <= 100.0f))
        throw SplitterError(vberr::InvalidPropertyValue, splitterSource());
    m_proportion = value / 100.0f;
    // Moves the bar only while KeepProportion is on; otherwise the controls are laid out at the
    // old position.
    Resize();
}

void clsSplitter::setPosition(int value)
{
    m_position = value;
    ClampPosition();
    // Must come before Resize, which under KeepProportion works the position out from the
    // proportion and would otherwise bring the old place back. In a span of 400, position 100 is
    // stored as 0.25 and comes out as 100 again.
    UpdateProportion();
    Resize();
}

void clsSplitter::setSplitterSize(int value)
{
    if (value < 0)
        throw SplitterError(vberr::InvalidPropertyValue, splitterSource());
    m_splitterSize = value;
    Resize();
}

int clsSplitter::MinimumSize(int index) const
{
    // Panes are numbered from 1, the array from 0.
    if (index != 1 && index != 2)
        raiseError(vberr::SubscriptOutOfRange);
    return m_minimumSize[index - 1];
}

void clsSplitter::setMinimumSize(int index, int value)
{
    if (index != 1 && index != 2)
        raiseError(vberr::SubscriptOutOfRange);
    m_minimumSize[index - 1] = value;
    Resize();
}

int clsSplitter::MaximumSize(int index) const
{
    if (index != 1 && index != 2)
        raiseError(vberr::SubscriptOutOfRange);
    return m_maximumSize[index - 1];
}

// Takes effect at the next re-layout.
void clsSplitter::setMaximumSize(int index, int value)
{
    if (index != 1 && index != 2)
        raiseError(vberr::SubscriptOutOfRange);
    m_maximumSize[index - 1] = value;
}

void clsSplitter::Bind(QWidget *first, QWidget *second)
{
    // Without a container set beforehand, the first control's parent becomes it; later calls keep
    // that container.
    if (!m_container && first)
        m_container = first->parentWidget();
    m_first = first;
    m_second = second;
    for (QWidget *control : {first, second}) {
        if (!control || !m_container || control->parentWidget() == m_container)
            continue;
        // Changing the parent hides a widget, so its state is noted first. isHidden tells an
        // explicit hide from a container that is merely not shown yet.
        const bool shown = !control->isHidden();
        control->setParent(m_container);
        control->setVisible(shown);
    }
    Resize();
}

bool clsSplitter::IsBound() const { return m_container && m_first && m_second; }

int clsSplitter::ClientSpan() const
{
    if (!m_container)
        return 0;
    const QRect client = m_container->contentsRect();
    return m_orientation == Horizontal ? client.height() : client.width();
}

void clsSplitter::Resize()
{
    if (!IsBound())
        return;
    // Only the proportional mode recalculates and clamps here; otherwise the position is laid out
    // as it stands. Half pixels go to the even number: 0.5 of 401 gives 200.
    if (m_keepProportion) {
        m_position = int(RoundHalfEven(double(m_proportion) * ClientSpan()));
        ClampPosition();
    }
    MoveControls();
}

// Minimums win over maximums, and the first pane's minimum over everything.
void clsSplitter::ClampPosition()
{
    if (!m_container)
        return;
    // Later tests override earlier ones, so their order is the order of precedence. With a span of
    // 100, a bar of 4 and minimums of 8, position 95 leaves the second pane 1 and is moved to 88.
    // With a span of 10 the second minimum gives -2, then the first sets 8.
    const int S = ClientSpan();
    const int B = m_splitterSize;
    if (m_maximumSize[1] >= 1 && S - m_position - B > m_maximumSize[1])
        m_position = S - m_maximumSize[1] - B;
    if (m_maximumSize[0] >= 1 && m_position > m_maximumSize[0])
        m_position = m_maximumSize[0];
    if (m_minimumSize[1] >= 1 && S - m_position - B < m_minimumSize[1])
        m_position = S - m_minimumSize[1] - B;
    if (m_minimumSize[0] >= 1 && m_position < m_minimumSize[0])
        m_position = m_minimumSize[0];
}

// A container without height or width keeps the proportion it had.
void clsSplitter::UpdateProportion()
{
    const int span = ClientSpan();
    if (span > 0)
        m_proportion = float(m_position) / float(span);
}

// Worked out in the container's units (twips), with a margin of 10 units around each control;
// a control whose size would come out negative is left where it is.
void clsSplitter::MoveControls()
{
    if (!IsBound())
        return;
    const QRect client = m_container->contentsRect();
    const double tx = TwipsPerPixelX();
    const double ty = TwipsPerPixelY();
    const double W = client.width() * tx;
    const double H = client.height() * ty;
    QRectF first, second; // left, top, width, height in twips
    if (m_orientation == Horizontal) {
        // At 15 twips to the pixel, position 128 and a bar of 4 give p = 1920 and q = 1980: the
        // first control ends at 1910 and the second starts at 1990.
        const double p = m_position * ty;
        const double q = (m_position + m_splitterSize) * ty;
        first = QRectF(10, 10, W - 20, p - 20);
        second = QRectF(10, q + 10, W - 20, H - q - 20);
    } else {
        const double p = m_position * tx;
        const double q = (m_position + m_splitterSize) * tx;
        first = QRectF(10, 10, p - 20, H - 20);
        second = QRectF(q + 10, 10, W - q - 20, H - 20);
    }
    const auto move = [&client](QWidget *control, const QRectF &r) {
        if (r.width() < 0 || r.height() < 0)
            return;
        control->setGeometry(client.left() + TwipsToPixels(r.left()), client.top() + TwipsToPixels(r.top()),
                             TwipsToPixels(r.width()), TwipsToPixels(r.height()));
    };
    move(m_first, first);
    move(m_second, second);
}

QRect clsSplitter::ContainerScreenRect() const
{
    return QRect(m_container->mapToGlobal(QPoint(0, 0)), m_container->size());
}

// The pointer's screen position at the event; during a drag it cannot leave the container.
QPoint clsSplitter::PointerPosition(float X, float Y) const
{
    const QPointF local(double(X) / TwipsPerPixelX(), double(Y) / TwipsPerPixelY());
    QPoint pointer = m_container->mapToGlobal(local).toPoint();
    // An invalid rectangle, as outside a drag, means no limit.
    if (m_confine.isValid()) {
        pointer.setX(qBound(m_confine.left(), pointer.x(), m_confine.right()));
        pointer.setY(qBound(m_confine.top(), pointer.y(), m_confine.bottom()));
    }
    return pointer;
}

void clsSplitter::PlaceGhostRect()
{
    const QRect r = ContainerScreenRect();
    if (m_orientation == Horizontal)
        rcGhost = QRect(r.left(), r.top() + m_position, r.width(), m_splitterSize);
    else
        rcGhost = QRect(r.left() + m_position, r.top(), m_splitterSize, r.height());
}

void clsSplitter::DragTo(const QPoint &pointer)
{
    // Measured from the start of the drag, not from the last move, so a clamped overshoot does not
    // add up. Grabbed at 300 with the bar at 128, a pointer at 340 gives 168.
    const int delta =
        m_orientation == Horizontal ? pointer.y() - m_dragStartPointer.y() : pointer.x() - m_dragStartPointer.x();
    m_position = m_dragStartPosition + delta;
    ClampPosition();
}

void clsSplitter::MouseDown(short &Button, short, float X, float Y)
{
    if (Button != 1 || !IsBound())
        return;
    bool cancel = false;
    // The handler answers through the reference, so it must be connected directly to have set it
    // by the next line.
    emit Split(X, Y, cancel);
    if (cancel)
        return;
    bDragging = true;
    m_dragStartPointer = PointerPosition(X, Y);
    // Read after Split, so a position changed by its handler is the one the drag starts from.
    m_dragStartPosition = m_position;
    m_confine = ContainerScreenRect();
    if (!m_fullDrag) {
        PlaceGhostRect();
        DrawGhostBar();
    }
}

void clsSplitter::MouseMove(short, short, float X, float Y)
{
    if (!IsBound())
        return;
    m_container->setCursor(m_pointer);
    if (!bDragging)
        return;
    const QPoint pointer = PointerPosition(X, Y);
    // Erases the bar at its old place. This must happen before rcGhost changes, because
    // DrawGhostBar recognises the bar to erase by its rectangle.
    if (!m_fullDrag)
        DrawGhostBar();
    DragTo(pointer);
    if (m_fullDrag) {
        MoveControls();
    } else {
        PlaceGhostRect();
        DrawGhostBar();
    }
}

void clsSplitter::MouseUp(short, short, float X, float Y)
{
    // The button is not looked at: whichever is released ends the drag.
    if (!IsBound() || !bDragging)
        return;
    // Taken while the confinement still holds, so the release obeys the same bounds as the moves.
    const QPoint pointer = PointerPosition(X, Y);
    m_confine = QRect();
    if (!m_fullDrag)
        DrawGhostBar();
    DragTo(pointer);
    MoveControls();
    // During the drag the proportion stays at its old value; it is brought up to date here for
    // later calls to Resize.
    UpdateProportion();
    bDragging = false;
}

bool clsSplitter::GhostBarShown() const { return m_ghost && m_ghost->isVisible(); }

// Drawing the same rectangle a second time takes the bar away again.
void clsSplitter::DrawGhostBar()
{
    if (!hGhostBrush || !m_container)
        return;
    // Parented to the top-level window so that the bar can lie over the bound controls; its
    // rectangle is therefore mapped from screen to window coordinates.
    QWidget *window = m_container->window();
    if (!m_ghost)
        m_ghost = new GhostBar(window);
    auto *ghost = static_cast<GhostBar *>(m_ghost.data());
    const QRect local(window->mapFromGlobal(rcGhost.topLeft()), rcGhost.size());
    // A visible bar at another place is not erased but moved by the lines below.
    if (ghost->isVisible() && ghost->geometry() == local) {
        ghost->hide();
        return;
    }
    ghost->setBrush(*hGhostBrush);
    ghost->setGeometry(local);
    ghost->raise();
    ghost->show();
}

void clsSplitter::CreateGhostBrush()
{
    DeleteGhostBrush();
    // Eight rows of 16 bits take 16 bytes, exactly the four words of the table; a larger size
    // would read past its end.
    const QBitmap bits =
        QBitmap::fromData(QSize(16, 8), reinterpret_cast<const uchar *>(kGhostPattern), QImage::Format_Mono);
    hGhostBrush = QBrush(Qt::white, bits);
}

void clsSplitter::DeleteGhostBrush()
{
    hGhostBrush.reset();
    if (m_ghost)
        m_ghost->hide();
}
