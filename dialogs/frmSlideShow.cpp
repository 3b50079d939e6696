/*
 * Shows a list of pictures one after another in a modal window. The timer, the stepping buttons
 * and the keys meet in DisplayImage, which wraps the 1-based index mlIndex, loads the slide within
 * the limits computed by Form_Resize, and passes it through setPicture to picShow_Change for
 * placing. Keys arrive at Form_KeyPress from the event filter on the child controls or from the
 * window itself. The constructor already starts the timer, but the slide count and the real
 * interval are set only by the load, which run() does first.
 */
#include "dialogs/frmSlideShow.h"

#include "core/Globals.h"
#include "core/ErrorTrap.h"
#include "core/basError.h"
#include "core/basImage.h"
#include "dialogs/SlidePicture.h"
#include "platform/color.h"
#include "platform/modal.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// Red, green and blue are all 0x40, so the byte order of the colour number makes no difference.
constexpr quint32 kBackColor = 0x00404040;
// The six buttons fill this width exactly: the last starts at 5 * 480 = 2400 and ends at 2400 +
// 435 = 2835. A change of pitch or button width needs a change here.
constexpr int kFrameWidth = 2835; // twips
constexpr int kFrameHeight = 495;
constexpr int kButtonWidth = 435;
constexpr int kButtonHeight = 375;
constexpr int kButtonPitch = 480;
constexpr int kMarginTwips = 1000; // kept free around a picture shown at its own size

constexpr int kAsciiEnter = 13;
constexpr int kAsciiEscape = 27;
constexpr int kAsciiSpace = 32;

// themeName is looked up in the desktop's icon theme; fallback names the built-in SVG used when
// the theme lacks it.
struct ButtonDesign {
    const char *tip;
    const char *themeName;
    const char *fallback;
    int position; // left to right: First, Previous, Next, Last, Pause, Play
};

// The array index is the number that cmdControls_Click switches on, and it differs from position:
// entry 1, Go to Last Image, stands at position 3, which is 1440 twips from the left.
const ButtonDesign kButtons[6] = {
    {"Go to First Image", "media-skip-backward", "slide_first", 0},
    {"Go to Last Image", "media-skip-forward", "slide_last", 3},
    {"View Previous Image", "media-seek-backward", "slide_previous", 1},
    {"View Next Image", "media-seek-forward", "slide_next", 2},
    {"Pause Slide Show", "media-playback-pause", "slide_pause", 4},
    {"Play Slide Show", "media-playback-start", "slide_play", 5},
};

void paintBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(kBackColor));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Returns 0 for a key the show does not use; both callers then leave the key to Qt.
int keyAscii(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: return kAsciiEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kAsciiEnter;
    case Qt::Key_Space: return kAsciiSpace;
    default: return 0;
    }
}

} // namespace

frmSlideShow::frmSlideShow(const QList<SlideItem> &items, QWidget *parent) : QDialog(parent), m_items(items)
{
    setObjectName(QStringLiteral("frmSlideShow"));
    buildWindow();
}

frmSlideShow::~frmSlideShow() { tmrShow->stop(); }

void frmSlideShow::buildWindow()
{
    setWindowTitle(QStringLiteral("Slide Show"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    paintBackground(this);

    picShow = new QLabel(this);
    picShow->setObjectName(QStringLiteral("picShow"));
    paintBackground(picShow);
    picShow->setFocusPolicy(Qt::StrongFocus);
    picShow->resize(0, 0);
    picShow->installEventFilter(this);

    fraControls = new QFrame(this);
    fraControls->setObjectName(QStringLiteral("fraControls"));
    fraControls->setFrameShape(QFrame::NoFrame);
    paintBackground(fraControls);
    fraControls->resize(TwipsToPixelsSize(kFrameWidth, kFrameHeight));

    const int buttonTop = (kFrameHeight - kButtonHeight) / 2;
    for (int i = 0; i < 6; ++i) {
        const ButtonDesign &d = kButtons[i];
        auto *button = new QToolButton(fraControls);
        button->setObjectName(QStringLiteral("cmdControls_%1").arg(i));
        button->setToolTip(QString::fromLatin1(d.tip));
        button->setIcon(
            QIcon::fromTheme(QString::fromLatin1(d.themeName),
                             QIcon(QStringLiteral(":/images/%1.svg").arg(QString::fromLatin1(d.fallback)))));
        button->setGeometry(TwipsToPixelsRect(d.position * kButtonPitch, buttonTop, kButtonWidth, kButtonHeight));
        // A focused button would take Space as a click. The filter gets the key first, so Space
        // steps to the next slide instead.
        button->installEventFilter(this);
        // i is captured by value, so each button keeps its own index after the loop ends.
        connect(button, &QToolButton::clicked, this, [this, i] { cmdControls_Click(i); });
        cmdControls.append(button);
    }

    // The slide timer runs from the moment the window exists, as the design has it.
    tmrShow = new QTimer(this);
    tmrShow->setObjectName(QStringLiteral("tmrShow"));
    tmrShow->setInterval(1500);
    connect(tmrShow, &QTimer::timeout, this, &frmSlideShow::tmrShow_Timer);
    tmrShow->start();
}

void frmSlideShow::load() { Form_Load(); }

int frmSlideShow::run()
{
    load();
    if (m_endedAtLoad)
        return QDialog::Rejected;
    // The resize that follows runs Form_Resize again, which recomputes the picture limits for the
    // maximized window.
    setWindowState(windowState() | Qt::WindowMaximized);
    const int result = RunModal(*this);
    tmrShow->stop();
    return result;
}

int frmSlideShow::innerWidthTwips() const { return PixelsToTwips(width()); }
int frmSlideShow::innerHeightTwips() const { return PixelsToTwips(height()); }

void frmSlideShow::Form_Load()
{
    // The flag is set before the work starts, so a load that fails part way is not repeated
    // either.
    if (m_loaded)
        return;
    m_loaded = true;
    trapped(QStringLiteral("Tovrin - frmSlideShow.Form_Load"), [&] {
        // mlIndex is still 0 here, so the first tick advances to slide 1, one interval after the
        // load.
        mlCount = qint32(m_items.size());
        if (mlCount > 0) {
            // Intervals below the platform's timer granularity tick at that granularity.
            tmrShow->setInterval(std::max(16, g.settings.SlideShowFrameRate));
        } else {
            // Nothing to show: the show ends here, and its timer with it.
            tmrShow->stop();
            m_endedAtLoad = true;
            MsgBox(QStringLiteral("There are no images to view from the selected category."), vb::vbExclamation,
                   QStringLiteral("Slide Show"));
            hide();
        }
        Form_Resize();
    });
}

void frmSlideShow::Form_Resize()
{
    // The limits are in pixels, while the positions below are in twips. At 15 twips per pixel, a
    // window 1024 pixels wide has 15360 twips; less 1000, that leaves 14360 / 15, about 957
    // pixels.
    msngMaxWidth = float(innerWidthTwips() - kMarginTwips) / float(TwipsPerPixelX());
    msngMaxHeight = float(innerHeightTwips() - kMarginTwips) / float(TwipsPerPixelY());
    const int left = innerWidthTwips() / 2 - kFrameWidth / 2;
    const int top = innerHeightTwips() - kFrameHeight - 60;
    fraControls->move(TwipsToPixels(left, top));
}

void frmSlideShow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
    // A resize only moves the current picture. The new limits take effect when the next slide is
    // loaded.
    if (!m_picture.isNull())
        picShow_Change();
}

void frmSlideShow::tmrShow_Timer() { DisplayImage(true); }

void frmSlideShow::DisplayImage(bool Advance)
{
    // A call made while a slide is loading is dropped, not queued. The advance happens below this
    // test, so a dropped tick does not skip a slide.
    if (mbBusy)
        return;
    mbBusy = true;
    SetHourglassPointer();
    // Holds back painting so that the new picture, its size and its position appear together.
    setUpdatesEnabled(false);
    trapped(QStringLiteral("Tovrin - frmSlideShow.DisplayImage"), [&] {
        if (Advance)
            mlIndex = mlIndex + 1;
        // With five slides, 6 wraps to 1 and 0 wraps to 5. With none, a step to 1 stays at 1, and
        // row 0 then fails the listed test.
        if (mlIndex > mlCount)
            mlIndex = 1;
        if (mlIndex < 1)
            mlIndex = mlCount;

        // An empty show has no slide to show.
        const int row = mlIndex - 1;
        const bool listed = row >= 0 && row < m_items.size();
        const SlidePicture slide =
            listed ? LoadSlidePicture(m_items[row].key, msngMaxWidth, msngMaxHeight, kBackColor) : SlidePicture();
        if (slide.found) {
            // An item whose file is no picture leaves the slide empty; the caption still names it
            // and the show goes on.
            setPicture(slide.picture);
            // A text of "Engine" with the type "jpg" gives "Slide Show - Engine.jpg".
            setWindowTitle(QStringLiteral("Slide Show - ") + m_items[row].text + QLatin1Char('.') + m_items[row].type);
        } else {
            setPicture(QImage());
            setWindowTitle(QStringLiteral("Slide Show"));
        }
    });
    setUpdatesEnabled(true);
    // Left set, this flag would make every later call return at once.
    mbBusy = false;
    SetDefaultPointer();
}

void frmSlideShow::setPicture(const QImage &picture)
{
    m_picture = picture;
    if (picture.isNull()) {
        picShow->clear();
    } else {
        picShow->setPixmap(QPixmap::fromImage(picture));
        picShow->resize(picture.size()); // the picture box takes the picture's size
    }
    picShow_Change();
}

// Centres the picture, then lifts it just enough to clear the buttons. In a window 9000 twips high
// the frame starts at 9000 - 495 - 60 = 8445. A picture of 7950 is centred at 525 and overlaps by
// 7950 + 525 - 8445 = 30, so it moves up to 495 and ends at 8445.
void frmSlideShow::picShow_Change()
{
    const int pictureWidth = PixelsToTwips(picShow->width());
    const int pictureHeight = PixelsToTwips(picShow->height());
    int top = int(RoundHalfEven(innerHeightTwips() / 2.0 - pictureHeight / 2.0));
    const int overlap = pictureHeight + top - PixelsToTwips(fraControls->y());
    if (overlap > 0)
        top -= overlap;
    // A picture too tall for the room above the buttons keeps its top edge visible and runs
    // underneath them, which is why the frame is raised last.
    if (top < 0)
        top = 0;
    const int left = int(RoundHalfEven(innerWidthTwips() / 2.0 - pictureWidth / 2.0));
    picShow->move(TwipsToPixels(left, top));
    fraControls->raise();
}

void frmSlideShow::cmdControls_Click(int index)
{
    trapped(QStringLiteral("Tovrin - frmSlideShow.cmdControls_Click"), [&] {
        tmrShow->stop();
        switch (index) {
        case 0: mlIndex = 1; break;
        case 1: mlIndex = mlCount; break;
        // Stepping may leave the index one outside the range; DisplayImage wraps it before use.
        case 2: mlIndex = mlIndex - 1; break;
        case 3: mlIndex = mlIndex + 1; break;
        case 4: mbPaused = true; break;
        case 5: mbPaused = false; break;
        default: raiseError(vberr::SubscriptOutOfRange);
        }
        // Pause and Play (4 and 5) change only the flag; the current slide stays.
        if (index >= 0 && index <= 3)
            DisplayImage(false);
        // The next automatic step comes a full interval after the click.
        if (!mbPaused)
            tmrShow->start();
        if (picShow->isVisible() && picShow->isEnabled())
            picShow->setFocus();
    });
}

bool frmSlideShow::Form_KeyPress(int KeyAscii)
{
    return trappedOr(QStringLiteral("Tovrin - frmSlideShow.Form_KeyPress"), true, [&] {
        switch (KeyAscii) {
        case kAsciiEscape:
            tmrShow->stop();
            hide();
            return true;
        case kAsciiSpace:
        case kAsciiEnter:
            // Steps as the Next button does. Stopping first and starting afterwards gives the new
            // slide a full interval, and a paused show stays paused.
            tmrShow->stop();
            mlIndex = mlIndex + 1;
            DisplayImage(false);
            if (!mbPaused)
                tmrShow->start();
            return true;
        default: return false;
        }
    });
}

// The window sees every key before its controls do.
bool frmSlideShow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int ascii = keyAscii(static_cast<QKeyEvent *>(event));
        if (ascii != 0 && Form_KeyPress(ascii))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A used key ends here, so QDialog's own handling of Escape and Enter does not run for it.
void frmSlideShow::keyPressEvent(QKeyEvent *event)
{
    const int ascii = keyAscii(event);
    if (ascii != 0 && Form_KeyPress(ascii))
        return;
    QDialog::keyPressEvent(event);
}

// However the window goes (Escape, the close box, the opener), its timer stops with it. A hide
// that the window system makes (minimizing) only pauses the painting, not the show.
void frmSlideShow::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        tmrShow->stop();
    QDialog::hideEvent(event);
}

void frmSlideShow::closeEvent(QCloseEvent *event)
{
    tmrShow->stop();
    QDialog::closeEvent(event);
}
