#include "dialogs/frmToGetYou.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/SwitchFiles.h"
#include "core/basError.h"
#include "core/basMain.h"
#include "dialogs/SSPanel.h"
#include "platform/apppath.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "platform/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int SW_SHOWNORMAL = 1;

QPointer<frmToGetYou> &shared()
{
    static QPointer<frmToGetYou> instance;
    return instance;
}
} // namespace

frmToGetYou::frmToGetYou(QWidget *parent) : QDialog(parent)
{
    buildWindow();
    Form_Load();
}

frmToGetYou *frmToGetYou::instance()
{
    if (!shared())
        shared() = new frmToGetYou;
    return shared();
}

frmToGetYou *frmToGetYou::existing() { return shared(); }

void frmToGetYou::showModeless() { ShowModeless(*this); }

void frmToGetYou::buildWindow()
{
    setObjectName(QStringLiteral("frmToGetYou"));
    setWindowTitle(QStringLiteral("To Get You Started in 3 Easy Steps"));
    setWindowIcon(ProgramIcon());
    // No border or caption bar, no taskbar button, above the other windows.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setFixedSize(TwipsToPixelsSize(5745, 3255));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);
    QFont bold = font;
    bold.setBold(true);

    MainPanel = new SSPanel(QStringLiteral("Kalvet- Quick Start"), this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    QFont header = bold;
    header.setPointSizeF(12);
    MainPanel->setFont(header);
    MainPanel->setFont3D(1);
    MainPanel->setGeometry(TwipsToPixelsRect(120, 120, 5505, 600));

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(ProgramIconPixmap(32));
    imgIcon->setGeometry(TwipsToPixelsRect(240, 180, 480, 480));

    Label1 = new QLabel(QStringLiteral("Quick Start Manual - IN 3 EASY STEPS!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setGeometry(TwipsToPixelsRect(240, 840, 5265, 300));

    Label2 = new QLabel(QStringLiteral("To Get You Started..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(TwipsToPixelsRect(240, 1170, 5265, 270));

    cmdStart = new QPushButton(QStringLiteral("To Get You Started - Click Here"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setFont(bold);
    cmdStart->setGeometry(TwipsToPixelsRect(240, 1560, 5265, 540));
    connect(cmdStart, &QPushButton::clicked, this, &frmToGetYou::cmdStart_Click);

    ShowCheck = new QCheckBox(QStringLiteral("Show this window at startup"), this);
    ShowCheck->setObjectName(QStringLiteral("ShowCheck"));
    ShowCheck->setGeometry(TwipsToPixelsRect(240, 2610, 3300, 330));

    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(TwipsToPixelsRect(4305, 2520, 1200, 450));
    connect(cmdExit, &QPushButton::clicked, this, &frmToGetYou::cmdExit_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &frmToGetYou::Timer1_Timer);

    // The window has no caption bar: it is dragged by its background, its labels and its header.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(MainPanel), static_cast<QWidget *>(imgIcon)})
        w->installEventFilter(this);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The program's end unloads the window too, and that keeps the box's state.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

void frmToGetYou::Form_Load()
{
    // Topmost: the window's stays-on-top hint, set with its other flags.
    LoadStartInfo();
    Timer1->start();
}

void frmToGetYou::LoadStartInfo()
{
    // A missing file or a line that is no truth value leaves the box as it is.
    if (ReadStartInfo(g.bStartInfo))
        ShowCheck->setCheckState(g.bStartInfo ? Qt::Checked : Qt::Unchecked);
}

void frmToGetYou::SaveStartInfo()
{
    SetHourglassPointer();
    QString line;
    if (ShowCheck->checkState() == Qt::Checked)
        line = QStringLiteral("True");
    else if (ShowCheck->checkState() == Qt::Unchecked)
        line = QStringLiteral("False");
    SwitchFileError error;
    const bool written = WriteStartInfo(line, &error);
    SetDefaultPointer();
    // The choice that could not be kept is reported, so that it does not look saved.
    if (!written)
        ReportError(0, QVariant::fromValue(qlonglong(error.number)), error.description,
                    QStringLiteral("Tovrin - frmToGetYou.SaveStartInfo"));
}

void frmToGetYou::Timer1_Timer()
{
    // Once, five seconds after loading: the header's caption settles from raised to plain.
    MainPanel->setFont3D(0);
    Timer1->stop();
}

void frmToGetYou::cmdStart_Click()
{
    // The page opens beside the window, which stays open; when nothing can show it, a box names it.
    OpenHyperlinkInBrowser(QDir(AppPath()).filePath(QStringLiteral("Help/ToGetYouStarted.htm")), this, SW_SHOWNORMAL);
}

void frmToGetYou::cmdExit_Click() { close(); }

void frmToGetYou::reject() { close(); }

void frmToGetYou::closeEvent(QCloseEvent *event)
{
    SaveStartInfo();
    if (shared() == this)
        shared() = nullptr;
    Timer1->stop();
    event->accept();
}

bool frmToGetYou::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        bool draggable = watched != imgIcon; // the icon takes its own presses
        if (watched == this) {
            // A press that a control left unhandled comes up here; only the bare background drags.
            QWidget *child = childAt(mouse->position().toPoint());
            draggable = !child || child == MainPanel || child == Label1 || child == Label2;
        }
        if (draggable && mouse->button() == Qt::LeftButton)
            dragWindow();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmToGetYou::dragWindow() { DragForm(this); }

void frmToGetYou::paintEvent(QPaintEvent *)
{
    // The background picture: a pale green wash with a darker edge, as the window has no border.
    QPainter p(this);
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, QColor(0xF2, 0xF8, 0xF1));
    wash.setColorAt(1, QColor(0xC9, 0xE2, 0xCF));
    p.fillRect(rect(), wash);
    p.setPen(QColor(0x1E, 0x5A, 0x37));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
