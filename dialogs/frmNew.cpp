/*
 * Shows a small modeless window with the list of new features and a footer line. instance()
 * creates the shared window on demand, and the constructor builds the controls before it fills in
 * the footer. "Done" and Escape both go through close(), so closeEvent is the one place where the
 * shared pointer is dropped. The window then deletes itself, and the next call of instance()
 * builds another.
 */
#include "dialogs/frmNew.h"

#include "core/ProgramIcon.h"
#include "dialogs/SSPanel.h"
#include "platform/units.h"
#include "platform/modal.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QGuiApplication>

namespace {
// A QPointer turns null by itself when the window is destroyed by other means, so the callers
// never get a dangling pointer.
QPointer<frmNew> &shared()
{
    static QPointer<frmNew> instance;
    return instance;
}

// Left edge, width and height are the same for each feature line, only `top` differs. The values
// are twips: 1080 is 72 pixels at 96 dpi.
QLabel *line(QWidget *parent, const char *name, const QString &text, const QFont &font, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setGeometry(TwipsToPixelsRect(1080, top, 6135, 255));
    return label;
}
} // namespace

frmNew::frmNew(QWidget *parent) : QDialog(parent)
{
    buildWindow();
    Form_Load();
}

// The window gets no parent, so no other widget owns it; it lives until it is closed.
frmNew *frmNew::instance()
{
    if (!shared())
        shared() = new frmNew;
    return shared();
}

// Creates nothing, so callers must be ready for null.
frmNew *frmNew::existing() { return shared(); }

void frmNew::showModeless() { ShowModeless(*this); }

QString frmNew::FooterText() { return QStringLiteral("Kalvet - Model Railroading Documentation Database System"); }

void frmNew::buildWindow()
{
    setObjectName(QStringLiteral("frmNew"));
    // The trade mark sign is the one the original caption carried (0x99 in Windows-1252).
    setWindowTitle(QStringLiteral("Kalvet\u2122 - What's New"));
    setWindowIcon(ProgramIcon());
    // A sizable tool window: resizable border, small caption, no taskbar button.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt deletes the object after closing, so it must have been made with new, as instance() does.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window as the last visible one must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    resize(TwipsToPixelsSize(7455, 3285));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    QFont heading(QStringLiteral("Arial"));
    heading.setPointSizeF(12);
    heading.setBold(true);
    FXLabel1 = new QLabel(QStringLiteral("What's New - Version 6.5.6"), this);
    FXLabel1->setObjectName(QStringLiteral("FXLabel1"));
    FXLabel1->setTextFormat(Qt::PlainText);
    FXLabel1->setFont(heading);
    FXLabel1->setStyleSheet(QStringLiteral("color: #1E3C78;"));
    FXLabel1->setGeometry(TwipsToPixelsRect(1080, 120, 6135, 405));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(ProgramIconPixmap(32));
    Image2->setGeometry(TwipsToPixelsRect(240, 180, 480, 480));

    QFont numbered(QStringLiteral("Verdana"));
    numbered.setPointSizeF(8.25);
    numbered.setBold(true);
    // The lines are 285 twips, or 19 pixels, apart: 660, 945, 1230, 1515, 1800.
    Label1 = line(this, "Label1", QStringLiteral("1. Reports - Inventory total value added"), numbered, 660);
    Label4 = line(this, "Label4", QStringLiteral("2. Reports - Category value added"), numbered, 945);
    Label5 = line(this, "Label5", QStringLiteral("3. Database Engine - Performance Improved"), numbered, 1230);
    Label2 = line(this, "Label2", QStringLiteral("4. Backup System - Security Enhancement"), numbered, 1515);
    Label6 =
        line(this, "Label6", QStringLiteral("5. Patchwell - New Update Set-up, from the Kalvet menu"), numbered, 1800);

    Label9 = new QLabel(QStringLiteral("It is recommended to Check for Updates when started"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setTextFormat(Qt::PlainText);
    Label9->setStyleSheet(QStringLiteral("color: #FF0000;"));
    Label9->setGeometry(TwipsToPixelsRect(1080, 2160, 4800, 255));

    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setIcon(ProgramIcon());
    cmdDone->setGeometry(TwipsToPixelsRect(6015, 2085, 1200, 420));
    connect(cmdDone, &QPushButton::clicked, this, &frmNew::cmdDone_Click);

    copyPanel = new SSPanel(QString(), this);
    copyPanel->setObjectName(QStringLiteral("copyPanel"));
    copyPanel->setGeometry(TwipsToPixelsRect(0, 2925, 7455, 360));

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Needs copyPanel, so it can run only after buildWindow.
void frmNew::Form_Load() { copyPanel->setCaption(FooterText()); }

void frmNew::cmdDone_Click() { close(); }

// Routed through close() so that Escape also reaches closeEvent and the shared pointer is cleared.
void frmNew::reject() { close(); }

// The pointer is cleared here because the deletion comes later: until then instance() would hand
// out the closing window. The comparison leaves the shared window alone when a separately
// constructed frmNew is closed.
void frmNew::closeEvent(QCloseEvent *event)
{
    // The next opening makes a fresh window; this one deletes itself.
    if (shared() == this)
        shared() = nullptr;
    // QDialog's own closeEvent would call reject(), which calls close() again here, so the event
    // is accepted directly.
    event->accept();
}

// Qt holds resize events back while a widget is hidden, so the resize() made in buildWindow before
// copyPanel exists arrives only with the first showing.
void frmNew::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The footer stays along the bottom edge whatever size the user gives the window.
    const int h = TwipsToPixels(360);
    copyPanel->setGeometry(0, height() - h, width(), h);
}
