#include "dialogs/frmAbout.h"

#include "core/basMain.h"
#include "platform/sound.h"
#include "platform/units.h"
#include "platform/vbconv.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QTimer>

#include <cstdlib>

namespace {

// A round picture button: its background colour, its picture and its caption under it. Only the
// circle that its region leaves is seen and reacts.
class RoundPictureButton : public QPushButton {
public:
    RoundPictureButton(const QString &caption, const QString &picture, QWidget *parent)
        : QPushButton(caption, parent), m_picture(picture)
    {
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor face = palette().color(QPalette::Button);
        p.fillRect(rect(), isDown() ? face.darker(115) : face);
        const int side = 16;
        const int shift = isDown() ? 1 : 0;
        m_picture.paint(&p, QRect((width() - side) / 2 + shift, height() / 2 - side + 2 + shift, side, side));
        p.setFont(font());
        p.setPen(Qt::black);
        p.drawText(QRect(shift, height() / 2 + 2 + shift, width(), height() / 2 - 4), Qt::AlignHCenter | Qt::AlignTop,
                   text());
    }

private:
    QIcon m_picture;
};

QPointer<frmAbout> &shared()
{
    static QPointer<frmAbout> instance;
    return instance;
}

QColor themed(int g, int red, int green, int blue) { return QColor(g - red, g - green, g - blue); }

} // namespace

frmAbout::frmAbout(QWidget *parent, std::chrono::milliseconds unloadDelay) : QDialog(parent), m_unloadDelay(unloadDelay)
{
    buildWindow();
    Form_Load();
}

frmAbout::~frmAbout()
{
    if (tmrSlide)
        tmrSlide->stop();
}

frmAbout *frmAbout::instance()
{
    if (!shared())
        shared() = new frmAbout;
    return shared();
}

QLabel *frmAbout::makeLabel(const char *name, int left, int top, int width, int height, double points)
{
    auto *label = new QLabel(picSlide);
    label->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setGeometry(TwipsToPixelsRect(left, top, width, height));
    label->setProperty("designRect", label->geometry());
    label->installEventFilter(this);
    label->hide();
    return label;
}

void frmAbout::buildWindow()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Credits"));
    // A fixed border and no caption bar; the frame is drawn by the paint.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(TwipsToPixelsSize(5460, 4575));
    setMouseTracking(true);

    picViewport = new QWidget(this);
    picViewport->setObjectName(QStringLiteral("picViewport"));
    picViewport->setGeometry(TwipsToPixelsRect(225, 210, 5010, 3465));
    picViewport->installEventFilter(this);

    picSlide = new QWidget(picViewport);
    picSlide->setObjectName(QStringLiteral("picSlide"));
    picSlide->setAutoFillBackground(true);
    QPalette black = picSlide->palette();
    black.setColor(QPalette::Window, Qt::black);
    picSlide->setPalette(black);
    picSlide->installEventFilter(this);

    picIcon[0] = new QLabel(picSlide);
    picIcon[0]->setObjectName(QStringLiteral("picIcon"));
    picIcon[0]->setGeometry(TwipsToPixelsRect(2250, 120, 540, 540));
    picIcon[0]->setAlignment(Qt::AlignCenter);
    picIcon[0]->setAutoFillBackground(true);
    picIcon[0]->installEventFilter(this);
    picIcon[0]->hide();

    lbTitle[0] = makeLabel("lbTitle", 0, 720, 4890, 435, 14.25);
    lbVersion[0] = makeLabel("lbVersion", 75, 1080, 4890, 195, 8.25);
    lbCopyright[0] = makeLabel("lbCopyright", 75, 1320, 4890, 240, 9.75);
    lbOtherstuff1[0] = makeLabel("lbOtherstuff1", 120, 1560, 4890, 210, 8.25);
    lbOtherstuff2[0] = makeLabel("lbOtherstuff2", 75, 1800, 4890, 1425, 8.25);
    lbDivider[0] = makeLabel("lbDivider", 195, 3225, 4620, 60, 8.25);
    lbDivider[0]->setAutoFillBackground(true);

    for (int i = 0; i < 2; ++i) {
        picCurtain[i] = new QWidget(picViewport);
        picCurtain[i]->setObjectName(QStringLiteral("picCurtain%1").arg(i));
        picCurtain[i]->installEventFilter(this);
    }

    // The buttons sit under the viewport, left and right; only their circles show.
    btHold = new RoundPictureButton(QStringLiteral("Hold"), QStringLiteral(":/images/credits_hold.svg"), this);
    btHold->setObjectName(QStringLiteral("btHold"));
    btHold->setGeometry(TwipsToPixelsRect(225, 3615, 870, 870));
    btExit = new RoundPictureButton(QStringLiteral("Close"), QStringLiteral(":/images/credits_close.svg"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btExit->setGeometry(TwipsToPixelsRect(5460 - 225 - 870, 3615, 870, 870));
    for (QPushButton *b : {btHold, btExit}) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(6.75);
        b->setFont(font);
        b->installEventFilter(this);
    }
    connect(btExit, &QPushButton::clicked, this, &frmAbout::btExit_Click);
    connect(btHold, &QPushButton::pressed, this, &frmAbout::btHold_MouseDown);
    connect(btHold, &QPushButton::released, this, &frmAbout::btHold_MouseUp);

    tmrSlide = new QTimer(this);
    tmrSlide->setObjectName(QStringLiteral("tmrSlide"));
    tmrSlide->setInterval(20);
    connect(tmrSlide, &QTimer::timeout, this, &frmAbout::tmrSlide_Timer);
}

void frmAbout::Form_Load()
{
    const int vw = picViewport->width();
    const int vh = picViewport->height();
    // The curtains start closed, each covering half the viewport.
    picCurtain[0]->setGeometry(0, 0, vw / 2, vh);
    picCurtain[1]->setGeometry(vw / 2, 0, vw / 2, vh);
    picCurtain[0]->raise();
    picCurtain[1]->raise();
    // Twice the viewport's height, so that the lower half can repeat the upper one.
    picSlide->setGeometry(0, 0, vw, 2 * vh);

    m_theme = 13;
    BaseInterval = tmrSlide->interval();

    // Round buttons: a circle inside the button, the same for both.
    const int d = btHold->width() - 10;
    const QRegion circle(10, 10, d - 10, d - 10, QRegion::Ellipse);
    btHold->setMask(circle);
    btExit->setMask(circle);

    CurtainStep = 0;
    Loops = 0;
    Ticks = 0;
}

// ---- Public operations ----

void frmAbout::showOnSlide(QLabel *(&element)[2], OleColor foreColor, const QString &caption)
{
    QPalette pal = element[0]->palette();
    pal.setColor(QPalette::WindowText, ToQColor(foreColor));
    element[0]->setPalette(pal);
    // Line breaks come as CR LF pairs.
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    element[0]->setText(text);
    element[0]->show();
    AddSlideCopy(element);
    fitSlideLines();
}

// Each line of the slide is as high as its text needs (a rights line may wrap in two), and a line
// that grew pushes the ones below it down: nothing overlaps and no text is cut off.
void frmAbout::fitSlideLines()
{
    int below = 0; // the lowest bottom so far
    for (QLabel *(*element)[2] : {&lbTitle, &lbVersion, &lbCopyright, &lbOtherstuff1, &lbOtherstuff2, &lbDivider}) {
        // cppcheck-suppress legacyUninitvar ; `element` is the loop variable, set by the range
        QLabel *line = (*element)[0];
        QRect r = line->property("designRect").toRect();
        if (!line->text().isEmpty() && line->isVisibleTo(picSlide)) {
            const QRect needed = QFontMetrics(line->font())
                                     .boundingRect(QRect(0, 0, r.width(), 100000),
                                                   Qt::TextWordWrap | int(line->alignment()), line->text());
            r.setHeight(std::max(r.height(), needed.height()));
        }
        if (line->isVisibleTo(picSlide) || line == lbDivider[0])
            r.moveTop(std::max(r.top(), below));
        line->setGeometry(r);
        if (line->isVisibleTo(picSlide))
            below = r.bottom() + 1;
        if (QLabel *copy = (*element)[1])
            copy->setGeometry(r.translated(0, picViewport->height()));
    }
}

void frmAbout::AppIcon(OleColor BackColor, const QIcon &Picture)
{
    QPalette pal = picIcon[0]->palette();
    pal.setColor(QPalette::Window, ToQColor(BackColor));
    picIcon[0]->setPalette(pal);
    picIcon[0]->setPixmap(Picture.pixmap(32, 32));
    picIcon[0]->show();
    AddSlideCopy(picIcon);
}

void frmAbout::Copyright(OleColor ForeColor, const QString &Caption) { showOnSlide(lbCopyright, ForeColor, Caption); }
void frmAbout::Otherstuff1(OleColor ForeColor, const QString &Caption)
{
    showOnSlide(lbOtherstuff1, ForeColor, Caption);
}
void frmAbout::Otherstuff2(OleColor ForeColor, const QString &Caption)
{
    showOnSlide(lbOtherstuff2, ForeColor, Caption);
}
void frmAbout::Title(OleColor ForeColor, const QString &Caption) { showOnSlide(lbTitle, ForeColor, Caption); }
void frmAbout::Version(OleColor ForeColor, const QString &Caption) { showOnSlide(lbVersion, ForeColor, Caption); }

void frmAbout::SetTheme(int value)
{
    if (value >= 1 && value <= 27)
        m_theme = value;
}

OleColor frmAbout::TranslatedTheme()
{
    RedOffset = 32 * ((m_theme / 9) % 3);
    GreenOffset = 32 * ((m_theme / 3) % 3);
    BlueOffset = 32 * (m_theme % 3);
    return RGB(255 - RedOffset, 255 - GreenOffset, 255 - BlueOffset);
}

// The copy one viewport height lower, so that the slide's lower half repeats its upper half.
// Setting an element again refreshes its copy from element 0.
void frmAbout::AddSlideCopy(QLabel *(&element)[2])
{
    QLabel *source = element[0];
    QLabel *copy = element[1];
    if (!copy) {
        copy = new QLabel(source->parentWidget());
        copy->setObjectName(source->objectName());
        copy->installEventFilter(this);
        element[1] = copy;
    }
    copy->setFont(source->font());
    copy->setPalette(source->palette());
    copy->setAlignment(source->alignment());
    copy->setWordWrap(source->wordWrap());
    copy->setAutoFillBackground(source->autoFillBackground());
    if (!source->pixmap().isNull())
        copy->setPixmap(source->pixmap());
    else
        copy->setText(source->text());
    copy->setGeometry(source->geometry().translated(0, picViewport->height()));
    copy->show();
}

// ---- Showing ----

void frmAbout::showEvent(QShowEvent *event)
{
    // Shown modal, the credits open centred on their owner.
    if (!event->spontaneous() && isModal()) {
        if (QWidget *owner = parentWidget())
            move(owner->window()->frameGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

// ---- Paint ----

void frmAbout::applyButtonLook(QPushButton *button, OleColor color, bool bold)
{
    const QColor face = ToQColor(color);
    if (button->palette().color(QPalette::Button) != face) {
        QPalette pal = button->palette();
        pal.setColor(QPalette::Button, face);
        button->setPalette(pal);
    }
    if (button->font().bold() != bold) {
        QFont font = button->font();
        font.setBold(bold);
        button->setFont(font);
    }
}

void frmAbout::Form_Paint()
{
    m_backColor = TranslatedTheme();
    ButtonColor = RGB(220 - RedOffset, 220 - GreenOffset, 220 - BlueOffset);
    ButtonHoverColor = RGB(200 - RedOffset, 200 - GreenOffset, 200 - BlueOffset);
    // Only real changes are applied: a change repaints the child, which must not paint us again.
    for (QPushButton *b : {btHold, btExit}) {
        if (b->palette().color(QPalette::Button) != ToQColor(ButtonColor)
            && b->palette().color(QPalette::Button) != ToQColor(ButtonHoverColor))
            applyButtonLook(b, ButtonColor, b->font().bold());
    }
    const QColor bar = ToQColor(ButtonColor);
    if (lbDivider[0]->palette().color(QPalette::Window) != bar) {
        QPalette pal = lbDivider[0]->palette();
        pal.setColor(QPalette::Window, bar);
        lbDivider[0]->setPalette(pal);
    }
    picCurtain[0]->update();
    picCurtain[1]->update();
    // The divider's copy is made once, at the first paint.
    if (!lbDivider[1]) {
        lbDivider[0]->show();
        AddSlideCopy(lbDivider);
    }
    if (!m_closing)
        tmrSlide->start();
}

void frmAbout::paintCurtain(QWidget *curtain, int index)
{
    QPainter p(curtain);
    const int cw = curtain->width();
    const int ch = curtain->height();
    // Vertical stripes in a soft ripple; the right curtain mirrors the left.
    for (int i = 0; i <= cw; ++i) {
        const int g = 255 - std::abs(128 - ((9 * i) % 250));
        p.setPen(themed(g, RedOffset, GreenOffset, BlueOffset));
        const int x = index == 0 ? i : cw - i;
        p.drawLine(x, 0, x, ch);
    }
}

void frmAbout::paintEvent(QPaintEvent *)
{
    Form_Paint();
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_backColor));
    // A bevelled frame of 15 one-pixel outlines, dark at the edge and lighter inward.
    QRect r(0, 0, width(), height());
    for (int i = 0; i <= 252; i += 18) {
        const int g = 255 - std::abs(128 - i);
        p.setPen(themed(g, RedOffset, GreenOffset, BlueOffset));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
}

// ---- Timer ----

void frmAbout::tmrSlide_Timer()
{
    const int vw = picViewport->width();
    const int vh = picViewport->height();

    // The slide climbs one pixel a tick; at the end of a pass it starts again from the top.
    if (picSlide->y() == -vh) {
        picSlide->move(0, 0);
        ++Loops;
    } else {
        picSlide->move(0, picSlide->y() - 1);
    }

    picCurtain[0]->move(picCurtain[0]->x() + CurtainStep, 0);
    picCurtain[1]->move(picCurtain[1]->x() - CurtainStep, 0);
    if (picCurtain[1]->x() >= vw || picCurtain[1]->x() <= vw / 2)
        CurtainStep = 0;

    if (Holding) {
        if (tmrSlide->interval() > 100)
            tmrSlide->stop();
        else
            tmrSlide->setInterval(int(RoundHalfEven(tmrSlide->interval() * 1.1)));
    } else if (tmrSlide->interval() > BaseInterval) {
        tmrSlide->setInterval(int(RoundHalfEven(tmrSlide->interval() / 1.1)));
    }

    ++Ticks;
    if (Ticks == 40) {
        // Once the closing has begun the curtains stay on their way shut.
        if (Loops <= 5) {
            CurtainStep = -1;
            PlayEventSound(QStringLiteral("SystemStart"));
        }
    } else if (Ticks == 41) {
        Ticks = 40;
    }

    if (Loops == 5) {
        Loops = 6;
        if (CurtainStep != 1) {
            PlayEventSound(QStringLiteral("SystemExit"));
            CurtainStep = 1;
        }
    }
    if (Loops > 5 && CurtainStep == 0)
        close();
}

// ---- Buttons ----

void frmAbout::btExit_Click() { Loops = 5; }

void frmAbout::btHold_MouseDown() { Holding = true; }

void frmAbout::btHold_MouseUp()
{
    Holding = false;
    if (!m_closing)
        tmrSlide->start();
}

// ---- Mouse ----

void frmAbout::dragWindow() { DragForm(this); }

void frmAbout::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragWindow();
    QDialog::mousePressEvent(event);
}

void frmAbout::mouseMoveEvent(QMouseEvent *event)
{
    // A move the button let pass up to us is still over the button.
    QWidget *under = childAt(event->position().toPoint());
    if (under == btHold || under == btExit) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    applyButtonLook(btHold, ButtonColor, false);
    applyButtonLook(btExit, ButtonColor, false);
    QDialog::mouseMoveEvent(event);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && (watched == picCurtain[0] || watched == picCurtain[1])) {
        paintCurtain(static_cast<QWidget *>(watched), watched == picCurtain[0] ? 0 : 1);
        return true;
    }
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        && (watched == picCurtain[0] || watched == picCurtain[1] || watched == picViewport)) {
        // The curtains and the viewport keep their clicks to themselves.
        return true;
    }
    if (event->type() == QEvent::MouseMove && (watched == btHold || watched == btExit)) {
        applyButtonLook(static_cast<QPushButton *>(watched), ButtonHoverColor, true);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched != btHold && watched != btExit) {
        // Any element of the slide: the press drags the window.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            dragWindow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Unload ----

void frmAbout::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        // Already on its way out.
        event->ignore();
        return;
    }
    m_closing = true;
    tmrSlide->stop();
    // A moment for the closing sound to be heard, the window still answering.
    if (m_unloadDelay.count() > 0) {
        QEventLoop loop;
        QTimer::singleShot(m_unloadDelay, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QDialog::closeEvent(event);
}

void frmAbout::reject()
{
    // Escape does not end the credits; only the curtains' closing does.
    if (m_closing)
        QDialog::reject();
}
